/*
 * Loads one library and looks up its functions by name; a failed load or lookup throws with that
 * name in the message, so callers never get a null address.
 */
#include "win32/system_library.h"

#include "win32/error.h"
#include "win32/wide.h"

#include <string>

namespace tindrel::win32 {

TSystemLibrary::TSystemLibrary(const wchar_t* name)
    : module_(::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
  if (!module_) ThrowLastError("Loading " + Narrow(name));
}

FARPROC TSystemLibrary::Address(const char* name) const {
  const FARPROC address = ::GetProcAddress(module_.get(), name);
  if (address == nullptr) ThrowLastError(std::string("Finding ") + name);
  return address;
}

}  // namespace tindrel::win32
