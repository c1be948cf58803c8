// The text of the exception report: the system, the exception and its call
// stack, one line each, every line ended by CR LF, ready to be pasted into
// an e-mail to the maker.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::win32 {

struct TSystemFacts {
  std::string os;   // "Windows 10 (10.0.19045) Workstation Service Pack 0.0"
  std::string cpu;  // the processor's brand name
  std::uint64_t total_physical = 0;
  std::uint64_t free_physical = 0;
  std::uint64_t total_page_file = 0;
  std::uint64_t free_page_file = 0;
  std::uint64_t total_virtual = 0;
  std::uint64_t free_virtual = 0;
};

// Each figure from its own query of the system, now.
TSystemFacts ReadSystemFacts();

// The exception's class name, ": " and its message ("std::runtime_error:
// disk full"); the message part is empty for an exception that has none.
std::string DescribeException(std::exception_ptr error);

std::string FormatExceptionReport(const TSystemFacts& system, std::string_view exception_line,
                                  const std::vector<std::string>& stack_lines);

// The whole report for an exception just caught on this thread.
std::string ExceptionReport(std::exception_ptr error);

}  // namespace tindrel::win32
