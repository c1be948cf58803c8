/*
 * Runs a handler each time a Windows timer elapses, repeating until Stop or another Restart.
 * WM_TIMER reaches the hidden window through the creating thread's message loop, so that thread
 * must pump messages.
 */
#include "win32/window_timer.h"

#include "win32/error.h"
#include "win32/message_window.h"

namespace tindrel::win32 {

TWindowTimer::TWindowTimer(ExceptionSink sink)
    : sink_(std::move(sink)), window_(CreateMessageWindow(L"TindrelWindowTimer", WndProc, this)) {}

// Stops the timer while the window still exists; members are destroyed only after this body.
TWindowTimer::~TWindowTimer() { Stop(); }

void TWindowTimer::Restart(std::chrono::milliseconds interval, std::function<void()> on_elapsed) {
  ::KillTimer(window_.get(), kTimerId);  // none may run; nothing to check
  // Cleared before the new timer is set, so a failing SetTimer leaves the object stopped.
  enabled_ = false;
  on_elapsed_ = std::move(on_elapsed);
  if (!::SetTimer(window_.get(), kTimerId, static_cast<UINT>(interval.count()), nullptr)) {
    ThrowLastError("SetTimer");
  }
  enabled_ = true;
}

void TWindowTimer::Stop() {
  if (!enabled_) return;
  ::KillTimer(window_.get(), kTimerId);
  enabled_ = false;
}

LRESULT CALLBACK TWindowTimer::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kTimerId) {
    // Killing a timer does not remove a WM_TIMER already queued; the flag drops one that arrives
    // after Stop.
    if (auto* timer = MessageWindowOwner<TWindowTimer>(window); timer != nullptr && timer->enabled_) {
      // The handler may restart or stop the timer, replacing on_elapsed_.
      const std::function<void()> run = timer->on_elapsed_;
      CallbackBoundary(timer->sink_, [&] { run(); return 0; }, 0);
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tindrel::win32
