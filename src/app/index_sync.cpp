#include "app/index_sync.h"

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
  store_.ForEach([this](const index::TFileData& entry) { RowStored(entry); });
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
  index_ = std::move(loaded.index);
  newest_id_ = loaded.newest_id;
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
  // removed rows, everything is read again.
  store_.ChangedElsewhere();
  CatchUp();
  if (store_.Count() != static_cast<std::int64_t>(index_.Size())) LoadAll();
}

bool TIndexSync::TakeFinishedDecay() {
  if (!installed_ || !load_ || !load_->DecayFinished()) return false;
  store_.ReadThrough(nullptr);
  const std::unique_ptr<TIndexLoad> load = std::move(load_);
  return load->TakeDecay();
}

void TIndexSync::CatchUp() {
  index_.BeginBulk();
  store_.ForEachAfter(newest_id_, [this](const index::TFileData& entry) { RowStored(entry); });
  index_.EndBulk();
}

TIndexSync::TRefresh TIndexSync::Refresh() {
  if (!IsReady()) return TRefresh::Unchanged;
  if (!store_.ChangedElsewhere()) return TRefresh::Unchanged;
  CatchUp();
  if (store_.Count() == static_cast<std::int64_t>(index_.Size())) return TRefresh::Added;
  LoadAll();
  return TRefresh::Reloaded;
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
  index_.RowDeleted(file_id);
}

void TIndexSync::HotDivided(double divisor) {
  if (!installed_) {
    kept_.emplace_back(TDivided{divisor});
    return;
  }
  index_.HotDivided(divisor);
}

}  // namespace tindrel::app
