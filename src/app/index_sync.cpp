#include "app/index_sync.h"

#include "app/search_snapshot.h"

#include <algorithm>

namespace tindrel::app {

TIndexSync::TIndexSync(index::TFileStore& store, search::TSearchIndex& index) : store_(store), index_(index) {
  LoadAll();
  store_.AddListener(*this);
}

TIndexSync::TIndexSync(index::TFileStore& store, search::TSearchIndex& index, std::unique_ptr<TIndexLoad> load)
    : store_(store), index_(index), load_(std::move(load)), installed_(false) {
  store_.AddListener(*this);
  store_.ReadThrough(load_->PendingDecay());
}

TIndexSync::~TIndexSync() {
  store_.RemoveListener(*this);
  // The load stops before the store it reads through may go.
  store_.ReadThrough(nullptr);
  load_.reset();
}

void TIndexSync::LoadAll() {
  // What others wrote before this read is in it: forget that they wrote.
  store_.ChangedElsewhere();
  index_ = search::TSearchIndex();
  newest_id_ = 0;
  index_.BeginBulk(static_cast<std::size_t>(store_.Count()));
  store_.ForEachSearched([this](const index::TFileData& entry) { RowRead(entry); });
  index_.EndBulk();
}

void TIndexSync::Install() {
  if (installed_ || !load_) return;
  TIndexLoad::TResult loaded;
  try {
    loaded = load_->TakeRows();
  } catch (...) {
    // The search stays with the store's statement; no step of the decay
    // ran, and the next start begins it.
    store_.ReadThrough(nullptr);
    load_.reset();
    kept_.clear();
    throw;
  }
  installed_ = true;
  snapshot_whole_ = loaded.from_snapshot;
  index_ = std::move(loaded.index);
  newest_id_ = loaded.newest_id;
  newest_read_ = std::max(newest_read_, loaded.newest_id);
  std::vector<TChange> kept;
  kept.swap(kept_);
  for (const TChange& change : kept) {
    if (const auto* entry = std::get_if<index::TFileData>(&change)) {
      RowStored(*entry);
    } else if (const auto* deleted = std::get_if<TDeleted>(&change)) {
      RowDeleted(deleted->file_id);
    } else {
      HotDivided(std::get<TDivided>(change).divisor);
    }
  }
  // What other processes stored while the load ran; should they also have
  // removed rows, everything is read again. When none wrote since this
  // connection opened, the load read what it sees, and the count (a pass
  // over a whole index of the table) is spared.
  const bool elsewhere = store_.ChangedElsewhere();
  CatchUp();
  if (elsewhere && store_.Count() != static_cast<std::int64_t>(index_.Size())) LoadAll();
}

bool TIndexSync::InstallIfClose() {
  if (!installed_ && load_ && load_->RowsReadOrClose()) Install();
  return installed_;
}

bool TIndexSync::TakeFinishedDecay() {
  if (!installed_ || !load_ || !load_->DecayFinished()) return false;
  store_.ReadThrough(nullptr);
  const std::unique_ptr<TIndexLoad> load = std::move(load_);
  return load->TakeDecay();
}

void TIndexSync::CatchUp() {
  index_.BeginBulk();
  store_.ForEachAfter(newest_id_, [this](const index::TFileData& entry) { RowRead(entry); });
  index_.EndBulk();
}

void TIndexSync::RowRead(const index::TFileData& entry) {
  RowStored(entry);
  newest_read_ = std::max(newest_read_, entry.FileId);
}

TIndexSync::TRefresh TIndexSync::Refresh() {
  if (!IsReady()) return TRefresh::Unchanged;
  if (!store_.ChangedElsewhere()) {
    // Every row above the newest read came from here.
    newest_read_ = std::max(newest_read_, newest_id_);
    return TRefresh::Unchanged;
  }
  CatchUp();
  if (store_.Count() == static_cast<std::int64_t>(index_.Size())) return TRefresh::Added;
  LoadAll();
  return TRefresh::Reloaded;
}

TIndexSync::TRefresh TIndexSync::Follow(const index::TCommittedRows& rows) {
  if (!IsReady()) return TRefresh::Unchanged;
  const std::vector<index::TFileData>& added = rows.Inserted;
  // What is written elsewhere from here on is news for the next call.
  store_.ChangedElsewhere();
  // A row the commit wrote with some Hot may have been divided since
  // (rows a reindex finds have none): those are read from the table.
  const bool hot_in_doubt = divided_ || load_ != nullptr;
  if (hot_in_doubt && std::ranges::any_of(added, [](const index::TFileData& row) { return row.Hot != 0; })) {
    LoadAll();
    removed_unheld_.clear();
    divided_ = false;
    return TRefresh::Reloaded;
  }
  // A read of the table after the commit brought in what it added.
  const bool read_since = !added.empty() && newest_read_ >= added.front().FileId;
  std::ranges::sort(removed_unheld_);
  index_.BeginBulk(read_since ? 0 : added.size());
  for (const std::int32_t id : rows.Removed) index_.RowDeleted(id);
  for (const index::TFileData& row : added) {
    if (read_since || index_.Holds(row.FileId) || std::ranges::binary_search(removed_unheld_, row.FileId)) continue;
    index_.RowStored(row);
    newest_id_ = std::max(newest_id_, row.FileId);
  }
  // Rows stored elsewhere: before the commit, with ids between the newest
  // read and the commit's first; after it, above its last. The commit
  // held the write lock while it added, so no other row lies between.
  const auto read = [this](const index::TFileData& entry) { RowRead(entry); };
  const std::int32_t read_before = newest_read_;
  if (added.empty() || read_since) {
    store_.ForEachAfter(read_before, read);
  } else {
    store_.ForEachAfter(read_before, read, added.front().FileId);
    store_.ForEachAfter(added.back().FileId, read);
  }
  index_.EndBulk();
  removed_unheld_.clear();
  divided_ = false;
  if (store_.Count() != static_cast<std::int64_t>(index_.Size())) {
    LoadAll();
    return TRefresh::Reloaded;
  }
  // Every row above the newest read has been read now or came from here.
  newest_read_ = std::max(newest_read_, newest_id_);
  return TRefresh::Added;
}

bool TIndexSync::SaveSnapshot(const std::filesystem::path& file) {
  if (!installed_ || load_ || store_.InTransaction() || index_.Size() < kSnapshotMinRows) return false;
  // A search that had to read every row found the file missing, damaged or
  // another's, whatever the mark says: only a new file spares the next
  // start-up that read.
  if (snapshot_whole_ && !store_.SearchSnapshotStale(kSnapshotStaleRows)) return false;
  index::TTransaction lock(store_);
  // What other processes stored before the lock is in the search first.
  Refresh();
  const std::uint64_t token = NewSnapshotToken();
  store_.MarkSearchSnapshot(token);
  WriteSearchSnapshot(file, index_, token);
  lock.Commit();
  snapshot_whole_ = true;
  return true;
}

void TIndexSync::RowStored(const index::TFileData& entry) {
  if (!installed_) {
    kept_.emplace_back(entry);
    return;
  }
  index_.RowStored(entry);
  newest_id_ = std::max(newest_id_, entry.FileId);
}

void TIndexSync::RowDeleted(std::int32_t file_id) {
  if (!installed_) {
    kept_.emplace_back(TDeleted{file_id});
    return;
  }
  if (!index_.Holds(file_id)) removed_unheld_.push_back(file_id);
  index_.RowDeleted(file_id);
}

void TIndexSync::HotDivided(double divisor) {
  if (!installed_) {
    kept_.emplace_back(TDivided{divisor});
    return;
  }
  divided_ = true;
  index_.HotDivided(divisor);
}

}  // namespace tindrel::app
