#include "index/wal_checkpointer.h"

#include <exception>
#include <optional>
#include <utility>

namespace tindrel::index {
namespace {

TWalCheckpointer::TRound PassiveCheckpoint(sqlite3* db) noexcept {
  TWalCheckpointer::TRound round;
  round.result = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &round.log, &round.checkpointed);
  return round;
}

// Opens the checkpointer's connection with the log already open: a
// connection opens it at its first read, and that read, were it the
// checkpoint's, would clear an interrupt sent at shut-down before the copying
// began.
void OpenBackground(std::optional<sql::Connection>& connection, const std::filesystem::path& file) noexcept {
  try {
    connection.emplace(file, sql::OpenMode::kExisting);
    connection->Execute("SELECT 1 FROM sqlite_master LIMIT 1");
  } catch (const std::exception&) {
    // The round fails; the next commit past the limit asks again.
    connection.reset();
  }
}

}  // namespace

TWalCheckpointer::TWalCheckpointer(sql::Connection& writer, std::filesystem::path file, TCheckpointLimits limits,
                                   TRoundObserver observer)
    : writer_(writer.get()), file_(std::move(file)), limits_(limits), observer_(std::move(observer)) {
  // Replaces SQLite's automatic checkpoint, which is a WAL hook too.
  sqlite3_wal_hook(writer_, &TWalCheckpointer::OnCommit, this);
}

TWalCheckpointer::~TWalCheckpointer() {
  sqlite3_wal_hook(writer_, nullptr, nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (background_ != nullptr) sqlite3_interrupt(background_);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TWalCheckpointer::Defer() noexcept {
  std::lock_guard lock(mutex_);
  deferred_ = true;
}

void TWalCheckpointer::CheckpointNow() {
  {
    std::unique_lock lock(mutex_);
    requested_ = false;  // this one covers the whole log
    idle_.wait(lock, [this] { return !running_; });
  }
  const TRound round = WriterRound();
  // Busy: another process is checkpointing; what it leaves, a later one copies.
  if (round.result != SQLITE_OK && round.result != SQLITE_BUSY) {
    sql::ThrowError(writer_, round.result, "checkpointing the log of the index");
  }
}

void TWalCheckpointer::WaitForRounds() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !requested_ && !running_; });
}

int TWalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int frames) noexcept {
  static_cast<TWalCheckpointer*>(self)->Committed(frames);
  // The commit stands whatever the checkpoint did.
  return SQLITE_OK;
}

void TWalCheckpointer::Committed(int frames) noexcept {
  try {
    std::unique_lock lock(mutex_);
    const int before = std::exchange(last_frames_, frames);
    if (deferred_ || frames < limits_.wake_frames) return;
    // Behind: a round is owed or fell short, or the log held enough for one
    // before this commit too. A log past the hard limit by this commit's
    // frames alone is no lag: the round it asks for is the first.
    const bool behind = requested_ || running_ || !caught_up_ || before >= limits_.wake_frames;
    if (frames < limits_.hard_frames || !behind) {
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      requested_ = true;
      wake_.notify_one();
      return;
    }
    requested_ = false;
    idle_.wait(lock, [this] { return !running_; });
  } catch (const std::exception&) {
    // No thread (or no lock) to be had: checkpointing here, as SQLite would.
  }
  WriterRound();
}

TWalCheckpointer::TRound TWalCheckpointer::WriterRound() noexcept {
  const TRound round = PassiveCheckpoint(writer_);
  Finish(round);
  return round;
}

void TWalCheckpointer::Finish(const TRound& round) noexcept {
  if (observer_) observer_(round);
  std::lock_guard lock(mutex_);
  caught_up_ = round.Complete();
}

void TWalCheckpointer::Run() noexcept {
  std::optional<sql::Connection> connection;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || requested_; });
    if (stopping_) break;
    requested_ = false;
    running_ = true;
    lock.unlock();
    if (!connection) OpenBackground(connection, file_);
    lock.lock();
    // Published before the check, so that a stop from now on interrupts the copying.
    background_ = connection ? connection->get() : nullptr;
    const bool stop = stopping_;
    lock.unlock();
    TRound round{SQLITE_CANTOPEN, -1, -1};
    if (!stop && connection) round = PassiveCheckpoint(connection->get());
    if (!stop) Finish(round);
    lock.lock();
    running_ = false;
    idle_.notify_all();
  }
  background_ = nullptr;
  lock.unlock();
  // The connection closes here; the writer's stays open, so this close
  // leaves the log for the writer.
}

}  // namespace tindrel::index
