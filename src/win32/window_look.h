// How the launcher window looks at a given DPI: where its controls and
// panels lie, its fonts and brushes, the kind icons and the program icon,
// the background picture, and the painting of the window's own surface (the
// picture, the two panels, the edit icon). The window asks it for all of
// these and applies it again when its DPI changes.
#pragma once

#include "index/file_data.h"
#include "search/classify.h"
#include "win32/handles.h"
#include "win32/resource_images.h"

#include <windows.h>

#include <array>

namespace tindrel::win32 {

using search::TEditIcon;

class TWindowLook {
 public:
  static constexpr int kClientWidth = 620;
  static constexpr int kClientHeight = 480;

  explicit TWindowLook(HINSTANCE instance);
  TWindowLook(const TWindowLook&) = delete;
  TWindowLook& operator=(const TWindowLook&) = delete;

  // Loads fonts, icons and the background for `dpi`.
  void Apply(UINT dpi);

  UINT Dpi() const noexcept { return dpi_; }
  HFONT Font() const noexcept { return font_.get(); }
  HFONT BoldFont() const noexcept { return bold_font_.get(); }
  // The size rows and the edit line draw their icons at, in pixels.
  int IconSize() const noexcept { return icon_size_; }
  HICON TrayIcon() const noexcept { return tray_icon_.get(); }
  const TPremultipliedBitmap& Background() const noexcept { return background_; }

  // Where the controls go, in the window's client coordinates at this DPI.
  RECT EditRect() const noexcept;
  RECT InfoLabelRect() const noexcept;
  RECT ListRect() const noexcept;
  RECT EditIconRect() const noexcept;
  // The top panel (edit icon and edit line) and the information panel.
  RECT TopPanelRect() const noexcept;
  RECT InfoPanelRect() const noexcept;

  HICON KindIcon(TEditIcon kind) const noexcept;
  // The shared row icon of an entry's kind; null for files and folders.
  HICON RowIconFor(const index::TFileData& entry) const noexcept;

  // The window's own surface: the picture, the panels and the edit icon.
  void Paint(HDC dc, HICON edit_icon) const;
  // WM_CTLCOLOR* for a child: sets its background colour in `dc` and gives
  // the brush; the information label is on the information panel's colour,
  // everything else on white.
  HBRUSH ControlColour(HDC dc, bool info_label) const;

 private:
  HINSTANCE instance_;
  UINT dpi_ = 0;
  UniqueFont font_;
  UniqueFont bold_font_;
  UniqueBrush info_brush_;
  UniqueBrush white_brush_;
  int icon_size_ = 16;
  std::array<UniqueIcon, 8> kind_icons_;  // in kKindIconResources order
  UniqueIcon main_icon_;                  // the ftInner row icon
  UniqueIcon tray_icon_;
  TPremultipliedBitmap background_;
};

}  // namespace tindrel::win32
