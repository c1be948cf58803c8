/*
 * Converts single characters to the system ANSI code page and ANSI text back to UTF-8, with UTF-16
 * as the step between. ToAnsi reports a character the code page cannot hold as nullopt, while
 * FromAnsi throws when Windows refuses the conversion.
 */
#include "win32/ansi_code_page.h"

#include <windows.h>

#include <array>
#include <climits>
#include <stdexcept>

#include "text/utf.h"
#include "win32/error.h"
#include "win32/wide.h"

namespace tindrel::win32 {

std::optional<std::string> TWin32AnsiCodePage::ToAnsi(char32_t ch) const {
  std::string utf8;
  text::AppendUtf8(utf8, ch);
  // Windows may run with UTF-8 as its ANSI code page, which takes no flags.
  if (GetACP() == CP_UTF8) return utf8;

  const std::wstring wide = Widen(utf8);
  std::array<char, 8> bytes{};
  BOOL used_default = FALSE;
  // Without WC_NO_BEST_FIT_CHARS Windows may put a lookalike letter in place of a missing one and
  // not report it through used_default.
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                         bytes.data(), static_cast<int>(bytes.size()), nullptr, &used_default);
  if (length == 0 || used_default) return std::nullopt;

  // Only an exact form counts: the bytes must read back as the character.
  std::array<wchar_t, 4> back{};
  const int back_length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, back.data(),
                                              static_cast<int>(back.size()));
  // A failed read-back has length 0, and the empty view then differs from `wide`, so failure needs
  // no test of its own.
  if (std::wstring_view(back.data(), static_cast<std::size_t>(back_length)) != wide) return std::nullopt;
  return std::string(bytes.data(), static_cast<std::size_t>(length));
}

std::string TWin32AnsiCodePage::FromAnsi(std::string_view bytes) const {
  // MultiByteToWideChar treats a zero length as an error, so empty text must return before the
  // call.
  if (bytes.empty()) return {};
  if (bytes.size() > INT_MAX) throw std::length_error("ANSI text too long to convert");
  const int size = static_cast<int>(bytes.size());
  // The first call only measures; the second fills a buffer of exactly that length.
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (length == 0) ThrowLastError("MultiByteToWideChar (ANSI code page)");
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length) == 0) {
    ThrowLastError("MultiByteToWideChar (ANSI code page)");
  }
  return Narrow(wide);
}

}  // namespace tindrel::win32
