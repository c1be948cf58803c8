#include "indexing/reindex.h"

#include "indexing/dir_map.h"
#include "indexing/folder_scan.h"
#include "indexing/reconcile.h"

#include <algorithm>
#include <chrono>
#include <span>

namespace tindrel::indexing {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TReindexResult RunReindex(const TReindexPlan& plan, const platform::IFileSystem& files, index::TFileStore& store,
                          const std::atomic<bool>& cancelled,
                          const std::function<void(std::int64_t files_found)>& progress) {
  if (!plan.Full) return FindReconcileChanges(plan, files, store, cancelled);
  TReindexResult result;

  // Staging: every entry built, shortcut targets read, outside the lock.
  std::vector<index::TFileData> staged;
  const auto stage = [&](std::string_view path) {
    staged.push_back(store.GetFileData(path));
    staged.back().FileType = index::ftAuto;
    store.BuildEntryFullName(staged.back());
  };
  for (const std::string& dir : plan.SpecialDirs) stage(dir);
  Clock::time_point last_report = Clock::now();
  for (const TFolderScan& scan : plan.Scans) {
    const bool completed = ScanFolder(files, scan.Folder, scan.ExtMap, [&](const std::string& path) {
      stage(path);
      const Clock::time_point now = Clock::now();
      if (now - last_report >= std::chrono::milliseconds(250)) {
        last_report = now;
        progress(static_cast<std::int64_t>(staged.size() - plan.SpecialDirs.size()));
      }
    }, &cancelled);
    if (!completed) return result;
  }
  result.Staged = static_cast<std::int64_t>(staged.size());
  if (cancelled) return result;

  // The commit: short, and all or nothing. The log it leaves is written
  // back into the file after the write lock is given up, not inside it.
  store.DeferCheckpoints();
  index::TTransaction transaction(store);
  const Clock::time_point locked = Clock::now();
  const std::int64_t before = store.Count();
  store.DeleteByType(index::ftAuto);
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
