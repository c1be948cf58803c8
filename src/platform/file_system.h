// What the core asks of the file system: whether a path is a file or a
// folder, and the names in a folder. Paths are UTF-8 with backslashes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tindrel::platform {

struct TDirEntry {
  std::string Name;  // the name within its folder
  bool IsFolder = false;
  // A link to elsewhere (junction, symbolic link, any reparse point): a
  // folder of this kind is not walked into, so a walk always ends.
  bool IsLink = false;

  friend bool operator==(const TDirEntry&, const TDirEntry&) = default;
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  // An existing file (not a folder).
  virtual bool FileExists(std::string_view path) const = 0;

  // An existing folder; a trailing backslash is allowed ("c:\", "d:\music\").
  virtual bool DirectoryExists(std::string_view path) const = 0;

  // The names matching `pattern` (a folder followed by a name with * and ?
  // wildcards, matched as the file system does, without regard to case),
  // of every attribute (hidden and system ones too), in the order the file
  // system gives them, "." and ".." included when it gives them. Empty when
  // nothing matches or the folder cannot be read. Paths longer than the
  // classic 260-character limit work too.
  virtual std::vector<TDirEntry> FindFiles(std::string_view pattern) const = 0;
};

}  // namespace tindrel::platform
