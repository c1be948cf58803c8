#include "win32/shell_folders.h"

#include "win32/wide.h"

#include <windows.h>
#include <shlobj.h>

namespace tindrel::win32 {

std::string TSpecialFolders::GetSpecialFolderPath(int csidl) const {
  wchar_t path[MAX_PATH] = {};
  // Without CSIDL_FLAG_CREATE: a folder that does not exist is not made.
  // Virtual folders (the recycle bin, printers) have no path and fail.
  if (::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return Narrow(path);
}

}  // namespace tindrel::win32
