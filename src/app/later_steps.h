// Start-up steps that the window's first answer does not need, run one at a
// time on the owner's thread, each when its queue has nothing else waiting:
// a window timer fires only then, so a hot key pressed meanwhile, the
// painting of the shown window and the messages sent to it come first, and
// wait at most for one step.
#pragma once

#include "platform/timer.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace tindrel::app {

class TLaterSteps {
 public:
  // Returns false when it failed (and was reported); the steps after it then do not run.
  using TStep = std::function<bool()>;

  // Nothing runs before the timer first fires. `finished` is called once,
  // with whether every step ran and succeeded, after the last step or the
  // first that failed. `timer` must outlive this object.
  TLaterSteps(platform::ITimer& timer, std::vector<TStep> steps, std::function<void(bool completed)> finished);
  TLaterSteps(const TLaterSteps&) = delete;
  TLaterSteps& operator=(const TLaterSteps&) = delete;
  ~TLaterSteps();

  bool Finished() const noexcept { return finished_; }

 private:
  void RunNext();

  platform::ITimer& timer_;
  std::vector<TStep> steps_;
  std::size_t next_ = 0;
  bool finished_ = false;
  std::function<void(bool)> on_finished_;
};

}  // namespace tindrel::app
