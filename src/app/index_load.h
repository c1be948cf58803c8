// Reading every row into a fresh search structure on a thread of its own,
// through a second connection to the index file, so that start-up does not
// wait for a million rows; and, when it is due, the daily decay of Hot on
// that same connection first.
//
// What can race, and why it cannot go wrong:
// - Without the decay the read is one statement, so it sees one consistent
//   state of the table. Writes this process makes meanwhile reach the search
//   again through the change reports its owner keeps (TIndexSync); replaying
//   a write the read already saw changes nothing.
// - With the decay, the second connection takes the write lock here, on the
//   constructing thread, before the thread starts and before any other write
//   of this process: every write of this process waits for the decay's
//   commit, and the rows read after it are decayed. Until that commit, reads
//   on the first connection see Hot as the decay will leave it
//   (PendingDecay), so a row read before the commit and written back after
//   it is not written back undivided.
// - The owner's destructor stops the thread: a read in progress is dropped,
//   a decay in progress rolls back (the next start does it again, the mark
//   not having been written).
#pragma once

#include "index/file_store.h"
#include "search/search_index.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace tindrel::app {

class TIndexLoad {
 public:
  struct TResult {
    search::TSearchIndex index;
    std::int32_t newest_id = 0;
    bool decayed = false;  // Hot was divided by 3 before the read
  };

  // Starts at once. `decay_now`: the time of a due decay, or none.
  // `finished` is called on the thread when it is done (or failed).
  TIndexLoad(std::unique_ptr<index::TFileStore> reader, std::optional<double> decay_now,
             std::function<void()> finished);
  TIndexLoad(const TIndexLoad&) = delete;
  TIndexLoad& operator=(const TIndexLoad&) = delete;
  ~TIndexLoad();

  // The decay the first connection must read through until it commits;
  // null when there is none.
  const index::TPendingHotDecay* PendingDecay() const noexcept { return pending_ ? &*pending_ : nullptr; }

  bool Finished() const noexcept { return finished_.load(); }
  // Waits for the thread. The rows read, or the thread's error again.
  TResult Take();

 private:
  void Run() noexcept;

  std::unique_ptr<index::TFileStore> reader_;
  std::optional<double> decay_now_;
  std::optional<index::TPendingHotDecay> pending_;
  std::optional<index::TTransaction> transaction_;  // the decay's, holding the write lock
  std::function<void()> on_finished_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  TResult result_;
  std::exception_ptr error_;
  std::thread thread_;  // last: starts after everything it uses exists
};

}  // namespace tindrel::app
