// TSystemLibrary: a library of the system folder, loaded when the program
// first needs it rather than at start. WinHTTP (the lookups, the update
// check) and dbghelp (an exception report) serve only later, if ever; linked
// in, they and what they load would stay in the working set of the hidden
// program for the whole run (half a megabyte and more under Wine).
#pragma once

#include "win32/handles.h"

#include <windows.h>

namespace tindrel::win32 {

class TSystemLibrary {
 public:
  // Loads `name` from the system folder only, so that a file of that name
  // beside the program is never taken for it. Throws Win32Error on failure.
  explicit TSystemLibrary(const wchar_t* name);

  // Points `function` at the library's function `name`. Throws Win32Error
  // when the library has none.
  template <typename F>
  void Find(F** function, const char* name) const {
    *function = reinterpret_cast<F*>(reinterpret_cast<void*>(Address(name)));
  }

 private:
  FARPROC Address(const char* name) const;

  UniqueModule module_;
};

}  // namespace tindrel::win32
