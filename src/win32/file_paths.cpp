/*
 * Wraps the system's path calls so that results longer than MAX_PATH are not cut off, and converts
 * absolute paths to the extended-length form. Both queries retry with a larger buffer, but grow it
 * differently because the two calls report a short buffer differently.
 */
#include "win32/file_paths.h"

#include "win32/error.h"

#include <windows.h>

namespace tindrel::win32 {

std::wstring FullPathName(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    // On success the length excludes the null, so it is below the buffer size. A 300-character
    // result first returns 301, then 300 on the second round.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size it asks for, with its terminating null
  }
}

std::wstring ExtendedLengthPath(std::wstring_view path) {
  const auto normalised = [&] {
    if (path.find(L'/') != std::wstring_view::npos) return false;
    // A "." or ".." part would be taken literally in the extended form.
    for (std::size_t at = path.find(L"\\."); at != std::wstring_view::npos; at = path.find(L"\\.", at + 1)) {
      const std::wstring_view rest = path.substr(at + 2);
      // "C:\a\..\b" is refused, while "C:\a\.git" passes because its dot begins a name.
      if (rest.empty() || rest[0] == L'\\' || rest.starts_with(L".\\") || rest == L".") return false;
    }
    return true;
  };
  // The backslash is required: "C:name" is relative to that drive's current folder.
  const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
                     ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
  const bool unc = path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\") && !path.starts_with(L"\\\\.\\");
  if ((!drive && !unc) || !normalised()) return std::wstring(path);
  if (drive) return L"\\\\?\\" + std::wstring(path);
  // Drops the two leading backslashes: "\\server\share" becomes "\\?\UNC\server\share".
  return L"\\\\?\\UNC\\" + std::wstring(path.substr(2));
}

std::filesystem::path ProgramFile() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) ThrowLastError("GetModuleFileNameW");
    if (length < file.size()) {
      file.resize(length);
      return file;
    }
    // A full buffer means a cut-off name, and the needed size is not told, so it doubles: 260,
    // 520, 1040.
    file.resize(file.size() * 2);
  }
}

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace tindrel::win32
