// Win32 failures as exceptions that say which call failed and why.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace tindrel::win32 {

class Win32Error : public std::runtime_error {
 public:
  Win32Error(std::string_view what_failed, DWORD code);
  DWORD code() const noexcept { return code_; }

 private:
  DWORD code_;
};

// The system's text for an error code, in UTF-8, without the trailing newline.
std::string ErrorText(DWORD code);

// Throws Win32Error for the calling thread's last error.
[[noreturn]] void ThrowLastError(std::string_view what_failed);

// Throws Win32Error when an HRESULT reports failure.
void CheckHResult(HRESULT hr, std::string_view what_failed);

}  // namespace tindrel::win32
