// The active keyboard layout's names of keys.
#pragma once

#include <cstdint>
#include <string>

namespace tindrel::platform {

class IKeyboardLayout {
 public:
  virtual ~IKeyboardLayout() = default;

  // The layout's name of the key with virtual-key code `vk` ("`" for
  // VK_OEM_3 under a U.S. layout), UTF-8; empty when the key has no name.
  virtual std::string KeyName(std::uint8_t vk) const = 0;
};

}  // namespace tindrel::platform
