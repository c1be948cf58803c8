// The special-folder port on SHGetFolderPathW.
#pragma once

#include "platform/shell_folders.h"

namespace tindrel::win32 {

class TSpecialFolders final : public platform::ISpecialFolders {
 public:
  std::string GetSpecialFolderPath(int csidl) const override;
};

}  // namespace tindrel::win32
