#include "indexing/file_indexer.h"

#include "indexing/folder_scan.h"
#include "indexing/reconcile.h"
#include "indexing/shell_folders.h"
#include "text/case_fold.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace tindrel::indexing {

using Clock = std::chrono::steady_clock;

// Between the owner's thread, which hears the losses, and the worker of a
// reconcile waiting for them to settle.
struct TFileIndexer::TSettle {
  std::mutex mutex;
  Clock::time_point last_lost;
  bool reading = false;  // the reconcile has stopped waiting: a later loss needs another
};

namespace {

// Candidates of a reconcile written in one turn of the owner's thread: each
// is looked up on the disk, so a slice takes tens of milliseconds.
constexpr std::size_t kReconcileSlice = 1024;

std::string Fill(std::string text, std::string_view value) {
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

std::string FormatCount(std::int64_t count) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string grouped = count < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

TFileIndexer::TFileIndexer(index::TFileStore& store, const settings::TSettings& settings,
                           TFileIndexerServices services)
    : store_(store), settings_(settings), services_(std::move(services)) {}

TFileIndexer::~TFileIndexer() {
  StopWatch();
  try {
    EndBatch();
  } catch (...) {
    // Closing: what the last reports wrote is given up; the next reindex or
    // the next start's reports bring it back.
  }
  worker_.reset();
}

// -- The folder map --

const TDirMap& TFileIndexer::GetDirMap() {
  if (!dir_map_) dir_map_ = std::make_unique<TDirMap>(settings_, *services_.special);
  return *dir_map_;
}

void TFileIndexer::FreeDirMap() { dir_map_.reset(); }

// -- Scans --

void TFileIndexer::UpdateFilterInDir(std::string_view ADir, const TStringSet& AExtMap) {
  std::vector<index::TFileData> found;
  ScanFolder(*services_.files, ADir, AExtMap, [&](const std::string& path) {
    found.push_back(store_.GetFileData(path));
    found.back().FileType = index::ftAuto;
    store_.BuildEntryFullName(found.back());
  });
  // One batch: the files whose path is not indexed yet go in together.
  store_.InsertBuiltNew(found);
}

void TFileIndexer::UpdateSpecialDir(int Folder) {
  const std::string path = services_.special->GetSpecialFolderPath(Folder);
  if (path.empty()) return;
  index::TFileData entry = store_.GetFileData(path);
  // Two identifiers may name one folder (the desktop): it is entered once.
  if (store_.IsExist(entry.FilePath)) return;
  entry.FileType = index::ftAuto;
  store_.Insert(entry);
}

void TFileIndexer::UpdateShortcutsInSpecialFolder(int Folder) {
  FreeDirMap();
  // During a full reindex nothing is watched; its end starts the watchers
  // over the map as the switches are then.
  const bool restart = !Reindexing();
  if (restart) StopWatch();
  const std::string path = services_.special->GetSpecialFolderPath(Folder);
  if (!path.empty()) UpdateFilterInDir(path, MakeLnkMap());
  if (restart) StartWatch();
}

bool TFileIndexer::UpdateFilter() {
  if (Reindexing()) {
    ShowBalloon("IndexBusyBalloonTitle", "IndexBusyBalloonHint");
    return false;
  }
  ShowBalloon("CreateIndexBalloonTitle", "CreateIndexBalloonHint");
  FreeDirMap();
  StopWatch();
  full_wanted_ = true;
  StartNextRun();
  return true;
}

TReindexPlan TFileIndexer::FullPlan() {
  TReindexPlan plan;
  for (const TCsidl csidl : kSpecialDirs) {
    std::string path = services_.special->GetSpecialFolderPath(csidl);
    if (!path.empty()) plan.SpecialDirs.push_back(std::move(path));
  }
  for (const TDirMapEntry& entry : GetDirMap().Entries()) plan.Scans.push_back({entry.Folder, *entry.ExtMap});
  return plan;
}

void TFileIndexer::StartNextRun() {
  if (worker_ || writing_) return;
  if (full_wanted_) {
    // The full run covers every folder a reconcile would.
    reconcile_wanted_.clear();
    StartRun(FullPlan());
    full_wanted_ = false;
    full_running_ = true;
  } else if (!reconcile_wanted_.empty()) {
    TReindexPlan plan;
    plan.Full = false;
    plan.Scans = std::move(reconcile_wanted_);
    reconcile_wanted_.clear();
    settle_ = std::make_shared<TSettle>();
    settle_->last_lost = last_lost_;
    plan.Settle = [settle = settle_, quiet = services_.LostReportsQuiet](const std::atomic<bool>& cancelled) {
      const Clock::time_point asked = Clock::now();
      const Clock::duration at_most = quiet * TFileIndexerServices::kSettleAtMost;
      while (!cancelled) {
        {
          std::lock_guard lock(settle->mutex);
          const Clock::time_point now = Clock::now();
          if (now - settle->last_lost >= quiet || now - asked >= at_most) {
            settle->reading = true;
            return;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
    StartRun(std::move(plan));
  }
}

void TFileIndexer::StartRun(TReindexPlan plan) {
  const std::weak_ptr<TFileIndexer*> self = self_;
  const auto post = services_.PostToOwner;
  TReindexWorkerHooks hooks;
  hooks.OpenStore = services_.OpenStore;
  hooks.Enter = services_.EnterWorker;
  if (plan.Full) {
    hooks.Progress = [self, post](std::int64_t files_found) {
      post([self, files_found] {
        if (const auto alive = self.lock()) (*alive)->ShowProgress(files_found);
      });
    };
    // The search follows the commit at once, not after the log is written
    // back into the file.
    hooks.Committed = [self, post](const TReindexResult& result) {
      if (!result.Rows) return;
      post([self, rows = result.Rows] {
        const auto alive = self.lock();
        if (alive && (*alive)->services_.RowsCommitted) (*alive)->services_.RowsCommitted(*rows);
      });
    };
  } else {
    hooks.Progress = [](std::int64_t) {};
  }
  hooks.Done = [self, post](TReindexResult result, std::exception_ptr error) {
    post([self, result = std::move(result), error]() mutable {
      if (const auto alive = self.lock()) (*alive)->RunDone(std::move(result), error);
    });
  };
  worker_ = std::make_unique<TReindexWorker>(std::move(plan), *services_.files, std::move(hooks));
}

void TFileIndexer::RunDone(TReindexResult result, std::exception_ptr error) {
  const bool full = worker_ && worker_->Plan().Full;
  worker_.reset();
  settle_.reset();
  if (!full) {
    if (!error) {
      writing_ = std::move(result);
      written_ = 0;
      WriteReconcile();
      return;
    }
    StartNextRun();
    if (services_.ReportError) services_.ReportError(error);
    return;
  }
  full_running_ = false;
  const bool committed = result.Committed;
  if (committed) {
    last_result_ = std::move(result);
    last_result_->Rows.reset();  // for the search only
    if (services_.IndexReplaced) services_.IndexReplaced();
  }
  if (full) {
    if (services_.ShowProgress) services_.ShowProgress("");
    // Also after a failure: the previous index is intact and must follow the disk.
    StartWatch();
    if (committed) ShowBalloon("IndexCreatedBalloonTitle", "IndexCreatedBalloonHint");
  }
  StartNextRun();
  if (error && services_.ReportError) services_.ReportError(error);
}

// -- Watching --

void TFileIndexer::StartWatch() {
  StopWatch();
  sns_.emplace();
  std::string unwatchable;
  for (const TDirMapEntry& entry : GetDirMap().Entries()) {
    const std::weak_ptr<TFileIndexer*> self = self_;
    const std::string folder = entry.Folder;
    try {
      sns_->push_back(services_.watcher->Watch(
          folder, platform::kFileIndexNotifyEvents,
          [self, folder](platform::TShellNotifyEvent event, const std::string& path1, const std::string& path2) {
            if (const auto alive = self.lock()) (*alive)->OnNotify(folder, event, path1, path2);
          },
          [self, folder](const std::string&) {
            if (const auto alive = self.lock()) (*alive)->OnLostEvents(folder);
          }));
    } catch (const std::exception&) {
      // A folder that is gone or unplugged leaves the others watched.
      if (unwatchable_announced_.insert(folder).second) {
        if (!unwatchable.empty()) unwatchable += ", ";
        unwatchable += folder;
      }
    }
  }
  if (!unwatchable.empty()) ShowBalloon("WatchFailedBalloonTitle", "WatchFailedBalloonHint", unwatchable);
}

void TFileIndexer::StopWatch() { sns_.reset(); }

void TFileIndexer::OnNotify(std::string_view folder, platform::TShellNotifyEvent Event, const std::string& Path1,
                            const std::string& Path2) {
  const TDirMapEntry* entry = GetDirMap().Find(folder);
  if (entry == nullptr) return;
  const TStringSet& ext_map = *entry->ExtMap;
  BeginBatch();
  index::TTransaction report(store_);
  switch (Event) {
    case platform::neCreate:
      if (IsWanted(ext_map, Path1)) store_.Insert(Path1, index::ftAuto);
      break;
    case platform::neDelete:
      if (IsWanted(ext_map, Path1)) store_.DeleteAFile(Path1);
      break;
    case platform::neRenameItem:
      if (!IsWanted(ext_map, Path2)) break;
      if (store_.IsExist(Path1)) {
        store_.UpdateAFile(Path1, Path2);
      } else {
        store_.Insert(Path2, index::ftAuto);
      }
      break;
    case platform::neRenameFolder: store_.UpdateADir(Path1, Path2); break;
    case platform::neRmDir: store_.DeleteADir(Path1); break;
    default: break;
  }
  report.Commit();
}

void TFileIndexer::BeginBatch() {
  if (batch_) return;
  batch_.emplace(store_);
  const std::weak_ptr<TFileIndexer*> self = self_;
  services_.PostToOwner([self] {
    if (const auto alive = self.lock()) (*alive)->EndBatch();
  });
}

void TFileIndexer::EndBatch() {
  if (!batch_) return;
  try {
    batch_->Commit();
  } catch (...) {
    batch_.reset();  // rolls back what the commit could not keep
    throw;
  }
  batch_.reset();
}

void TFileIndexer::OnLostEvents(std::string_view folder) {
  const TDirMapEntry* entry = GetDirMap().Find(folder);
  if (entry == nullptr) return;
  last_lost_ = Clock::now();
  const auto same = [&](const TFolderScan& scan) { return text::EqualsFoldCase(scan.Folder, entry->Folder); };
  if (settle_ && std::ranges::any_of(worker_->Plan().Scans, same)) {
    std::lock_guard lock(settle_->mutex);
    settle_->last_lost = last_lost_;
    if (!settle_->reading) return;  // the waiting reconcile covers this loss too
  }
  if (!std::ranges::any_of(reconcile_wanted_, same)) reconcile_wanted_.push_back({entry->Folder, *entry->ExtMap});
  StartNextRun();
}

void TFileIndexer::WriteReconcile() {
  if (!writing_) return;
  bool more = false;
  try {
    BeginBatch();
    more = WriteReconcileSlice(writing_->Found, written_, kReconcileSlice, *services_.files, store_, *writing_);
  } catch (...) {
    // What the failing slice wrote is undone; the earlier slices stay.
    writing_.reset();
    StartNextRun();
    if (services_.ReportError) services_.ReportError(std::current_exception());
    return;
  }
  if (more) {
    const std::weak_ptr<TFileIndexer*> self = self_;
    services_.PostToOwner([self] {
      if (const auto alive = self.lock()) (*alive)->WriteReconcile();
    });
    return;
  }
  TReindexResult result = std::move(*writing_);
  writing_.reset();
  result.Found = {};
  result.Committed = true;
  const bool changed = result.Inserted > 0 || result.Removed > 0;
  last_result_ = std::move(result);
  // The search heard every row; what the window lists may have changed.
  if (changed && services_.IndexReplaced) services_.IndexReplaced();
  StartNextRun();
}

// -- Notices --

void TFileIndexer::ShowBalloon(std::string_view title_key, std::string_view text_key, std::string_view fill) {
  if (!services_.ShowBalloon || !services_.GetString) return;
  services_.ShowBalloon(services_.GetString(title_key), Fill(services_.GetString(text_key), fill));
}

void TFileIndexer::ShowProgress(std::int64_t files_found) {
  if (!services_.ShowProgress || !services_.GetString) return;
  services_.ShowProgress(Fill(services_.GetString("IndexingProgress"), FormatCount(files_found)));
}

}  // namespace tindrel::indexing
