/*
 * Produces the rows of the result list, either from the index and the store or straight from a
 * folder on disk. SearchFile turns words into ids and ids into rows, while SearchDir splits the
 * typed path with SplitPath and builds unstored entries from what the file system finds.
 */
#include "search/incremental_search.h"

#include <iterator>
#include <limits>

#include "index/path_parts.h"
#include "search/words.h"

namespace tindrel::search {

std::vector<index::TFileData> SearchFile(std::string_view AFileName, const TSearchIndex& index, IFileRows& rows) {
  std::vector<index::TFileData> result;
  for (const std::int32_t id : index.Search(SplitWords(AFileName))) {
    // A row the index knows is always stored; should the two ever disagree,
    // the row is left out rather than shown stale.
    if (std::optional<index::TFileData> row = rows.GetById(id)) result.push_back(std::move(*row));
  }
  return result;
}

// An empty list means the folder exists but nothing matches, which differs from none.
std::optional<std::vector<index::TFileData>> SearchDir(std::string_view ADir, const platform::IFileSystem& files) {
  std::string dir;
  std::string prefix;
  SplitPath(ADir, dir, prefix);
  if (!files.DirectoryExists(dir)) return std::nullopt;
  if (!dir.ends_with('\\')) dir += '\\';

  std::vector<index::TFileData> rows;  // the folders
  std::vector<index::TFileData> file_rows;
  for (const platform::TDirEntry& found : files.FindFiles(dir + prefix + "*.*")) {
    if (found.Name == "." || found.Name == "..") continue;
    index::TFileData entry;
    entry.FileName = found.Name;
    entry.FilePath = dir + found.Name;
    entry.FileExt = index::ExtractFileExt(found.Name);
    entry.FileType = index::ftManual;
    (found.IsFolder ? rows : file_rows).push_back(std::move(entry));
  }
  rows.insert(rows.end(), std::make_move_iterator(file_rows.begin()), std::make_move_iterator(file_rows.end()));
  return rows;
}

std::int32_t IncSyncId(std::int32_t SyncId) {
  return SyncId == std::numeric_limits<std::int32_t>::max() ? 0 : SyncId + 1;
}

// APath must not view ADir or AFilename: ADir is overwritten before the file name is read from
// APath.
void SplitPath(std::string_view APath, std::string& ADir, std::string& AFilename) {
  const std::size_t slash = APath.rfind('\\');
  if (slash == std::string_view::npos || slash + 1 == APath.size()) {
    ADir = APath;
    AFilename.clear();
    return;
  }
  ADir = APath.substr(0, slash + 1);
  AFilename = APath.substr(slash + 1);
}

}  // namespace tindrel::search
