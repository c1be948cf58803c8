// A window timer on a hidden message-only window of the creating thread:
// the countdown the core's ITimer asks for. Exceptions of the handler go to
// the sink (the exception report).
#pragma once

#include "platform/timer.h"
#include "win32/boundary.h"
#include "win32/handles.h"

#include <windows.h>

namespace tindrel::win32 {

class TWindowTimer final : public platform::ITimer {
 public:
  explicit TWindowTimer(ExceptionSink sink);
  TWindowTimer(const TWindowTimer&) = delete;
  TWindowTimer& operator=(const TWindowTimer&) = delete;
  ~TWindowTimer() override;

  void Restart(std::chrono::milliseconds interval, std::function<void()> on_elapsed) override;
  void Stop() override;
  bool Enabled() const override { return enabled_; }

 private:
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static constexpr UINT_PTR kTimerId = 1;

  ExceptionSink sink_;
  UniqueWindow window_;
  std::function<void()> on_elapsed_;
  bool enabled_ = false;
};

}  // namespace tindrel::win32
