// Refilling the result list at each change of the typed text: the best
// stored entries for the typed words, or the contents of a typed folder.
// The window fills its list from these results in their order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/file_data.h"
#include "platform/file_system.h"
#include "search/search_index.h"

namespace tindrel::search {

// What SearchFile needs from the store: a row by its id.
class IFileRows {
 public:
  virtual ~IFileRows() = default;
  // The stored row with this id; none when there is no such row.
  virtual std::optional<index::TFileData> GetById(std::int32_t file_id) = 0;
};

// The at most 14 best entries whose search text holds every word of
// AFileName (lower-cased), best first: Hot descending, then FileName without
// regard to case, then FileId. No words gives the 14 hottest.
std::vector<index::TFileData> SearchFile(std::string_view AFileName, const TSearchIndex& index, IFileRows& rows);

// The folder ADir names and the name prefix after it: c:\win lists the
// entries of c:\ whose names begin with win, folders first, then files, each
// in the file system's order, with no limit. Every row is an unstored
// ftManual entry. None when the folder does not exist: the list then keeps
// its rows.
std::optional<std::vector<index::TFileData>> SearchDir(std::string_view ADir, const platform::IFileSystem& files);

// The next list generation: SyncId + 1, and 0 after 2147483647.
std::int32_t IncSyncId(std::int32_t SyncId);

// Splits APath at its last backslash: c:\win\sys gives c:\win\ and sys. With
// no backslash, or one at the end, AFilename is "" and ADir is APath.
void SplitPath(std::string_view APath, std::string& ADir, std::string& AFilename);

}  // namespace tindrel::search
