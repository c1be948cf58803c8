// A daily decay of Hot that one connection of this process commits while
// another goes on reading: until the commit, rows the reader reads show Hot
// as the decay will leave it, so that nothing read before the commit is
// written back undivided (a launch adds 1 to the Hot it read). The commit
// and each read take turns on one mutex, so a read is wholly before the
// commit (divided here) or wholly after it (divided by the table).
#pragma once

#include <functional>
#include <mutex>

namespace tindrel::index {

class TPendingHotDecay {
 public:
  explicit TPendingHotDecay(double divisor) : divisor_(divisor) {}
  TPendingHotDecay(const TPendingHotDecay&) = delete;
  TPendingHotDecay& operator=(const TPendingHotDecay&) = delete;

  // Runs `commit` (any thread) and marks the decay as done, with no read in between.
  void Commit(const std::function<void()>& commit) {
    std::lock_guard lock(mutex_);
    commit();
    committed_ = true;
  }

  // Runs `read`, giving it the divisor to apply to what it reads: the
  // decay's while it is not committed, else 1.
  template <typename Read>
  auto Reading(Read&& read) const {
    std::lock_guard lock(mutex_);
    return read(committed_ ? 1.0 : divisor_);
  }

 private:
  mutable std::mutex mutex_;
  bool committed_ = false;
  double divisor_;
};

}  // namespace tindrel::index
