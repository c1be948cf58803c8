// The daily decay of Hot while it is being written: in steps, each its own
// short transaction, so that no other writer (a launch, the add mode, a
// reindex) waits for more than one step. The store's note (Meta) says how far
// the decay has come: the rows with ids up to `bound` (the newest when it
// began) are to be divided once; those up to `done` are divided already, and
// `kept` are rows this process rewrote meanwhile with Hot as the decay
// leaves it, which the steps leave alone.
//
// One connection of this process writes the steps while others go on
// reading: every row they read shows Hot as the whole decay will leave it.
// A step's commit and each read take turns on one mutex, so a read is wholly
// before a step (that row divided here) or wholly after it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tindrel::index {

inline constexpr double kHotDecayDivisor = 3.0;

// How far one day's decay has come (the store's note of it).
struct THotDecayNote {
  std::int64_t day = 0;      // the day it belongs to, as DateOf counts it
  std::int32_t bound = 0;    // the newest id when it began
  std::int32_t done = 0;     // ids up to this are divided
  std::vector<std::int32_t> kept;  // rewritten meanwhile, not to be divided

  bool Undivided(std::int32_t file_id) const {
    return file_id > done && file_id <= bound && std::find(kept.begin(), kept.end(), file_id) == kept.end();
  }
};

class TPendingHotDecay {
 public:
  explicit TPendingHotDecay(THotDecayNote note) : note_(std::move(note)) {}
  TPendingHotDecay(const TPendingHotDecay&) = delete;
  TPendingHotDecay& operator=(const TPendingHotDecay&) = delete;

  // What a reader sees while it holds the turn.
  class TView {
   public:
    // What a row's stored Hot is to be divided by to read as the decay leaves it.
    double DivisorOf(std::int32_t file_id) const {
      return !finished_ && note_.Undivided(file_id) ? kHotDecayDivisor : 1.0;
    }
    // Whether no row is divided yet nor kept: every row up to the bound reads divided.
    bool Untouched() const { return !finished_ && note_.done == 0 && note_.kept.empty(); }
    bool Finished() const { return finished_; }
    std::int32_t Bound() const { return note_.bound; }

   private:
    friend class TPendingHotDecay;
    TView(const THotDecayNote& note, bool finished) : note_(note), finished_(finished) {}
    const THotDecayNote& note_;
    bool finished_;
  };

  std::int64_t Day() const { return note_.day; }
  // How far it has come now.
  THotDecayNote Note() const {
    std::lock_guard lock(mutex_);
    return note_;
  }

  // Runs `read`, giving it the view of the moment.
  template <typename Read>
  auto Reading(Read&& read) const {
    std::lock_guard lock(mutex_);
    return read(TView(note_, finished_));
  }

  // Runs `commit` (a step's) and takes on how far the decay has come, with no read in between.
  void Advance(std::int32_t done, bool finished, const std::function<void()>& commit) {
    std::lock_guard lock(mutex_);
    commit();
    note_.done = done;
    finished_ = finished;
  }

  // A row this process rewrote with Hot as the decay leaves it (committed).
  void Keep(std::int32_t file_id) {
    std::lock_guard lock(mutex_);
    if (note_.Undivided(file_id)) note_.kept.push_back(file_id);
  }

  bool Finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
  }

 private:
  mutable std::mutex mutex_;
  THotDecayNote note_;
  bool finished_ = false;
};

}  // namespace tindrel::index
