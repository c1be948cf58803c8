// The file index: which folders are indexed (the folder map), the full
// reindex, the scan of one folder, the special folders, and the watchers that
// keep the index in step with the disk while the program runs.
//
// Threads. Everything here runs on the owner's thread (the user-interface
// thread), except the full reindex and the reconciling of a folder whose
// change reports were lost: those stage their work on a worker thread with a
// store connection of its own and commit in one short transaction
// (reindex.h). The worker hands its progress and its end back through
// PostToOwner; one run at a time.
#pragma once

#include "index/file_store.h"
#include "indexing/dir_map.h"
#include "indexing/reindex_worker.h"
#include "platform/file_system.h"
#include "platform/folder_watch.h"
#include "platform/shell_folders.h"
#include "settings/settings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::indexing {

struct TFileIndexerServices {
  const platform::IFileSystem* files = nullptr;
  const platform::ISpecialFolders* special = nullptr;
  platform::IFolderWatcher* watcher = nullptr;
  // The text of a key in the current language.
  std::function<std::string(std::string_view key)> GetString;
  // A tray balloon with the information icon.
  std::function<void(const std::string& title, const std::string& text)> ShowBalloon;
  // The tray icon's tooltip: the progress text, or "" for the plain hint.
  std::function<void(const std::string& text)> ShowProgress;
  // Runs `job` soon on the owner's thread; callable from any thread.
  std::function<void(std::function<void()> job)> PostToOwner;
  // The worker's own store connection and thread set-up.
  std::function<std::unique_ptr<index::TFileStore>()> OpenStore;
  std::function<void(const std::function<void()>& run)> EnterWorker = [](const std::function<void()>& run) { run(); };
  // A full run committed, and what it removed and added: the in-memory
  // search follows at once, before the run has ended.
  std::function<void(const index::TCommittedRows& rows)> RowsCommitted;
  // A run committed and has ended: the in-memory search must follow what it
  // has not heard of (all of it, when RowsCommitted was not told).
  std::function<void()> IndexReplaced;
  // An error of a worker run, for the exception report (on the owner's thread).
  std::function<void(std::exception_ptr error)> ReportError;
  // A reconcile begins once the reports of its folders have not been lost
  // for this long (a flood of changes overflows the watch again and again),
  // or at the latest LostReportsQuiet * kSettleAtMost after it was asked for.
  std::chrono::milliseconds LostReportsQuiet{1000};
  static constexpr int kSettleAtMost = 20;
};

class TFileIndexer {
 public:
  // `store` and `settings` must outlive the indexer; the settings are read
  // whenever the folder map is built.
  TFileIndexer(index::TFileStore& store, const settings::TSettings& settings, TFileIndexerServices services);
  TFileIndexer(const TFileIndexer&) = delete;
  TFileIndexer& operator=(const TFileIndexer&) = delete;
  // Stops watching and cancels a running reindex (the index stays as it was).
  ~TFileIndexer();

  // -- The folder map --
  const TDirMap& GetDirMap();
  void FreeDirMap();

  // -- Scans --
  // The full reindex, on the worker. Returns false, with a balloon, when a
  // full reindex is running already; waits for a reconcile that runs.
  bool UpdateFilter();
  bool Reindexing() const noexcept { return full_running_ || full_wanted_; }
  // A reconcile waits, runs or is being written.
  bool Reconciling() const noexcept {
    return (worker_ && !worker_->Plan().Full) || writing_ || !reconcile_wanted_.empty();
  }
  // Adds every wanted file below ADir not yet in the index, here and now.
  void UpdateFilterInDir(std::string_view ADir, const TStringSet& AExtMap);
  // Inserts the special folder itself as an entry, unless it is indexed.
  void UpdateSpecialDir(int Folder);
  // Adds the shortcuts of a special folder and restarts the watchers over a
  // rebuilt folder map.
  void UpdateShortcutsInSpecialFolder(int Folder);

  // -- Watching --
  // One watch per folder-map entry. A folder that cannot be watched is
  // skipped and named in a balloon, once per run of the program.
  void StartWatch();
  void StopWatch();
  bool Watching() const noexcept { return sns_.has_value(); }
  // One report of the watch on `folder` (a folder-map entry). Reports come
  // in bursts: the writes of the reports handled before the owner's thread
  // next turns to its queue share one transaction (one disk flush), each
  // report within it undone alone when it fails.
  void OnNotify(std::string_view folder, platform::TShellNotifyEvent Event, const std::string& Path1,
                const std::string& Path2);
  // Reports below `folder` were lost: compare it with the disk, once the
  // losses have settled. Repeated losses of a folder waiting for its
  // reconcile, or whose reconcile has not begun reading, ask for nothing more.
  void OnLostEvents(std::string_view folder);

  // The last finished run (benchmarks, tests).
  const std::optional<TReindexResult>& LastResult() const noexcept { return last_result_; }

 private:
  TReindexPlan FullPlan();
  void StartNextRun();
  void StartRun(TReindexPlan plan);
  void RunDone(TReindexResult result, std::exception_ptr error);
  void ShowBalloon(std::string_view title_key, std::string_view text_key, std::string_view fill = {});
  void ShowProgress(std::int64_t files_found);
  void BeginBatch();
  void EndBatch();
  // Writes the next slice of the reconcile's findings; the rest follows in
  // later turns of the owner's thread, between the reports.
  void WriteReconcile();
  struct TSettle;

  index::TFileStore& store_;
  const settings::TSettings& settings_;
  TFileIndexerServices services_;
  std::unique_ptr<TDirMap> dir_map_;  // FDirMap with FExtMap and FLnkMap; null when absent
  std::optional<std::vector<std::unique_ptr<platform::IFolderWatch>>> sns_;  // FSns
  std::set<std::string> unwatchable_announced_;
  std::unique_ptr<TReindexWorker> worker_;
  bool full_wanted_ = false;   // a full run waits for the running reconcile
  bool full_running_ = false;
  std::vector<TFolderScan> reconcile_wanted_;
  std::shared_ptr<TSettle> settle_;  // of the running reconcile
  std::chrono::steady_clock::time_point last_lost_{};
  // A reconcile's findings being written, and how far.
  std::optional<TReindexResult> writing_;
  std::size_t written_ = 0;
  std::optional<TReindexResult> last_result_;
  std::optional<index::TTransaction> batch_;  // the reports' writes since the last turn
  // Posted jobs run only while the indexer lives.
  std::shared_ptr<TFileIndexer*> self_ = std::make_shared<TFileIndexer*>(this);
};

// "12,345".
std::string FormatCount(std::int64_t count);

}  // namespace tindrel::indexing
