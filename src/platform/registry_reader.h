// Reading the registry, for reading only: no key is created or opened for
// writing. Key paths are UTF-8 with backslashes, relative to a root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace tindrel::platform {

class IRegistryReader {
 public:
  virtual ~IRegistryReader() = default;

  // The names of the key's subkeys in the order the registry gives them;
  // none when the key cannot be opened for reading.
  virtual std::optional<std::vector<std::string>> SubKeyNames(RegistryRoot root, std::string_view path) const = 0;

  // The key's default (unnamed) text value; none when the key cannot be
  // opened for reading or has no such value.
  virtual std::optional<std::string> DefaultValue(RegistryRoot root, std::string_view path) const = 0;
};

}  // namespace tindrel::platform
