// Call stacks of C++ exceptions, recorded where they are thrown.
//
// A C++ throw in this program (GCC, SEH unwinding) raises the Windows
// exception 0x20474343 before the stack unwinds. While TExceptionTracking
// lives, a vectored exception handler sees that exception first and walks
// the stack from the raising context with the x64 unwind tables, keeping the
// return addresses of the calling thread's last throw. The exception report
// shows them later, after the catch, when that stack is long gone. The
// handler only reads: it never handles the exception.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tindrel::win32 {

class TExceptionTracking {
 public:
  TExceptionTracking();
  TExceptionTracking(const TExceptionTracking&) = delete;
  TExceptionTracking& operator=(const TExceptionTracking&) = delete;
  ~TExceptionTracking();

 private:
  void* handler_;
};

// The code addresses of the calling thread's last C++ throw, the raising
// function first; empty when nothing was recorded.
std::vector<void*> LastThrowStack();

// The code addresses of the stack that `context` was captured in, its
// current instruction first.
std::vector<void*> StackOf(const CONTEXT& context);

// One line per frame: the module and the address relative to it and, where
// the symbols tell, the procedure with the distance from its start and the
// source line ("tindrel.exe+0x1a2b3 tindrel::Foo()+0x1c (foo.cpp line 42)").
// Procedures come from the program file's own symbol table, else from the
// system's symbol handler (exports of system libraries, PDB line numbers).
std::vector<std::string> DescribeStack(const std::vector<void*>& frames);

}  // namespace tindrel::win32
