// Rebuilding the automatically indexed entries without holding the index
// for long: the folders are scanned and the entries built first (staging,
// outside the write lock, while everybody else reads and writes as usual),
// then one short transaction replaces the old entries with the staged ones.
// A failure, a cancel or a killed process before the commit leaves the
// previous entries as they were.
//
// Two kinds of run:
//   full       every ftAuto entry goes; the special folders and every
//              wanted file of the scanned folders come in.
//   reconcile  within the scanned folders only: ftAuto entries of a wanted
//              extension whose file is gone leave, wanted files not yet in
//              the index come in (after reports of changes were lost). The
//              worker only finds them; the owner writes them (reconcile.h).
#pragma once

#include "index/committed_rows.h"
#include "index/file_store.h"
#include "indexing/string_set.h"
#include "platform/file_system.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tindrel::indexing {

struct TFolderScan {
  std::string Folder;
  TStringSet ExtMap;
};

struct TReindexPlan {
  bool Full = true;
  // Full runs: the special folders to insert as entries themselves.
  std::vector<std::string> SpecialDirs;
  std::vector<TFolderScan> Scans;
  // Reconcile runs: waited for on the worker before anything is read, until
  // the folders' reports have stopped getting lost for a while or
  // `cancelled` is set.
  std::function<void(const std::atomic<bool>& cancelled)> Settle;
};

// What a reconcile found, for the owner to write.
struct TReconcileFindings {
  std::vector<std::string> Vanished;     // paths of rows whose file was not listed
  std::vector<index::TFileData> Added;   // wanted files without a row, entries built
  std::size_t Size() const noexcept { return Vanished.size() + Added.size(); }
};

struct TReindexResult {
  bool Committed = false;      // false: cancelled, nothing changed
  std::int64_t Staged = 0;     // entries built by the scan
  std::int64_t Inserted = 0;   // rows added by the commit
  std::int64_t Removed = 0;    // rows taken away by the commit
  std::int64_t Kept = 0;       // rows a full run found as they were, left alone
  double LockSeconds = 0;      // how long the commit held the write lock
  std::chrono::steady_clock::time_point CommittedAt{};
  // Full runs: what the commit removed and added, for the owner's search;
  // null when nothing was committed.
  std::shared_ptr<const index::TCommittedRows> Rows;
  TReconcileFindings Found;    // reconcile runs, before the owner writes them
};

// Runs the plan on the calling thread against `store` (a connection of the
// caller's own); a reconcile only finds its changes (FindReconcileChanges). `progress` hears the number of wanted files found so far,
// now and then; `committed`, when given, hears a full run's result as soon
// as it has committed, before the log is written back into the file.
// Throws what the store throws; nothing is committed then.
TReindexResult RunReindex(const TReindexPlan& plan, const platform::IFileSystem& files, index::TFileStore& store,
                          const std::atomic<bool>& cancelled,
                          const std::function<void(std::int64_t files_found)>& progress,
                          const std::function<void(const TReindexResult& result)>& committed = {});

}  // namespace tindrel::indexing
