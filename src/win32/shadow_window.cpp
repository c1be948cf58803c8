/*
 * Creates a layered popup window and fills it from a premultiplied bitmap. The constructor makes
 * it hidden and one pixel in size; Update gives it its picture, size and position, and MoveTo
 * later shifts it without touching the pixels. Show and Hide change only its visibility, so Update
 * should come before the first Show.
 */
#include "win32/shadow_window.h"

#include "win32/error.h"

namespace tindrel::win32 {
namespace {

LRESULT CALLBACK ShadowWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Clicks fall through to whatever lies below, so a click on the shadow is
  // a click outside the launcher.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  // The window that was active keeps the activation.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void RegisterShadowClass(HINSTANCE instance) {
  // A class name can be registered only once per instance, so a second shadow window reuses the
  // first one's class.
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExW(instance, TShadowWindow::kClassName, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &ShadowWndProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = TShadowWindow::kClassName;
  if (!::RegisterClassExW(&wc)) ThrowLastError("RegisterClassExW(TindrelShadow)");
}

}  // namespace

TShadowWindow::TShadowWindow(HINSTANCE instance) {
  RegisterShadowClass(instance);
  window_.reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName,
                                  L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr));
  if (!window_) ThrowLastError("CreateWindowExW(TindrelShadow)");
}

void TShadowWindow::Update(const TPremultipliedBitmap& picture, POINT screen_position) {
  UniqueMemoryDc source(::CreateCompatibleDC(nullptr));
  if (!source) ThrowLastError("CreateCompatibleDC");
  // Declared after the DC, so it ends before the DC is deleted.
  SelectObjectScope select(source.get(), picture.bitmap.get());
  SIZE size{picture.width, picture.height};
  POINT origin{0, 0};
  // A constant alpha of 255 leaves the picture's own alpha unchanged; AC_SRC_ALPHA requires
  // colours already multiplied by it.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (!::UpdateLayeredWindow(handle(), nullptr, &screen_position, &size, source.get(), &origin, 0, &blend,
                             ULW_ALPHA)) {
    ThrowLastError("UpdateLayeredWindow");
  }
}

void TShadowWindow::MoveTo(POINT screen_position) {
  if (!::SetWindowPos(handle(), nullptr, screen_position.x, screen_position.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(TindrelShadow)");
  }
}

void TShadowWindow::Show() { ::ShowWindow(handle(), SW_SHOWNOACTIVATE); }

void TShadowWindow::Hide() { ::ShowWindow(handle(), SW_HIDE); }

}  // namespace tindrel::win32
