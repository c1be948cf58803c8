// Reading every row into a fresh search structure on a thread of its own,
// through a second connection to the index file, so that start-up does not
// wait for a million rows (nor for their names to be spelled anew, when the
// readings changed); then, when it is due, the daily decay of Hot in steps
// on that same connection, from when the owner has taken the rows.
//
// When the search's snapshot (search_snapshot.h) matches the table's mark,
// the structure is taken from it instead, and only the rows changed or added
// since are read, in one read transaction with the mark: a fraction of the
// time of reading every row. A decay due but not yet begun divides the
// snapshot's Hot as it will divide the table's.
//
// What can race, and why it cannot go wrong:
// - The read is one statement, so it sees one consistent state of the table.
//   Writes this process makes meanwhile reach the search again through the
//   change reports its owner keeps (TIndexSync); replaying a write the read
//   already saw changes nothing.
// - Until the decay is complete, the owner's connection reads through it and
//   sees Hot as the whole decay will leave it, and a row the owner writes
//   back is kept from the steps still to come (pending_hot_decay.h). The read
//   here sees the decay as it stood when it began, through a view of its own
//   (no step runs before it ends), so it never holds up the owner's reads. Each step holds the write lock
//   for a fraction of a second and then pauses, so no other writer waits long.
// - The owner's destructor stops the thread: a read in progress is dropped,
//   a step in progress rolls back; the store's note of the steps done lets
//   the next start go on from there.
#pragma once

#include "index/file_store.h"
#include "index/pending_hot_decay.h"
#include "search/search_index.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tindrel::app {

class TIndexLoad {
 public:
  struct TResult {
    search::TSearchIndex index;
    std::int32_t newest_id = 0;
    bool from_snapshot = false;
  };
  // Rows rewritten or removed since the snapshot, beyond which reading
  // every row is the better way.
  static constexpr std::size_t kSnapshotChangesLimit = 100'000;

  // Where the search's snapshot comes from.
  struct TSnapshotSource {
    // Whether the snapshot at hand carries this token, as far as is known
    // before it is read whole.
    std::function<bool(std::uint64_t token)> Carries;
    // Its search, when it is whole and carries this token.
    std::function<std::optional<search::TSearchIndex>(std::uint64_t token)> Take;
  };

  // Starts at once. `decay`: the day's decay, to be written once the rows are
  // read, or null. `progress` is called on the thread when the rows are read
  // (or the read failed) and again when the decay is complete (or failed, or
  // there is none). `snapshot`: where the search's snapshot comes from;
  // empty for none. `respell`: the readings' version the stored names must
  // be spelled by, when they were spelled by another: they are spelled anew
  // here first (in one transaction), and every row is read after. Until
  // then the table answers as it stands.
  TIndexLoad(std::unique_ptr<index::TFileStore> reader, std::unique_ptr<index::TPendingHotDecay> decay,
             std::function<void()> progress, TSnapshotSource snapshot = {},
             std::optional<std::string> respell = std::nullopt);
  TIndexLoad(const TIndexLoad&) = delete;
  TIndexLoad& operator=(const TIndexLoad&) = delete;
  ~TIndexLoad();

  // The decay the owner's connection must read through until it is
  // complete; null when there is none.
  index::TPendingHotDecay* PendingDecay() const noexcept { return decay_.get(); }

  // The rows read (waits for them), or the read's error again.
  TResult TakeRows();
  // Whether the rows are read, or are about to be: then it waits for them.
  // They are about to be when they come from a snapshot that carries the
  // table's mark (a fraction of a second), not when every row is read
  // (seconds at a million rows). Waits only for that to be known.
  bool RowsReadOrClose();
  // Whether the thread has ended: the decay is complete, failed, or there is none.
  bool DecayFinished() const;
  // Once DecayFinished: whether a decay was completed; its error again.
  bool TakeDecay();

 private:
  void Run() noexcept;
  // The rows from the snapshot and the changes since; false when the
  // snapshot does not match the table.
  bool ReadSnapshot();
  // Where the rows come from, once known.
  enum class TSource { kDeciding, kSnapshot, kAllRows };
  void Decided(TSource source);
  void ReadAllRows();
  // Waits out the pause between two steps; false once stopped.
  bool Pause();

  std::unique_ptr<index::TFileStore> reader_;
  std::unique_ptr<index::TPendingHotDecay> decay_;
  std::optional<index::TPendingHotDecay> read_view_;  // the decay as the read sees it
  std::function<void()> on_progress_;
  TSnapshotSource snapshot_;
  std::optional<std::string> respell_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};
  bool rows_read_ = false;
  bool rows_taken_ = false;
  TSource source_;
  bool finished_ = false;
  TResult result_;
  std::exception_ptr rows_error_;
  std::exception_ptr decay_error_;
  std::thread thread_;  // last: starts after everything it uses exists
};

}  // namespace tindrel::app
