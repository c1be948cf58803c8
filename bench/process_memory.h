// What a process holds, as the system counts it: its working set and its
// private bytes, for the benchmarks' memory figures.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <algorithm>

namespace tindrel::bench {

struct TProcessMemory {
  double working_mb = 0;
  double private_mb = 0;
};

// Zeros when the counters cannot be read.
inline TProcessMemory ProcessMemory(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
    return {};
  }
  // Wine fills the commit charge in PagefileUsage only.
  const SIZE_T private_bytes = std::max(counters.PrivateUsage, counters.PagefileUsage);
  return {static_cast<double>(counters.WorkingSetSize) / 1048576.0, static_cast<double>(private_bytes) / 1048576.0};
}

}  // namespace tindrel::bench
