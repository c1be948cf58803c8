// Shortcut targets through the shell: ".lnk" files with IShellLinkW, ".url"
// files as [InternetShortcut] URL=.
#pragma once

#include "platform/shortcut_reader.h"
#include "win32/handles.h"

namespace tindrel::win32 {

// Joins the calling thread to a COM apartment for its lifetime; use it on the
// thread that made it.
class TShortcutReader : public platform::IShortcutReader {
 public:
  TShortcutReader() = default;

  // Reads the link as stored: no resolving, no search for a moved target, no
  // dialog. Anything that cannot be read gives "".
  std::string ReadShortcutTarget(std::string_view path) const override;

 private:
  ComApartment com_;
};

}  // namespace tindrel::win32
