/*
 * Reads the ProductVersion string from a file's version resource, in the first language the
 * resource lists. The result is empty when any step finds nothing.
 */
#include "win32/file_version.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <vector>

#include "win32/wide.h"

namespace tindrel::win32 {

std::string TWin32FileVersion::GetFileVersion(const std::filesystem::path& file) const {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return {};  // no version resource
  // The later queries return pointers into this block, so it must outlive the text.
  std::vector<BYTE> info(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data())) return {};

  void* translation = nullptr;
  UINT translation_length = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translation, &translation_length) ||
      translation_length < sizeof(DWORD)) {
    return {};
  }
  DWORD first = 0;
  std::memcpy(&first, translation, sizeof first);

  wchar_t sub_block[64];
  // The low word is the language, the high word the code page: 0x04B00409 gives "040904B0".
  std::swprintf(sub_block, std::size(sub_block), L"\\StringFileInfo\\%04X%04X\\ProductVersion",
                static_cast<unsigned>(LOWORD(first)), static_cast<unsigned>(HIWORD(first)));
  void* value = nullptr;
  UINT value_length = 0;  // in characters, with the terminating zero
  if (!VerQueryValueW(info.data(), sub_block, &value, &value_length) || value_length == 0) return {};
  const auto* text = static_cast<const wchar_t*>(value);
  // Stops at the terminating zero, or at the stated length if there is none.
  return Narrow(std::wstring_view(text, wcsnlen(text, value_length)));
}

}  // namespace tindrel::win32
