#include "app/index_load.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace tindrel::app {
namespace {

struct TStopped {};

// Rows a step of the decay divides: a fraction of a second of the write lock.
constexpr std::int32_t kDecayStepRows = 20'000;
// The pause after each step, longer than the longest wait of another
// writer's busy handler between two tries, so that a writer waiting for the
// write lock gets it before the next step.
constexpr auto kPauseBetweenSteps = std::chrono::milliseconds(120);
// The longest the first step waits for the owner to take the rows.
constexpr auto kFirstStepAfter = std::chrono::milliseconds(1000);

std::exception_ptr Stopped() {
  return std::make_exception_ptr(std::runtime_error("the index load was stopped"));
}

}  // namespace

TIndexLoad::TIndexLoad(std::unique_ptr<index::TFileStore> reader, std::unique_ptr<index::TPendingHotDecay> decay,
                       std::function<void()> progress, TSnapshotSource snapshot, std::optional<std::string> respell)
    : reader_(std::move(reader)),
      decay_(std::move(decay)),
      on_progress_(std::move(progress)),
      snapshot_(std::move(snapshot)),
      respell_(std::move(respell)),
      // Names spelled anew drop the snapshot's mark: every row is read.
      source_(snapshot_.Take && !respell_ ? TSource::kDeciding : TSource::kAllRows) {
  // The read sees the decay as it stands now, through a view of its own: no
  // step runs before the read ends, and taking turns with the owner's reads
  // on the decay's mutex would hold each of them for the whole read. A row
  // the owner keeps from the decay meanwhile comes again through its
  // change reports.
  if (decay_) {
    read_view_.emplace(decay_->Note());
    reader_->ReadThrough(&*read_view_);
  }
  thread_ = std::thread([this] { Run(); });
}

TIndexLoad::~TIndexLoad() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  reader_->Interrupt();
  if (thread_.joinable()) thread_.join();
}

bool TIndexLoad::Pause() {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, kPauseBetweenSteps, [this] { return stop_.load(); });
}

void TIndexLoad::Run() noexcept {
  std::exception_ptr rows_error;
  try {
    if (respell_) reader_->SyncFullNames(*respell_);
    result_.from_snapshot = snapshot_.Take && ReadSnapshot();
    if (!result_.from_snapshot) {
      Decided(TSource::kAllRows);
      ReadAllRows();
    }
  } catch (const TStopped&) {
    rows_error = Stopped();
  } catch (...) {
    rows_error = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    rows_error_ = rows_error;
    rows_read_ = true;
  }
  changed_.notify_all();
  if (on_progress_) on_progress_();

  reader_->ReadThrough(nullptr);
  std::exception_ptr decay_error;
  if (decay_ && !rows_error) {
    try {
      // The owner takes the rows before the first step, or a moment passes:
      // its first reads then need not take turns with the steps.
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kFirstStepAfter, [this] { return stop_ || rows_taken_; });
        if (stop_) throw TStopped{};
      }
      // Each step's pages are given back: the table passes through once.
      reader_->LimitCache(index::TFileStore::kOnePassCacheKib);
      while (!reader_->DivideHotStep(*decay_, kDecayStepRows)) {
        reader_->ReleaseMemory();
        if (!Pause()) throw TStopped{};
      }
    } catch (const TStopped&) {
      decay_error = Stopped();
    } catch (...) {
      decay_error = std::current_exception();
    }
  }
  reader_->ReleaseMemory();
  {
    std::lock_guard lock(mutex_);
    decay_error_ = decay_error;
    finished_ = true;
  }
  if (on_progress_) on_progress_();
}

void TIndexLoad::ReadAllRows() {
  result_ = TResult();
  search::TSearchIndex& index = result_.index;
  index.BeginBulk(static_cast<std::size_t>(reader_->Count()));
  reader_->ForEachSearched([&](const index::TFileData& entry) {
    if (stop_) throw TStopped{};
    index.RowStored(entry);
    result_.newest_id = std::max(result_.newest_id, entry.FileId);
  });
  index.EndBulk();
}

bool TIndexLoad::ReadSnapshot() {
  // A decay partly written is in the rows but not in the snapshot; one not
  // yet begun divides every row the snapshot holds.
  bool divide = false;
  std::int32_t bound = 0;
  if (read_view_) {
    bool partly_written = false;
    read_view_->Reading([&](const index::TPendingHotDecay::TView& view) {
      partly_written = !view.Finished() && !view.Untouched();
      divide = !view.Finished() && view.Untouched();
      bound = view.Bound();
    });
    if (partly_written) return false;
  }
  index::TReadTransaction read(*reader_);
  const std::optional<index::TFileStore::TSearchSnapshotChanges> changes =
      reader_->SearchSnapshotChanges(kSnapshotChangesLimit);
  if (!changes || (divide && changes->mark.newest_id > bound)) return false;
  if (snapshot_.Carries && snapshot_.Carries(changes->mark.token)) Decided(TSource::kSnapshot);
  std::optional<search::TSearchIndex> restored = snapshot_.Take(changes->mark.token);
  if (!restored) return false;
  if (stop_) throw TStopped{};
  search::TSearchIndex& index = result_.index;
  index = std::move(*restored);
  if (divide) index.HotDivided(index::kHotDecayDivisor);
  result_.newest_id = changes->mark.newest_id;
  index.BeginBulk(changes->changed.size());
  for (const std::int32_t id : changes->changed) index.RowDeleted(id);
  const auto stored = [&](const index::TFileData& entry) {
    index.RowStored(entry);
    result_.newest_id = std::max(result_.newest_id, entry.FileId);
  };
  reader_->ForEachSearchedJournaled(stored);
  reader_->ForEachAfter(changes->mark.newest_id, stored);
  index.EndBulk();
  return true;
}

void TIndexLoad::Decided(TSource source) {
  {
    std::lock_guard lock(mutex_);
    source_ = source;
  }
  changed_.notify_all();
}

bool TIndexLoad::RowsReadOrClose() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return rows_read_ || source_ == TSource::kAllRows; });
  return rows_read_;
}

TIndexLoad::TResult TIndexLoad::TakeRows() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return rows_read_; });
  if (rows_error_) std::rethrow_exception(rows_error_);
  rows_taken_ = true;
  changed_.notify_all();
  return std::move(result_);
}

bool TIndexLoad::DecayFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool TIndexLoad::TakeDecay() {
  if (thread_.joinable()) thread_.join();
  if (decay_error_) std::rethrow_exception(decay_error_);
  return decay_ != nullptr && decay_->Finished();
}

}  // namespace tindrel::app
