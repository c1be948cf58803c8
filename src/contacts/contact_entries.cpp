/*
 * Brings the stored entries of one type in line with a list of names, inside one transaction.
 * SyncContactEntries opens the transaction and has WriteEntries delete what is no longer listed,
 * then update or insert name by name. It commits on success and also after a failure, before the
 * error goes on. FolderOfFile stands apart and works on the path text alone, without touching the
 * disk.
 */
#include "contacts/contact_entries.h"

#include <unordered_set>

namespace tindrel::contacts {
namespace {

TContactSyncCounts WriteEntries(index::TFileStore& store, const platform::IClock& clock, index::TFileType type,
                                const std::vector<std::string>& names,
                                const std::function<std::string(std::size_t index)>& details_of) {
  TContactSyncCounts counts;
  // The set holds views into `names`, which must not change while it is in use. With no names it
  // is empty, and the loop below deletes all entries of the type.
  const std::unordered_set<std::string_view> present(names.begin(), names.end());
  for (const index::TFileData& entry : store.GetByType(type)) {
    if (present.contains(entry.FileName)) continue;
    store.Delete(entry.FileId);
    ++counts.removed;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string details = details_of(i);
    // Looked up afresh for each name, so a repeated name can find the entry its first turn
    // inserted; the later details then stand.
    if (std::optional<index::TFileData> entry = store.GetOne(names[i], type)) {
      if (entry->FilePath == details) {
        ++counts.unchanged;
        continue;
      }
      entry->FilePath = std::move(details);
      store.Update(*entry);
      ++counts.updated;
    } else {
      index::TFileData added;
      added.FileName = names[i];
      added.FilePath = std::move(details);
      added.FileType = type;
      added.VisitTime = clock.Now();
      added.VisitCount = 1;
      added.Hot = 1.0;
      store.Insert(added);
      ++counts.inserted;
    }
  }
  return counts;
}

}  // namespace

TContactSyncCounts SyncContactEntries(index::TFileStore& store, const platform::IClock& clock,
                                      index::TFileType type, const std::vector<std::string>& names,
                                      const std::function<std::string(std::size_t index)>& details_of) {
  index::TTransaction transaction(store);
  TContactSyncCounts counts;
  try {
    counts = WriteEntries(store, clock, type, names, details_of);
  } catch (...) {
    // The contacts handled before the failure keep their changes; if even
    // that commit fails, the transaction rolls back as it goes.
    try {
      transaction.Commit();
    } catch (...) {
    }
    throw;
  }
  transaction.Commit();
  return counts;
}

std::string FolderOfFile(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {};
  std::string folder(path.substr(0, slash));
  // "C:\a.pst" is cut to "C:", which on Windows means the drive's current folder, so the backslash
  // is put back.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

}  // namespace tindrel::contacts
