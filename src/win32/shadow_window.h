// The launcher's soft edge: a layered, click-through window behind the main
// window that shows the background picture with per-pixel alpha, so the
// rounded corners and the shadow blend over the desktop. The main window on
// top of it is clipped to the picture's opaque part (a window region) and
// carries the controls; together they show the picture exactly, with no
// black or stale corners and no child controls on a layered surface.
#pragma once

#include "win32/handles.h"
#include "win32/resource_images.h"

#include <windows.h>

namespace tindrel::win32 {

class TShadowWindow {
 public:
  static constexpr const wchar_t* kClassName = L"TindrelShadow";

  explicit TShadowWindow(HINSTANCE instance);
  TShadowWindow(const TShadowWindow&) = delete;
  TShadowWindow& operator=(const TShadowWindow&) = delete;

  HWND handle() const noexcept { return window_.get(); }

  // Puts the picture at the screen position of the main window's top-left
  // corner (the picture covers the main window's client area exactly).
  void Update(const TPremultipliedBitmap& picture, POINT screen_position);
  void MoveTo(POINT screen_position);
  void Show();
  void Hide();

 private:
  UniqueWindow window_;
};

}  // namespace tindrel::win32
