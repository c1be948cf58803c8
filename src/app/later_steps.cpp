#include "app/later_steps.h"

#include <chrono>

namespace tindrel::app {

TLaterSteps::TLaterSteps(platform::ITimer& timer, std::vector<TStep> steps, std::function<void(bool)> finished)
    : timer_(timer), steps_(std::move(steps)), on_finished_(std::move(finished)) {
  // The shortest countdown: the timer's own turn after everything else waiting.
  timer_.Restart(std::chrono::milliseconds(0), [this] { RunNext(); });
}

TLaterSteps::~TLaterSteps() { timer_.Stop(); }

void TLaterSteps::RunNext() {
  if (finished_) return;
  const bool succeeded = next_ < steps_.size() && steps_[next_++]();
  if (succeeded && next_ < steps_.size()) return;
  timer_.Stop();
  finished_ = true;
  // Last: the callback may run a modal dialog, during which nothing here runs again.
  if (on_finished_) on_finished_(succeeded || steps_.empty());
}

}  // namespace tindrel::app
