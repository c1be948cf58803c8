// Jobs handed from worker threads to the thread that made this object: a
// hidden message-only window is poked once per batch, and its procedure
// runs every waiting job in turn, each at the exception boundary.
#pragma once

#include "win32/boundary.h"
#include "win32/handles.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

namespace tindrel::win32 {

class TOwnerQueue {
 public:
  explicit TOwnerQueue(ExceptionSink sink);
  TOwnerQueue(const TOwnerQueue&) = delete;
  TOwnerQueue& operator=(const TOwnerQueue&) = delete;
  // Jobs still waiting are dropped.
  ~TOwnerQueue();

  // Callable from any thread.
  void Post(std::function<void()> job);

 private:
  static constexpr UINT kRunMessage = WM_APP + 20;
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void RunWaiting();

  ExceptionSink sink_;
  UniqueWindow window_;
  std::mutex mutex_;
  std::vector<std::function<void()>> jobs_;
  bool poked_ = false;
};

}  // namespace tindrel::win32
