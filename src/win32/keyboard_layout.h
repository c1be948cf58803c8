// Key names of the active keyboard layout.
#pragma once

#include "platform/keyboard_layout.h"

namespace tindrel::win32 {

class TWin32KeyboardLayout : public platform::IKeyboardLayout {
 public:
  std::string KeyName(std::uint8_t vk) const override;
};

}  // namespace tindrel::win32
