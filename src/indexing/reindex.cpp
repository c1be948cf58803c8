#include "indexing/reindex.h"

#include "indexing/dir_map.h"
#include "indexing/folder_scan.h"
#include "indexing/reconcile.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace tindrel::indexing {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TReindexResult RunReindex(const TReindexPlan& plan, const platform::IFileSystem& files, index::TFileStore& store,
                          const std::atomic<bool>& cancelled,
                          const std::function<void(std::int64_t files_found)>& progress,
                          const std::function<void(const TReindexResult& result)>& committed) {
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
  // What it is to write is worked out before the lock: rows that would come
  // back as they are stay (a reindex of an unchanged disk writes nothing),
  // the others go and come; of two entries of one path the first staged (a
  // special folder before a scanned file) counts.
  store.DeferCheckpoints();
  index::TFileStore::TReplacePlan replace = store.PlanReplace(index::ftAuto, std::move(staged));
  if (cancelled) return result;
  index::TTransaction transaction(store);
  const Clock::time_point locked = Clock::now();
  std::optional<index::TFileStore::TReplaced> replaced =
      store.ReplaceBuilt(std::move(replace), [&] { return cancelled.load(std::memory_order_relaxed); });
  if (!replaced) return result;
  transaction.Commit();
  result.CommittedAt = Clock::now();
  result.LockSeconds = std::chrono::duration<double>(result.CommittedAt - locked).count();
  result.Kept = replaced->kept;
  result.Removed = static_cast<std::int64_t>(replaced->removed.size());
  result.Inserted = static_cast<std::int64_t>(replaced->inserted.size());
  // What the commit removed and added, for the owner's search, which then
  // need not read the rows back: the staged rows with the ids the writes
  // gave them, put together after the lock, so that the lock is spent on
  // writes.
  result.Rows =
      std::make_shared<const index::TCommittedRows>(index::TFileStore::ReplacedRows(std::move(*replaced)));
  result.Committed = true;
  if (committed) committed(result);
  try {
    store.Checkpoint();
  } catch (const index::sql::StoreError&) {
    // Committed all the same; the next write's checkpoint does it.
  }
  return result;
}

}  // namespace tindrel::indexing
