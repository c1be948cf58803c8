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

// A rectangle given at 96 dpi with each edge scaled on its own, so that
// rectangles sharing an edge at 96 dpi still share it.
inline RECT ScaleEdges(const RECT& r, UINT dpi) noexcept {
  return RECT{Scale(r.left, dpi), Scale(r.top, dpi), Scale(r.right, dpi), Scale(r.bottom, dpi)};
}

// The DPI of a window (its monitor's); 96 when the system cannot tell.
inline UINT DpiOfWindow(HWND window) noexcept {
  const UINT dpi = window ? ::GetDpiForWindow(window) : 0;
  return dpi ? dpi : kDefaultDpi;
}

// The effective DPI of a monitor.
UINT DpiOfMonitor(HMONITOR monitor) noexcept;

// The work area (the screen less the taskbar) of a monitor; the primary
// screen's size when the system cannot tell.
RECT WorkAreaOf(HMONITOR monitor) noexcept;

// The top-left corner that centres a `width` x `height` box in `area`,
// truncating toward zero, as the box may be larger than a small screen.
inline POINT CentredIn(const RECT& area, int width, int height) noexcept {
  return POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
}

// A font of the given point size at `dpi` (Tahoma 8 pt is 11 pixels high at 96 dpi).
HFONT CreatePointFont(const wchar_t* face, int points, UINT dpi, bool bold = false, bool underline = false);

}  // namespace tindrel::win32
