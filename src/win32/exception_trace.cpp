/*
 * Records where C++ exceptions are thrown and turns code addresses into readable lines. The
 * vectored handler runs on the throwing thread and overwrites that thread's record, so recording
 * needs no lock; LastThrowStack later copies the record out. StackOf uses the same walk on a given
 * context without touching the record. DescribeStack does the slow work of naming modules,
 * procedures and source lines, one thread at a time under the dbghelp lock.
 */
#include "win32/exception_trace.h"

#include "win32/coff_symbols.h"
#include "win32/error.h"
#include "win32/system_library.h"
#include "win32/wide.h"

#include <cxxabi.h>
#include <dbghelp.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace tindrel::win32 {
namespace {

// What libgcc's SEH unwinder raises for a C++ throw: user-defined status
// bit plus "GCC".
constexpr DWORD kGccThrow = 0x20474343;
// Deeper stacks are cut at their outer end: in a runaway recursion the 64 innermost frames are
// kept.
constexpr size_t kMaxFrames = 64;

struct TThrowStack {
  std::array<void*, kMaxFrames> frames{};
  size_t count = 0;
};

// One record per thread, so a throw on another thread cannot replace the stack this thread is
// about to report.
thread_local TThrowStack t_last_throw;

// Walks the stack from `raised` with the x64 unwind tables, keeping at most
// `capacity` return addresses; returns how many it kept.
size_t WalkStack(const CONTEXT& raised, void** frames, size_t capacity) noexcept {
  // Unwinding rewrites the context, so it works on a copy; the original belongs to the exception
  // still being dispatched.
  CONTEXT context = raised;
  size_t count = 0;
  while (count < capacity && context.Rip != 0) {
    // The first address is the current instruction; the later ones are return addresses, just past
    // their calls, and offsets are measured from there.
    frames[count++] = reinterpret_cast<void*>(context.Rip);
    DWORD64 image_base = 0;
    PRUNTIME_FUNCTION function = ::RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
    if (!function) {
      // A leaf function: the return address is on top of the stack.
      if (context.Rsp == 0) break;
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      // Does what a return instruction would: with Rsp at 0x1000 the address is read there and Rsp
      // becomes 0x1008.
      context.Rsp += 8;
      continue;
    }
    // RtlVirtualUnwind rewrites the context to the caller's state, which the next round records.
    // No handler is asked for, and these two outputs are required but not used.
    void* handler_data = nullptr;
    DWORD64 establisher = 0;
    ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context, &handler_data, &establisher,
                       nullptr);
  }
  return count;
}

void RecordStack(const CONTEXT& raised) noexcept {
  TThrowStack& stack = t_last_throw;
  stack.count = WalkStack(raised, stack.frames.data(), stack.frames.size());
}

