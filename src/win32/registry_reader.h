// The read-only registry port: keys are opened with KEY_READ only, so a
// key an account may read but not change is still read.
#pragma once

#include "platform/registry_reader.h"

namespace tindrel::win32 {

class TRegistryReader final : public platform::IRegistryReader {
 public:
  std::optional<std::vector<std::string>> SubKeyNames(platform::RegistryRoot root, std::string_view path) const override;
  std::optional<std::string> DefaultValue(platform::RegistryRoot root, std::string_view path) const override;
};

}  // namespace tindrel::win32
