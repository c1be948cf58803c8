// Writing the write-ahead log back into the database off the committing
// thread.
//
// SQLite's own automatic checkpoint runs inside the call that commits, right
// after the commit: a large write then waits, on top of its own work, for the
// log to be copied into the database and the database to reach the disk. Here
// the writer's connection carries a WAL hook instead. SQLite calls it in the
// committing thread once the commit is done, with the number of frames in
// the log. Past the wake limit the hook only wakes the checkpointer thread,
// which owns a second connection to the file (opened at its first round) and
// runs a PASSIVE checkpoint there: it copies what no reader still needs and
// waits for nobody. The commit is durable before the hook runs; a checkpoint
// only moves committed pages from the log into the file, and SQLite keeps the
// pair whole across a crash at any point. So a round that is interrupted or
// never runs loses nothing: the next one, or the next writer, does it.
//
// The log starts again from its beginning only once all of it was copied
// back; while commits keep coming before the rounds finish, it grows. Past
// the hard limit, when the checkpointer is behind (the log held enough for a
// round already before this commit, or the last round left part of it), the
// committing call waits for the round in progress and then checkpoints on
// its own connection, as SQLite's automatic checkpoint would: the log stays
// within the hard limit and the last commit or two.
//
// Threads: the hook and the explicit calls run on the writer's thread, the
// rounds on the checkpointer's; they share only what mutex_ guards. The
// destructor interrupts a round in progress (the log waits for the next
// writer) and joins the thread, so a short-lived process exits at once.
#pragma once

#include "index/sqlite.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace tindrel::index {

// Frames in the log after a commit.
struct TCheckpointLimits {
  int wake_frames = 1000;       // a round is asked for (SQLite's own threshold)
  int hard_frames = 16 * 1000;  // a checkpointer behind is waited for
};

class TWalCheckpointer {
 public:
  // One checkpoint: SQLite's result, the frames in the log and how many of
  // them are in the database now (-1 when unknown).
  struct TRound {
    int result = SQLITE_OK;
    int log = -1;
    int checkpointed = -1;
    bool Complete() const noexcept { return result == SQLITE_OK && log >= 0 && checkpointed == log; }
  };
  // Hears every round on the thread that ran it, before the round counts as
  // done. Must not throw.
  using TRoundObserver = std::function<void(const TRound&)>;

  // Takes over the checkpoints of `writer`, a connection to `file` in WAL
  // mode, until destroyed; `writer` must outlive it.
  TWalCheckpointer(sql::Connection& writer, std::filesystem::path file, TCheckpointLimits limits = {},
                   TRoundObserver observer = {});
  TWalCheckpointer(const TWalCheckpointer&) = delete;
  TWalCheckpointer& operator=(const TWalCheckpointer&) = delete;
  ~TWalCheckpointer();

  // No checkpoint follows a commit from now on, not even past the hard
  // limit: for one large write followed by CheckpointNow.
  void Defer() noexcept;
  // Checkpoints the whole log on the writer's connection, after the round in
  // progress. Another process's checkpoint in progress is no error (the log
  // stays for a later one); any other failure throws StoreError.
  void CheckpointNow();
  // Returns once no round is asked for or running.
  void WaitForRounds();

 private:
  static int OnCommit(void* self, sqlite3* db, const char* name, int frames) noexcept;
  void Committed(int frames) noexcept;
  TRound WriterRound() noexcept;
  void Run() noexcept;
  // Notes how a round ended; the caller holds no lock.
  void Finish(const TRound& round) noexcept;

  sqlite3* const writer_;
  const std::filesystem::path file_;
  const TCheckpointLimits limits_;
  const TRoundObserver observer_;

  std::mutex mutex_;
  std::condition_variable wake_;  // a round asked for, or stopping
  std::condition_variable idle_;  // a round ended
  bool deferred_ = false;
  bool requested_ = false;
  bool running_ = false;
  bool caught_up_ = true;  // the last round copied the whole log back
  int last_frames_ = 0;    // in the log after the writer's last commit
  bool stopping_ = false;
  sqlite3* background_ = nullptr;  // the thread's connection while open, for interrupting it
  std::thread thread_;             // started at the first round
};

}  // namespace tindrel::index