LONG CALLBACK OnRaisedException(EXCEPTION_POINTERS* pointers) {
  // The handler sees exceptions of other kinds as well; filtering by code keeps them from
  // overwriting the last throw's stack.
  if (pointers && pointers->ExceptionRecord && pointers->ContextRecord &&
      pointers->ExceptionRecord->ExceptionCode == kGccThrow) {
    RecordStack(*pointers->ContextRecord);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

std::string Hex(DWORD64 value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// SYMOPT_UNDNAME only undecorates Microsoft names, so GCC-style names from dbghelp are demangled
// here; other names pass unchanged.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// dbghelp is not thread-safe; one lock for every use of it here.
std::mutex& SymbolLock() {
  static std::mutex lock;
  return lock;
}

// dbghelp's functions, from the library loaded for the first report, with
// the symbols of the process's modules.
struct TDbgHelp {
  TDbgHelp() {
    library.Find(&SymSetOptions, "SymSetOptions");
    library.Find(&SymInitializeW, "SymInitializeW");
    library.Find(&SymFromAddr, "SymFromAddr");
    library.Find(&SymGetLineFromAddr64, "SymGetLineFromAddr64");
    // Options are set before SymInitializeW because its TRUE argument enumerates the loaded
    // modules at once, and deferred loading then puts off reading each one's symbols until they
    // are needed.
    SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
    if (!SymInitializeW(::GetCurrentProcess(), nullptr, TRUE)) ThrowLastError("SymInitializeW");
  }
  TSystemLibrary library{L"dbghelp.dll"};
  decltype(::SymSetOptions)* SymSetOptions = nullptr;
  decltype(::SymInitializeW)* SymInitializeW = nullptr;
  decltype(::SymFromAddr)* SymFromAddr = nullptr;
  decltype(::SymGetLineFromAddr64)* SymGetLineFromAddr64 = nullptr;
};

// Under SymbolLock. None when dbghelp cannot serve: a stack is then
// described by its modules and their own symbol tables; the next report
// tries again.
const TDbgHelp* DbgHelp() noexcept {
  try {
    // If the constructor throws, the static stays uninitialised and the next call constructs it
    // again; after a success the same object is reused.
    static const TDbgHelp api;
    return &api;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// The 1 puts the handler at the front of the vectored handlers.
TExceptionTracking::TExceptionTracking() : handler_(::AddVectoredExceptionHandler(1, &OnRaisedException)) {
  if (!handler_) ThrowLastError("AddVectoredExceptionHandler");
}

TExceptionTracking::~TExceptionTracking() { ::RemoveVectoredExceptionHandler(handler_); }

std::vector<void*> LastThrowStack() {
  const TThrowStack& stack = t_last_throw;
  return std::vector<void*>(stack.frames.begin(), stack.frames.begin() + static_cast<std::ptrdiff_t>(stack.count));
}

// Walks into a local array, so the thread's recorded throw survives.
std::vector<void*> StackOf(const CONTEXT& context) {
  std::array<void*, kMaxFrames> frames{};
  const size_t count = WalkStack(context, frames.data(), frames.size());
  return std::vector<void*>(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(count));
}

std::vector<std::string> DescribeStack(const std::vector<void*>& frames) {
  std::vector<std::string> lines;
  std::map<HMODULE, TCoffSymbols> symbol_tables;  // read once per module for this stack
  // Taken before DbgHelp and held to the end, since both the setup and the lookups below use
  // dbghelp.
  std::lock_guard<std::mutex> lock(SymbolLock());
  const TDbgHelp* const dbghelp = DbgHelp();
  const HANDLE process = ::GetCurrentProcess();

  for (void* address : frames) {
    const auto code = reinterpret_cast<DWORD64>(address);
    HMODULE module = nullptr;
    std::wstring path;
    // The flags make the call read its second argument as an address, not a name, and leave the
    // module's reference count alone, so nothing has to be freed.
    if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCWSTR>(address), &module) &&
        module) {
      wchar_t buffer[MAX_PATH]{};
      path.assign(buffer, ::GetModuleFileNameW(module, buffer, MAX_PATH));
    }
    // The address lies in no loaded module, for instance in generated code or in a library
    // unloaded since.
    if (!module) {
      lines.push_back("(unknown module) " + Hex(code));
      continue;
    }
    std::wstring_view name(path);
    if (const size_t slash = name.find_last_of(L"\\/"); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
    // The module handle is its load address, so the difference does not depend on where it was
    // loaded: 0x7ff6a001a2b3 less 0x7ff6a0000000 gives 0x1a2b3.
    const auto rva = static_cast<std::uint32_t>(code - reinterpret_cast<DWORD64>(module));
    std::string line = Narrow(name);
    line.append("+").append(Hex(rva));

    auto table = symbol_tables.find(module);
    // Looked up first so that a module's file is read only for its first frame.
    if (table == symbol_tables.end()) table = symbol_tables.emplace(module, TCoffSymbols::FromFile(path)).first;
    bool named = false;
    if (const auto found = table->second.Lookup(rva)) {
      line.append(" ").append(found->name).append("+").append(Hex(found->offset));
      named = true;
    }

    // SYMBOL_INFO ends in a one-character name array that runs on into the extra 512 bytes. A
    // plain char array would not be aligned for the structure, hence alignas.
    alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + 512]{};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 511;
    DWORD64 displacement = 0;
    // Asked only when the module's own table gave no name, so a frame gets at most one procedure.
    if (!named && dbghelp && dbghelp->SymFromAddr(process, code, &displacement, symbol)) {
      line.append(" ").append(Demangle(symbol->Name)).append("+").append(Hex(displacement));
    }
    IMAGEHLP_LINE64 source{};
    source.SizeOfStruct = sizeof source;
    // Despite its name this receives the distance in bytes from the start of the source line's
    // code. The lookup is made for named frames too, since names and lines can come from different
    // sources.
    DWORD column = 0;
    if (dbghelp && dbghelp->SymGetLineFromAddr64(process, code, &column, &source) && source.FileName) {
      std::string_view file(source.FileName);
      if (const size_t slash = file.find_last_of("\\/"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
      line.append(" (").append(file).append(" line ").append(std::to_string(source.LineNumber));
      line.append(" +").append(Hex(column)).append(")");
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tindrel::win32
