#include "indexing/reindex.h"

#include "indexing/dir_map.h"
#include "indexing/folder_scan.h"
#include "text/case_fold.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <unordered_set>

namespace tindrel::indexing {
namespace {

using Clock = std::chrono::steady_clock;

bool IsBelow(std::string_view path, std::string_view folder) {
  if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  return path.size() > folder.size() && path[folder.size()] == '\\' &&
         text::EqualsFoldCase(path.substr(0, folder.size()), folder);
}

// The ftAuto rows of a wanted extension below the scanned folders, read
// before the scan so that a file indexed by a change report meanwhile is
// never taken for a vanished one.
std::vector<std::string> IndexedBelow(const TReindexPlan& plan, index::TFileStore& store) {
  std::vector<std::string> paths;
  store.ForEach([&](const index::TFileData& row) {
    if (row.FileType != index::ftAuto) return;
    for (const TFolderScan& scan : plan.Scans) {
      if (IsBelow(row.FilePath, scan.Folder) && IsWanted(scan.ExtMap, row.FilePath)) {
        paths.push_back(row.FilePath);
        return;
      }
    }
  });
  return paths;
}

}  // namespace

TReindexResult RunReindex(const TReindexPlan& plan, const platform::IFileSystem& files, index::TFileStore& store,
                          const std::atomic<bool>& cancelled,
                          const std::function<void(std::int64_t files_found)>& progress) {
  TReindexResult result;
  const std::vector<std::string> indexed = plan.Full ? std::vector<std::string>() : IndexedBelow(plan, store);

  // Staging: every entry built, shortcut targets read, outside the lock.
  std::vector<index::TFileData> staged;
  const auto stage = [&](std::string_view path) {
    staged.push_back(store.GetFileData(path));
    staged.back().FileType = index::ftAuto;
    store.BuildEntryFullName(staged.back());
  };
  for (const std::string& dir : plan.SpecialDirs) stage(dir);
  std::unordered_set<std::string> found;  // folded paths on disk (reconcile)
  Clock::time_point last_report = Clock::now();
  for (const TFolderScan& scan : plan.Scans) {
    const bool completed = ScanFolder(files, scan.Folder, scan.ExtMap, [&](const std::string& path) {
      stage(path);
      if (!plan.Full) found.insert(text::FoldCase(path));
      const Clock::time_point now = Clock::now();
      if (now - last_report >= std::chrono::milliseconds(250)) {
        last_report = now;
        progress(static_cast<std::int64_t>(staged.size() - plan.SpecialDirs.size()));
      }
    }, &cancelled);
    if (!completed) return result;
  }
  result.Staged = static_cast<std::int64_t>(staged.size());
  std::vector<std::string> vanished;
  for (const std::string& path : indexed) {
    if (!found.contains(text::FoldCase(path))) vanished.push_back(path);
  }
  if (!plan.Full) {
    // While a reconcile scans, the folder's change reports go on being
    // handled. A file found here and deleted since (its report found no row
    // to remove) must not come in with the commit, nor a file missing here
    // and created again since (its report found the old row) leave: the
    // candidates are checked against the disk once more under the write
    // lock, where no report can slip between the check and the commit.
    // Entries indexed already need no check.
    std::erase_if(staged, [&](const index::TFileData& entry) { return store.IsExist(entry.FilePath); });
  }
  if (cancelled) return result;

  // The commit: short, and all or nothing. The log it leaves is written
  // back into the file after the write lock is given up, not inside it.
  store.DeferCheckpoints();
  index::TTransaction transaction(store);
  const Clock::time_point locked = Clock::now();
  const std::int64_t before = store.Count();
  if (plan.Full) store.DeleteByType(index::ftAuto);
  if (!plan.Full) {
    std::erase_if(vanished, [&](const std::string& path) { return files.FileExists(path); });
    std::erase_if(staged, [&](const index::TFileData& entry) { return !files.FileExists(entry.FilePath); });
  }
  for (const std::string& path : vanished) store.DeleteAFile(path);
  const std::int64_t after_delete = store.Count();
  // The batch insert puts the rows in by the statement-full, in path order;
  // of two entries of one path the first staged (a special folder before a
  // scanned file) is stored. Cancelling is heard between slices.
  constexpr std::size_t kSlice = 16384;
  for (std::size_t first = 0; first < staged.size(); first += kSlice) {
    if (cancelled.load(std::memory_order_relaxed)) return result;
    const std::span<const index::TFileData> slice(staged.data() + first, std::min(kSlice, staged.size() - first));
    for (const std::int32_t id : store.InsertBuiltNew(slice)) result.Inserted += id != 0 ? 1 : 0;
  }
  transaction.Commit();
  result.LockSeconds = std::chrono::duration<double>(Clock::now() - locked).count();
  result.Removed = before - after_delete;
  result.Committed = true;
  try {
    store.Checkpoint();
  } catch (const index::sql::StoreError&) {
    // Committed all the same; the next write's checkpoint does it.
  }
  return result;
}

}  // namespace tindrel::indexing
