// Processor faults (an access violation, a division by zero, an illegal
// instruction ...) that no code of the program handles. While TFaultReporting
// lives, the process's last-chance filter builds the exception report of the
// fault, with the stack it happened on, hands it to `report`, and then ends
// the process: continuing would run on memory in an unknown state.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tindrel::win32 {

class TFaultReporting {
 public:
  using ReportFn = std::function<void(const std::string& report)>;

  // One at a time: it is the process's filter.
  explicit TFaultReporting(ReportFn report);
  TFaultReporting(const TFaultReporting&) = delete;
  TFaultReporting& operator=(const TFaultReporting&) = delete;
  ~TFaultReporting();

 private:
  LPTOP_LEVEL_EXCEPTION_FILTER previous_;
};

// The report's exception line for a fault: its name, its code and, for an
// access violation, what was done to which address ("Access violation
// (0xC0000005): writing address 0x10").
std::string DescribeFault(const EXCEPTION_RECORD& record);

}  // namespace tindrel::win32
