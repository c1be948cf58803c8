#include "win32/main_window.h"

#include "win32/error.h"
#include "win32/resources.h"
#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

void ShowExceptionBox(std::exception_ptr error) {
  std::wstring text = L"Unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = Widen(e.what());
  } catch (...) {
  }
  ::MessageBoxW(nullptr, text.c_str(), TFormMain::kCaption, MB_OK | MB_ICONERROR);
}

}  // namespace

void TFormMain::RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExW(instance, TFormMain::kClassName, &existing)) return;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &TFormMain::StaticWndProc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconW(instance, kMainIconResource);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // the window paints its whole client area itself
  wc.lpszClassName = TFormMain::kClassName;
  if (!::RegisterClassExW(&wc)) ThrowLastError("RegisterClassExW(TFormMain)");
}

TFormMain::TFormMain(HINSTANCE instance, ExceptionHandler on_exception)
    : instance_(instance), on_exception_(on_exception ? std::move(on_exception) : ShowExceptionBox) {
  RegisterWindowClass(instance);
  RECT frame{0, 0, kClientWidth, kClientHeight};
  const DWORD style = WS_POPUP;
  if (!::AdjustWindowRectEx(&frame, style, FALSE, 0)) ThrowLastError("AdjustWindowRectEx");
  HWND window = ::CreateWindowExW(0, kClassName, kCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                  this);
  // WM_NCCREATE has already handed the window to window_.
  if (!window) ThrowLastError("CreateWindowExW(TFormMain)");
}

TFormMain::~TFormMain() = default;

void TFormMain::ShowCentred() {
  RECT rect{};
  if (!::GetWindowRect(handle(), &rect)) ThrowLastError("GetWindowRect");
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  ::SetWindowPos(handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(handle(), SW_SHOW);
  ::SetForegroundWindow(handle());
}

LRESULT CALLBACK TFormMain::StaticWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TFormMain*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->window_.reset(window);
  }
  auto* self = reinterpret_cast<TFormMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_.release();  // the window is gone; nothing left to destroy
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  try {
    return self->WndProc(message, wparam, lparam);
  } catch (...) {
    self->on_exception_(std::current_exception());
    return 0;
  }
}

LRESULT TFormMain::WndProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything; erasing first would flicker
    case WM_PAINT:
      Paint();
      return 0;
    case WM_CLOSE:
      ::DestroyWindow(handle());
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(handle(), message, wparam, lparam);
  }
}

void TFormMain::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(handle(), &ps);
  if (!dc) return;
  ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::EndPaint(handle(), &ps);
}

int RunMessageLoop() {
  MSG msg{};
  for (;;) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) ThrowLastError("GetMessageW");
    if (got == 0) return static_cast<int>(msg.wParam);
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace tindrel::win32
