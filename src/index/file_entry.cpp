/*
 * Derives an entry's name, path and extension from the path text, asking the shortcut reader only
 * for .lnk and .url paths.
 */
#include "index/file_entry.h"

#include "index/path_parts.h"
#include "text/case_fold.h"

namespace tindrel::index {

TFileData GetFileData(std::string_view APath, const platform::IShortcutReader& shortcuts) {
  TFileData entry;
  // Lowercased for the comparison alone: X.LNK counts as a shortcut, yet its FileExt stays .LNK.
  const std::string ext = text::ToLowerUtf8(ExtractFileExt(APath));
  if (ext == ".lnk" || ext == ".url") {
    const std::string target = shortcuts.ReadShortcutTarget(APath);
    entry.FileName = ExtractFileName(APath);
    entry.FileName += " - ";
    entry.FileName += ext == ".lnk" ? ExtractFileName(target) : std::string_view(target);
    entry.FilePath = APath;
    entry.FileExt = ExtractFileExt(APath);
    return entry;
  }
  const std::string_view path = RemoveTrailingBackslash(APath);
  entry.FileName = ExtractFileName(path);
  entry.FilePath = path;
  entry.FileExt = ExtractFileExt(path);
  return entry;
}

}  // namespace tindrel::index
