/*
 * Holds the launcher window's drawing resources and computes its layout for one DPI. The
 * constructor makes the brushes, which do not depend on DPI; Apply then loads fonts, icons and
 * background, and has to run before the rectangles or Paint are used. Rectangles are scaled afresh
 * from the 96 dpi constants on each call, so they follow the last Apply. Handles given out stay
 * owned by this object.
 */
#include "win32/window_look.h"

#include "win32/dpi.h"
#include "win32/error.h"
#include "win32/resources.h"

namespace tindrel::win32 {
namespace {

constexpr COLORREF kInfoColour = RGB(255, 255, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Layout at 96 dpi (client coordinates of the window). Children of the two
// panels are clipped to their panel, as the panels clip them.
constexpr RECT kTopPanel{11, 11, 11 + 598, 11 + 19};
constexpr RECT kEditIcon{12, 12, 12 + 16, 12 + 16};
// The panels and the list stack without gaps: 11 to 30, 30 to 76 and 76 to 466. Their right edge,
// 11 + 598 = 609, leaves the same 11 pixels of the 620 wide client area as on the left.
constexpr RECT kInfoPanel{11, 30, 11 + 598, 30 + 46};
constexpr RECT kEdit{34, 14, 11 + 598, 11 + 19};
constexpr RECT kInfoLabel{34, 35, 11 + 598, 30 + 46};
constexpr RECT kList{11, 76, 11 + 598, 76 + 390};

}  // namespace

TWindowLook::TWindowLook(HINSTANCE instance) : instance_(instance) {
  white_brush_.reset(::CreateSolidBrush(kWhite));
  info_brush_.reset(::CreateSolidBrush(kInfoColour));
  if (!white_brush_ || !info_brush_) ThrowLastError("CreateSolidBrush");
}

// Replaces the resources of the previous DPI. Fonts and icons fetched before the call are freed by
// it, so the window must fetch them again and hand them to its controls.
void TWindowLook::Apply(UINT dpi) {
  dpi_ = dpi;
  font_.reset(CreatePointFont(L"Tahoma", 8, dpi));
  bold_font_.reset(CreatePointFont(L"Tahoma", 8, dpi, true));

  icon_size_ = Scale(16, dpi);
  for (size_t i = 0; i < kind_icons_.size(); ++i) {
    kind_icons_[i] = LoadIconResource(instance_, kKindIconResources[i], icon_size_);
  }
  main_icon_ = LoadGroupIcon(instance_, kMainIconResource, icon_size_);
  const int tray_size = ::GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  // The tray uses the system's small icon size for this DPI; a metric of 0 means the query failed,
  // and the row icon size serves instead.
  tray_icon_ = LoadGroupIcon(instance_, kMainIconResource, tray_size > 0 ? tray_size : icon_size_);
  background_ = LoadPngResource(instance_, kBackgroundResource, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi));
}

RECT TWindowLook::EditRect() const noexcept { return ScaleEdges(kEdit, dpi_); }
RECT TWindowLook::InfoLabelRect() const noexcept { return ScaleEdges(kInfoLabel, dpi_); }
RECT TWindowLook::ListRect() const noexcept { return ScaleEdges(kList, dpi_); }
RECT TWindowLook::EditIconRect() const noexcept { return ScaleEdges(kEditIcon, dpi_); }
RECT TWindowLook::TopPanelRect() const noexcept { return ScaleEdges(kTopPanel, dpi_); }
RECT TWindowLook::InfoPanelRect() const noexcept { return ScaleEdges(kInfoPanel, dpi_); }

// Slots 6 and 7, Contact and Outlook, have no TEditIcon value; RowIconFor reads them directly.
HICON TWindowLook::KindIcon(TEditIcon kind) const noexcept {
  // kKindIconResources: Dir, Url, Email, Command, Google, Arrow, Contact, Outlook.
  switch (kind) {
    case TEditIcon::Dir: return kind_icons_[0].get();
    case TEditIcon::Url: return kind_icons_[1].get();
    case TEditIcon::Email: return kind_icons_[2].get();
    case TEditIcon::Command: return kind_icons_[3].get();
    case TEditIcon::Google: return kind_icons_[4].get();
    case TEditIcon::Arrow: return kind_icons_[5].get();
  }
  return nullptr;
}

HICON TWindowLook::RowIconFor(const index::TFileData& entry) const noexcept {
  switch (entry.FileType) {
    case index::ftInner: return main_icon_.get();
    case index::ftUrl: return KindIcon(TEditIcon::Url);
    case index::ftEmail: return KindIcon(TEditIcon::Email);
    case index::ftCommand: return KindIcon(TEditIcon::Command);
    case index::ftGoogle: return KindIcon(TEditIcon::Google);
    case index::ftContact: return kind_icons_[6].get();
    case index::ftOutlook: return kind_icons_[7].get();
    case index::ftAuto:
    case index::ftManual: return nullptr;  // the shell icon comes later
  }
  return nullptr;
}

// Draws from back to front: the picture covers the whole surface, the panels cover parts of it,
// and the icon lies on the top panel.
void TWindowLook::Paint(HDC dc, HICON edit_icon) const {
  {
    // Without a memory DC the picture is left out and the panels are still drawn. The selection is
    // declared after the DC, so it ends before the DC is deleted.
    UniqueMemoryDc picture(::CreateCompatibleDC(dc));
    if (picture) {
      SelectObjectScope select(picture.get(), background_.bitmap.get());
      // The window is clipped to the picture's opaque part, so a plain copy
      // gives exactly the picture drawn with its alpha.
      ::BitBlt(dc, 0, 0, background_.width, background_.height, picture.get(), 0, 0, SRCCOPY);
    }
  }
  const RECT top = TopPanelRect();
  ::FillRect(dc, &top, white_brush_.get());
  const RECT info = InfoPanelRect();
  ::FillRect(dc, &info, info_brush_.get());
  if (edit_icon) {
    const RECT icon = EditIconRect();
    ::DrawIconEx(dc, icon.left, icon.top, edit_icon, icon_size_, icon_size_, 0, nullptr, DI_NORMAL);
  }
}

HBRUSH TWindowLook::ControlColour(HDC dc, bool info_label) const {
  ::SetBkColor(dc, info_label ? kInfoColour : kWhite);
  return info_label ? info_brush_.get() : white_brush_.get();
}

}  // namespace tindrel::win32
