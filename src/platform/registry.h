// The parts of the system registry the core writes.
#pragma once

#include <string_view>

namespace tindrel::platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

class IRegistry {
 public:
  virtual ~IRegistry() = default;

  // Writes the string value `name` = `value` under `key` (created when
  // missing) unless the key already has a value of that name, whatever its
  // type or content. Returns false when the key cannot be opened, created or
  // written (no rights, for instance); true otherwise.
  virtual bool AddStringValueIfMissing(RegistryRoot root, std::string_view key, std::string_view name,
                                       std::string_view value) = 0;
};

}  // namespace tindrel::platform
