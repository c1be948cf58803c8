/*
 * Turns Win32 error codes and failed HRESULTs into exceptions whose text names the call, the
 * number and the system's explanation.
 */
#include "win32/error.h"

#include "win32/wide.h"

#include <cstdio>

namespace tindrel::win32 {
namespace {

std::string Describe(std::string_view what_failed, DWORD code) {
  char number[32];
  // HRESULTs are printed as unsigned decimals too, so 0x80004005 reads 2147500037.
  std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(code));
  std::string message(what_failed);
  message += " failed (error ";
  message += number;
  const std::string text = ErrorText(code);
  // An unknown code yields no text, and the message then ends after the number.
  if (!text.empty()) {
    message += ": ";
    message += text;
  }
  message += ")";
  return message;
}

}  // namespace

Win32Error::Win32Error(std::string_view what_failed, DWORD code)
    : std::runtime_error(Describe(what_failed, code)), code_(code) {}

std::string ErrorText(DWORD code) {
  wchar_t buffer[512];
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  // A length of 0, when FormatMessageW fails, skips the loop and gives an empty string.
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' ')) {
    --length;
  }
  return Narrow(std::wstring_view(buffer, length));
}

void ThrowLastError(std::string_view what_failed) { throw Win32Error(what_failed, ::GetLastError()); }

void CheckHResult(HRESULT hr, std::string_view what_failed) {
  // Success codes other than S_OK, such as S_FALSE, pass without a throw.
  if (FAILED(hr)) throw Win32Error(what_failed, static_cast<DWORD>(hr));
}

}  // namespace tindrel::win32
