#include "app/index_load.h"

#include <algorithm>
#include <stdexcept>

namespace tindrel::app {
namespace {

struct TStopped {};

}  // namespace

TIndexLoad::TIndexLoad(std::unique_ptr<index::TFileStore> reader, std::optional<double> decay_now,
                       std::function<void()> finished)
    : reader_(std::move(reader)), decay_now_(decay_now), on_finished_(std::move(finished)) {
  if (decay_now_) {
    // The reads of the other connection wait while this commits; the log
    // of the whole table goes back into the file after that.
    reader_->DeferCheckpoints();
    pending_.emplace(3.0);
    transaction_.emplace(*reader_);
  }
  thread_ = std::thread([this] { Run(); });
}

TIndexLoad::~TIndexLoad() {
  stop_ = true;
  reader_->Interrupt();
  if (thread_.joinable()) thread_.join();
  // An uncommitted decay rolls back here, on the owner's thread.
  transaction_.reset();
}

void TIndexLoad::Run() noexcept {
  try {
    // The decay first: it holds the write lock, which this process's own
    // writes wait for, for as short a time as it can.
    if (decay_now_) {
      reader_->DivideHot(*decay_now_);
      pending_->Commit([&] { transaction_->Commit(); });
      result_.decayed = true;
      reader_->Checkpoint();
    }
    search::TSearchIndex& index = result_.index;
    index.BeginBulk(static_cast<std::size_t>(reader_->Count()));
    reader_->ForEach([&](const index::TFileData& entry) {
      if (stop_) throw TStopped{};
      index.RowStored(entry);
      result_.newest_id = std::max(result_.newest_id, entry.FileId);
    });
    index.EndBulk();
  } catch (const TStopped&) {
    error_ = std::make_exception_ptr(std::runtime_error("the index load was stopped"));
  } catch (...) {
    error_ = std::current_exception();
  }
  finished_ = true;
  if (on_finished_) on_finished_();
}

TIndexLoad::TResult TIndexLoad::Take() {
  if (thread_.joinable()) thread_.join();
  transaction_.reset();
  if (error_) std::rethrow_exception(error_);
  return std::move(result_);
}

}  // namespace tindrel::app
