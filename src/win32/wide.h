// The boundary between the core's UTF-8 text and Win32's UTF-16 (wchar_t is
// 16 bits on Windows, so the core's UTF-16 converters serve directly).
#pragma once

#include "text/utf.h"

#include <string>
#include <string_view>

namespace tindrel::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = text::Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Narrow(std::wstring_view utf16) {
  return text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

}  // namespace tindrel::win32
