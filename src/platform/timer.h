// A countdown on the owner's thread (the user-interface thread).
#pragma once

#include <chrono>
#include <functional>

namespace tindrel::platform {

class ITimer {
 public:
  virtual ~ITimer() = default;
  // Starts the countdown afresh (one that runs is dropped); when it ends,
  // `on_elapsed` runs on the owner's thread. It keeps firing every interval
  // until Stop, as a window timer does.
  virtual void Restart(std::chrono::milliseconds interval, std::function<void()> on_elapsed) = 0;
  virtual void Stop() = 0;
  virtual bool Enabled() const = 0;
};

}  // namespace tindrel::platform
