// Resolving the shell's special folders (identified by CSIDL numbers).
#pragma once

#include <string>

namespace tindrel::platform {

class ISpecialFolders {
 public:
  virtual ~ISpecialFolders() = default;
  // The folder's path as the platform gives it, without creating it; empty
  // when the folder has no path (virtual folders such as the recycle bin).
  virtual std::string GetSpecialFolderPath(int csidl) const = 0;
};

}  // namespace tindrel::platform
