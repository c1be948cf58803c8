/*
 * Asks the system for a monitor's DPI and work area, with a fallback when a query fails, and
 * creates fonts sized for a given DPI.
 */
#include "win32/dpi.h"

#include "win32/error.h"

#include <shellscalingapi.h>

namespace tindrel::win32 {

UINT DpiOfMonitor(HMONITOR monitor) noexcept {
  UINT x = 0;
  UINT y = 0;
  if (monitor && SUCCEEDED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && y != 0) return y;
  // Fall back on the system DPI, which is the monitor DPI on one-monitor systems.
  const UINT system = ::GetDpiForSystem();
  return system ? system : kDefaultDpi;
}

RECT WorkAreaOf(HMONITOR monitor) noexcept {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // GetMonitorInfoW needs cbSize set beforehand.
  if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
  return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

HFONT CreatePointFont(const wchar_t* face, int points, UINT dpi, bool bold, bool underline) {
  LOGFONTW lf{};
  // A negative height means character height without internal leading; a positive one would mean
  // cell height. 8 points at 144 dpi give -16.
  lf.lfHeight = -::MulDiv(points, static_cast<int>(dpi), 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  ::lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  HFONT font = ::CreateFontIndirectW(&lf);
  if (!font) ThrowLastError("CreateFontIndirectW");
  // The caller owns the font and must delete it.
  return font;
}

}  // namespace tindrel::win32
