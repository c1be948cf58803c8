// The registry port on the Win32 registry.
#pragma once

#include "platform/registry.h"

namespace tindrel::win32 {

class TRegistry : public platform::IRegistry {
 public:
  bool AddStringValueIfMissing(platform::RegistryRoot root, std::string_view key, std::string_view name,
                               std::string_view value) override;
};

}  // namespace tindrel::win32
