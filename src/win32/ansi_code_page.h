// The system ANSI code page through WideCharToMultiByte and
// MultiByteToWideChar.
#pragma once

#include "platform/ansi_code_page.h"

namespace tindrel::win32 {

class TWin32AnsiCodePage : public platform::IAnsiCodePage {
 public:
  std::optional<std::string> ToAnsi(char32_t ch) const override;
  std::string FromAnsi(std::string_view bytes) const override;
};

}  // namespace tindrel::win32
