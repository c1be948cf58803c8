/*
 * Turns a caught C++ exception into a plain-text report. ExceptionReport first copies the stack
 * that the tracking handler recorded for this thread, then reads the system facts and the
 * exception's type and message, and FormatExceptionReport lays the three out as text. It has to
 * run on the thread that threw, before another throw there replaces the record. A system query
 * that fails leaves a fallback (a fixed text, an empty string or zeros), so the report is still
 * written.
 */
#include "win32/exception_report.h"

#include "win32/exception_trace.h"
#include "win32/wide.h"

#include <windows.h>

#include <cpuid.h>
#include <cxxabi.h>

#include <cstring>
#include <memory>
#include <typeinfo>

namespace tindrel::win32 {
namespace {

std::string Demangled(const char* name) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence free as the deleter. On failure the raw name
  // is used, so a type is still named.
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

std::string WindowsName(const OSVERSIONINFOEXW& v) {
  // Windows 11 still reports major version 10, so only the build tells it apart, and this test
  // must precede the plain 10: build 22631 gives Windows 11, 19045 gives Windows 10.
  if (v.dwMajorVersion == 10 && v.dwBuildNumber >= 22000) return "Windows 11";
  if (v.dwMajorVersion == 10) return "Windows 10";
  if (v.dwMajorVersion == 6 && v.dwMinorVersion == 3) return "Windows 8.1";
  if (v.dwMajorVersion == 6 && v.dwMinorVersion == 2) return "Windows 8";
  if (v.dwMajorVersion == 6 && v.dwMinorVersion == 1) return "Windows 7";
  if (v.dwMajorVersion == 6 && v.dwMinorVersion == 0) return "Windows Vista";
  return "Windows NT";
}

std::string ProductTypeName(BYTE type) {
  switch (type) {
    case VER_NT_WORKSTATION: return "Workstation";
    case VER_NT_DOMAIN_CONTROLLER: return "Domain Controller";
    case VER_NT_SERVER: return "Server";
    default: return "Unknown";
  }
}

std::string OsLine() {
  // RtlGetVersion tells the truth whatever the manifest declares.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  OSVERSIONINFOEXW v{};
  // The size must be set before the call; it tells the system that this is the extended structure,
  // with service pack and product type.
  v.dwOSVersionInfoSize = sizeof v;
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  auto get_version = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                 reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                           : nullptr;
  if (!get_version || get_version(&v) != 0) return "Windows (version unknown)";
  std::string line = WindowsName(v) + " (" + std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) +
                     "." + std::to_string(v.dwBuildNumber) + ") " + ProductTypeName(v.wProductType) + " ";
  const std::string service_pack = Narrow(v.szCSDVersion);
  // Without a service pack the text is empty and the numbers stand in, giving "Service Pack 0.0".
  line += service_pack.empty() ? "Service Pack " + std::to_string(v.wServicePackMajor) + "." +
                                     std::to_string(v.wServicePackMinor)
                               : service_pack;
  return line;
}

std::string CpuBrand() {
  unsigned int highest = __get_cpuid_max(0x80000000, nullptr);
  // The brand name is spread over leaves 0x80000002 to 0x80000004; a processor that lacks the last
  // one yields an empty name.
  if (highest < 0x80000004) return {};
  // Three leaves of four 4-byte registers make 48 characters; the 49th byte stays zero and ends
  // the string.
  char brand[49]{};
  for (unsigned int leaf = 0; leaf < 3; ++leaf) {
    unsigned int regs[4]{};
    __get_cpuid(0x80000002 + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
    std::memcpy(brand + leaf * 16, regs, 16);
  }
  std::string_view text(brand);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

TSystemFacts ReadSystemFacts() {
  TSystemFacts facts;
  facts.os = OsLine();
  facts.cpu = CpuBrand();
  MEMORYSTATUSEX memory{};
  // GlobalMemoryStatusEx fails unless the length is set; after a failure the figures keep their
  // zeros.
  memory.dwLength = sizeof memory;
  if (::GlobalMemoryStatusEx(&memory)) {
    facts.total_physical = memory.ullTotalPhys;
    facts.free_physical = memory.ullAvailPhys;
    // Windows counts here the memory it can commit, physical memory included, not just the size of
    // the paging file.
    facts.total_page_file = memory.ullTotalPageFile;
    facts.free_page_file = memory.ullAvailPageFile;
    facts.total_virtual = memory.ullTotalVirtual;
    facts.free_virtual = memory.ullAvailVirtual;
  }
  return facts;
}

std::string DescribeException(std::exception_ptr error) {
  // Rethrowing a null exception_ptr is not allowed, so it is answered first.
  if (!error) return "unknown exception: ";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // std::exception is polymorphic, so typeid gives the class actually thrown, not the base named
    // in the catch.
    return Demangled(typeid(e).name()) + ": " + e.what();
  } catch (...) {
    // Only valid inside the handler. It names types outside std::exception too: a thrown int gives
    // "int: ". A foreign exception has no type and gets the fallback.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return (type ? Demangled(type->name()) : std::string("unknown exception")) + ": ";
  }
}

std::string FormatExceptionReport(const TSystemFacts& system, std::string_view exception_line,
                                  const std::vector<std::string>& stack_lines) {
  std::string report;
  auto line = [&report](std::string_view text) {
    report += text;
    report += "\r\n";
  };
  line("OS: " + system.os);
  line("CPU: " + system.cpu);
  line("Total Physical Memory: " + std::to_string(system.total_physical));
  line("Free Physical Memory: " + std::to_string(system.free_physical));
  line("Total PageFile Memory: " + std::to_string(system.total_page_file));
  line("Free PageFile Memory: " + std::to_string(system.free_page_file));
  line("Total Virtual Memory: " + std::to_string(system.total_virtual));
  line("Free Virtual Memory: " + std::to_string(system.free_virtual));
  line("");
  line(exception_line);
  for (const std::string& frame : stack_lines) line(frame);
  return report;
}

std::string ExceptionReport(std::exception_ptr error) {
  // The stack first: describing the exception rethrows it, which records anew.
  const std::vector<std::string> stack = DescribeStack(LastThrowStack());
  // The arguments may be evaluated in any order; that is harmless because the stack is already a
  // copy.
  return FormatExceptionReport(ReadSystemFacts(), DescribeException(error), stack);
}

}  // namespace tindrel::win32
