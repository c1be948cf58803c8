// The folder map: every folder the index covers, each with the extension set
// that applies inside it -- the include extensions for the include folders,
// ".lnk" and ".url" for the special folders of the switched-on groups.
#pragma once

#include "indexing/string_set.h"
#include "platform/shell_folders.h"
#include "settings/settings.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::indexing {

struct TDirMapEntry {
  std::string Folder;
  // Not owned: the map's own FExtMap or FLnkMap.
  const TStringSet* ExtMap = nullptr;
};

// The map with the two sets its entries refer to; built from the settings as
// they are when it is made.
class TDirMap {
 public:
  TDirMap(const settings::TSettings& settings, const platform::ISpecialFolders& special);
  TDirMap(const TDirMap&) = delete;
  TDirMap& operator=(const TDirMap&) = delete;

  const std::vector<TDirMapEntry>& Entries() const noexcept { return entries_; }
  const TStringSet& ExtMap() const noexcept { return *ext_map_; }
  const TStringSet& LnkMap() const noexcept { return *lnk_map_; }
  // The first entry of this folder, letter case ignored; null when none.
  const TDirMapEntry* Find(std::string_view folder) const;

 private:
  // Held apart so the entries' pointers stay valid.
  std::unique_ptr<TStringSet> ext_map_;
  std::unique_ptr<TStringSet> lnk_map_;
  std::vector<TDirMapEntry> entries_;
};

// The shortcut extensions.
TStringSet MakeLnkMap();

// The extension of a path as the sets hold it: from the last "." of the file
// name, dot included, in lower case; "" when the name has no dot.
std::string LowerExt(std::string_view path);

// Whether a file at `path` is one the set asks for (a path without an
// extension never is).
bool IsWanted(const TStringSet& ext_map, std::string_view path);

}  // namespace tindrel::indexing
