/*
 * Reports a fault that nothing handled, then lets the process end. The constructor publishes the
 * callback and installs the process-wide filter; the destructor undoes both in reverse order. When
 * a fault arrives, the filter walks the stack from the faulting context, formats it with the
 * system facts and DescribeFault's line, and passes the text to the callback on the faulting
 * thread.
 */
#include "win32/fault_report.h"

#include "win32/exception_report.h"
#include "win32/exception_trace.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace tindrel::win32 {
namespace {

// The filter receives no user data, so the callback is reached through this global. The live
// TFaultReporting owns it; otherwise it is null.
TFaultReporting::ReportFn* g_report = nullptr;

const char* FaultName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "Access violation";
    case EXCEPTION_IN_PAGE_ERROR: return "In-page error";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "Array bounds exceeded";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "Datatype misalignment";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "Floating-point division by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "Invalid floating-point operation";
    case EXCEPTION_FLT_OVERFLOW: return "Floating-point overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "Floating-point underflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "Integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "Integer overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "Illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "Privileged instruction";
    case EXCEPTION_STACK_OVERFLOW: return "Stack overflow";
    case EXCEPTION_BREAKPOINT: return "Breakpoint";
    // Other codes share this name; DescribeFault adds the number that tells them apart.
    default: return "Processor fault";
  }
}

LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS* pointers) {
  // A fault while reporting one ends the process at once.
  static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
  // The flag is not cleared again, so a process writes at most one report.
  if (reporting.test_and_set()) return EXCEPTION_EXECUTE_HANDLER;
  if (g_report && pointers && pointers->ExceptionRecord && pointers->ContextRecord) {
    try {
      // The walk starts at the fault's own context; the current stack would begin inside this
      // filter.
      const std::vector<std::string> stack = DescribeStack(StackOf(*pointers->ContextRecord));
      (*g_report)(FormatExceptionReport(ReadSystemFacts(), DescribeFault(*pointers->ExceptionRecord), stack));
    } catch (...) {
      // Nothing more can be said; the process ends all the same.
    }
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

TFaultReporting::TFaultReporting(ReportFn report) {
  // Set before the filter is installed, so a fault right after installation already finds its
  // callback.
  g_report = new ReportFn(std::move(report));
  previous_ = ::SetUnhandledExceptionFilter(&OnUnhandledFault);
}

TFaultReporting::~TFaultReporting() {
  ::SetUnhandledExceptionFilter(previous_);
  // The filter has been replaced by now, and the pointer is nulled before the callback is
  // destroyed.
  delete std::exchange(g_report, nullptr);
}

std::string DescribeFault(const EXCEPTION_RECORD& record) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(record.ExceptionCode));
  std::string line = std::string(FaultName(record.ExceptionCode)) + " (" + code + ")";
  const bool access = record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
                      record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR;
  // Only these two codes carry an access kind and an address, and the count is checked before the
  // entries are read.
  if (access && record.NumberParameters >= 2) {
    const ULONG_PTR kind = record.ExceptionInformation[0];
    // Windows uses 0 for a read, 1 for a write and 8 for execution of non-executable memory.
    // Reading a member at offset 0x18 through a null pointer gives ": reading address 0x18".
    const char* what = kind == 0 ? "reading" : kind == 1 ? "writing" : kind == 8 ? "executing" : "accessing";
    char address[32];
    std::snprintf(address, sizeof address, "0x%llx",
                  static_cast<unsigned long long>(record.ExceptionInformation[1]));
    line.append(": ").append(what).append(" address ").append(address);
  }
  return line;
}

}  // namespace tindrel::win32
