#include "win32/system_info.h"

#include <windows.h>

#include "win32/wide.h"

namespace tindrel::win32 {

std::string TWin32SystemInfo::SystemFolder() const {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0) return {};  // the system does not say; no default folders
    if (length < folder.size()) {
      folder.resize(length);
      return Narrow(folder);
    }
    folder.resize(length);  // too small: length is the size needed
  }
}

std::vector<std::string> TWin32SystemInfo::LogicalDriveRoots() const {
  const DWORD drives = GetLogicalDrives();
  std::vector<std::string> roots;
  for (int letter = 0; letter < 26; ++letter) {
    if (drives & (DWORD{1} << letter)) roots.push_back(std::string(1, static_cast<char>('A' + letter)).append(":\\"));
  }
  return roots;  // none when the call fails: no default folders
}

bool TWin32SystemInfo::IsFixedDrive(const std::string& root) const {
  return GetDriveTypeW(Widen(root).c_str()) == DRIVE_FIXED;
}

std::uint16_t TWin32SystemInfo::SystemDefaultLangId() const { return GetSystemDefaultLangID(); }

}  // namespace tindrel::win32
