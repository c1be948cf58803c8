/*
 * Lists the folders to index, include folders first, then the Common and User folders of each
 * switched-on group. Every entry points at one of two extension sets, against which IsWanted can
 * test a path. Find takes the first match, so a folder listed both ways keeps the include
 * extensions.
 */
#include "indexing/dir_map.h"

#include "index/path_parts.h"
#include "indexing/setting_items.h"
#include "indexing/shell_folders.h"
#include "text/case_fold.h"

namespace tindrel::indexing {

TStringSet MakeLnkMap() { return TStringSet{".lnk", ".url"}; }

std::string LowerExt(std::string_view path) { return text::ToLowerUtf8(index::ExtractFileExt(path)); }

bool IsWanted(const TStringSet& ext_map, std::string_view path) {
  const std::string ext = LowerExt(path);
  return !ext.empty() && ext_map.Contains(ext);
}

TDirMap::TDirMap(const settings::TSettings& settings, const platform::ISpecialFolders& special)
    : ext_map_(std::make_unique<TStringSet>()), lnk_map_(std::make_unique<TStringSet>(MakeLnkMap())) {
  for (std::string& ext : ParseSettingItems(settings.IncludeExt)) ext_map_->Add(ext);
  for (std::string& dir : ParseSettingItems(settings.IncludeDir)) {
    // On Windows a bare "C:" means the current folder of that drive; the backslash makes it the
    // root.
    if (dir.back() == ':') dir += '\\';
    entries_.push_back({std::move(dir), ext_map_.get()});
  }
  for (const TShortcutGroup& group : kShortcutGroups) {
    if (!(settings.*group.Switch)) continue;
    for (const TCsidl csidl : {group.Common, group.User}) {
      std::string folder = special.GetSpecialFolderPath(csidl);
      if (!folder.empty()) entries_.push_back({std::move(folder), lnk_map_.get()});
    }
  }
}

const TDirMapEntry* TDirMap::Find(std::string_view folder) const {
  for (const TDirMapEntry& entry : entries_) {
    if (text::EqualsFoldCase(entry.Folder, folder)) return &entry;
  }
  return nullptr;
}

}  // namespace tindrel::indexing
