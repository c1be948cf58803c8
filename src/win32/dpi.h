// Pixel sizes of the launcher's layout are given at 96 dpi; these helpers
// scale them to the dots per inch of the monitor a window is on. The program
// declares per-monitor DPI awareness in its manifest, so the system does no
// bitmap stretching of its own and every size here must be scaled.
#pragma once

#include <windows.h>

namespace tindrel::win32 {

inline constexpr UINT kDefaultDpi = 96;

// `pixels` at 96 dpi, at `dpi`, rounded to the nearest pixel.
inline int Scale(int pixels, UINT dpi) noexcept { return ::MulDiv(pixels, static_cast<int>(dpi), kDefaultDpi); }

inline RECT ScaleRect(int left, int top, int width, int height, UINT dpi) noexcept {
  const int l = Scale(left, dpi);
  const int t = Scale(top, dpi);
  return RECT{l, t, l + Scale(width, dpi), t + Scale(height, dpi)};
}

// The DPI of a window (its monitor's); 96 when the system cannot tell.
inline UINT DpiOfWindow(HWND window) noexcept {
  const UINT dpi = window ? ::GetDpiForWindow(window) : 0;
  return dpi ? dpi : kDefaultDpi;
}

// The effective DPI of a monitor.
UINT DpiOfMonitor(HMONITOR monitor) noexcept;

// A font of the given point size at `dpi` (Tahoma 8 pt is 11 pixels high at 96 dpi).
HFONT CreatePointFont(const wchar_t* face, int points, UINT dpi, bool bold = false, bool underline = false);

}  // namespace tindrel::win32
