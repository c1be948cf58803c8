// Keeping the entries of one kind of contact equal to a list of contacts:
// the rule both contact syncs share.
#pragma once

#include "index/file_store.h"
#include "platform/clock.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::contacts {

struct TContactSyncCounts {
  int removed = 0;
  int inserted = 0;
  int updated = 0;
  int unchanged = 0;

  friend bool operator==(const TContactSyncCounts&, const TContactSyncCounts&) = default;
};

// Makes the entries of kind `type` match `names`:
//  - an entry whose FileName is none of the names (exact, case-sensitive)
//    is removed, with its visits, Hot and hot key;
//  - then, name by name, the entry GetOne finds gets the details
//    `details_of(index)` as its FilePath, keeping everything else; a name
//    without an entry gets a new one, visited now once, Hot 1.
// An entry whose details are unchanged is not written again. The writes
// share one transaction; when `details_of` or a write throws, the changes
// made so far are kept and the error goes on to the caller.
TContactSyncCounts SyncContactEntries(index::TFileStore& store, const platform::IClock& clock,
                                      index::TFileType type, const std::vector<std::string>& names,
                                      const std::function<std::string(std::size_t index)>& details_of);

// The folder of a file: the path up to its last "\", without it; a drive
// root keeps it ("C:\"). Empty when the path has no "\".
std::string FolderOfFile(std::string_view path);

}  // namespace tindrel::contacts
