// The edge between Win32 callbacks and C++ exceptions: no exception may
// unwind through a window procedure, dialog procedure, subclass procedure
// or timer callback. Each of them runs its body through CallbackBoundary,
// which hands whatever escapes to the application's exception handler (the
// exception report) and returns a neutral result to the system.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <utility>

namespace tindrel::win32 {

using ExceptionSink = std::function<void(std::exception_ptr)>;

// The last resort when the handler is missing or fails itself: a plain
// message box with the exception's text.
void ShowExceptionMessage(std::exception_ptr error) noexcept;

template <typename Body, typename Result = std::invoke_result_t<Body>>
Result CallbackBoundary(const ExceptionSink& sink, Body&& body, Result fallback) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    try {
      if (sink) {
        sink(error);
      } else {
        ShowExceptionMessage(error);
      }
    } catch (...) {
      ShowExceptionMessage(std::current_exception());
    }
    return fallback;
  }
}

}  // namespace tindrel::win32
