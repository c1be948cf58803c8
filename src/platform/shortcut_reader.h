// Where a shortcut file points.
#pragma once

#include <string>
#include <string_view>

namespace tindrel::platform {

class IShortcutReader {
 public:
  virtual ~IShortcutReader() = default;

  // The target path of a ".lnk" shortcut, or the address of a ".url"
  // Internet shortcut, as UTF-8. Empty when the file is missing, unreadable
  // or names no target: a broken shortcut is no error. Never asks the user,
  // never searches for a moved target.
  virtual std::string ReadShortcutTarget(std::string_view path) const = 0;
};

}  // namespace tindrel::platform
