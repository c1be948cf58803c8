// The file-system port on the Win32 file functions.
#pragma once

#include "platform/file_system.h"

namespace tindrel::win32 {

class TFileSystem final : public platform::IFileSystem {
 public:
  bool FileExists(std::string_view path) const override;
  bool DirectoryExists(std::string_view path) const override;
  std::vector<platform::TDirEntry> FindFiles(std::string_view pattern) const override;
};

}  // namespace tindrel::win32
