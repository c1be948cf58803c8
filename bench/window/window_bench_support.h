// What the window benchmarks share: waiting until the window has handled
// everything and painted, and printing a series of times.
#pragma once

#include "entry_generator.h"
#include "index/file_store.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace tindrel::bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Dispatches messages until `done` holds, no message waits and nothing of
// the window or its list is left to paint.
template <typename Done>
void PumpUntilSettled(HWND window, HWND list, Done done) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::GdiFlush();
    // A hidden window keeps what it was asked to paint until it shows.
    const bool painted = !::IsWindowVisible(window) ||
                         (!::GetUpdateRect(window, nullptr, FALSE) && !::GetUpdateRect(list, nullptr, FALSE));
    if (done() && painted && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      return;
    }
    if (Clock::now() > deadline) {
      std::printf("the window did not settle within 10 s\n");
      return;
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
}

// Median, 90th and 99th percentile and maximum of a series, in ms.
inline void PrintTimes(const char* name, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) { return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))]; };
  std::printf("%-32s runs %4zu  median %7.2f ms  p90 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", name, values.size(),
              at(0.5), at(0.9), at(0.99), values.back());
}

// Stores `count` generated entries in transactions of `batch` rows.
inline void StoreGenerated(index::TFileStore& store, TEntryGenerator& generator, std::int32_t count,
                           std::int32_t batch) {
  for (std::int32_t first = 1; first <= count; first += batch) {
    index::TTransaction transaction(store);
    for (std::int32_t id = first; id < first + batch && id <= count; ++id) {
      index::TFileData entry = generator.Make(id);
      store.Insert(entry);
    }
    transaction.Commit();
  }
}

}  // namespace tindrel::bench
