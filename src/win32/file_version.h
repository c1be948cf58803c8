// The version resource of a program file, through the version library.
#pragma once

#include "platform/file_version.h"

namespace tindrel::win32 {

class TWin32FileVersion : public platform::IFileVersion {
 public:
  std::string GetFileVersion(const std::filesystem::path& file) const override;
};

}  // namespace tindrel::win32
