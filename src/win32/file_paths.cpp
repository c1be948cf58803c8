#include "win32/file_paths.h"

#include "win32/error.h"

#include <windows.h>

namespace tindrel::win32 {

std::wstring FullPathName(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size it asks for, with its terminating null
  }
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
    file.resize(file.size() * 2);
  }
}

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace tindrel::win32
