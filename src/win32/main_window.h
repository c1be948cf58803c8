// The launcher's main window, TFormMain: a borderless top-level window that
// owns the program's objects for the life of the process.
#pragma once

#include "win32/handles.h"

#include <windows.h>

#include <exception>
#include <functional>

namespace tindrel::win32 {

class TFormMain {
 public:
  static constexpr const wchar_t* kClassName = L"TFormMain";
  static constexpr const wchar_t* kCaption = L"Tindrel";
  static constexpr int kClientWidth = 620;
  static constexpr int kClientHeight = 480;

  // Receives every exception that reaches a message handler of the window;
  // exceptions never cross the window procedure.
  using ExceptionHandler = std::function<void(std::exception_ptr)>;

  explicit TFormMain(HINSTANCE instance, ExceptionHandler on_exception = {});
  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;
  ~TFormMain();

  HWND handle() const noexcept { return window_.get(); }

  // Shows the window centred on the screen.
  void ShowCentred();

 private:
  // Registers the window class once per process.
  static void RegisterWindowClass(HINSTANCE instance);
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT WndProc(UINT message, WPARAM wparam, LPARAM lparam);
  void Paint();

  HINSTANCE instance_;
  ExceptionHandler on_exception_;
  UniqueWindow window_;
};

// Runs the message loop until WM_QUIT and returns its exit code.
int RunMessageLoop();

}  // namespace tindrel::win32
