// The version resource of a program file.
#pragma once

#include <filesystem>
#include <string>

namespace tindrel::platform {

class IFileVersion {
 public:
  virtual ~IFileVersion() = default;

  // The "ProductVersion" string of the file's version resource, read in the
  // language and code page of its first translation entry; empty when the
  // file has no version resource or no such string.
  virtual std::string GetFileVersion(const std::filesystem::path& file) const = 0;
};

}  // namespace tindrel::platform
