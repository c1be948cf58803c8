// The launcher window's context menu: every command of the tray menu, so the
// program stays configurable without its tray icon; for a file or folder row
// the shell's own context menu of that item as a submenu; for a web address
// row a submenu of the installed browsers.
//
// Command numbers the menu returns: 1 ... 254 the shell's items (the number
// less one is the item's offset from the first number the shell was given),
// 255 + n the tray command n, 1000 + i the browser of index i; 0 nothing.
//
// While the menu is open the shell draws and fills its own submenu through
// messages that reach the owner window; the window hands WM_INITMENUPOPUP,
// WM_DRAWITEM, WM_MEASUREITEM and WM_MENUCHAR to HandleMenuMessage. A shell
// menu without the interfaces for those messages is still shown, with the
// items it can show without them.
#pragma once

#include "search/browsers.h"
#include "win32/handles.h"

#include <windows.h>
#include <shobjidl.h>

#include <optional>
#include <string>

namespace tindrel::win32 {

inline constexpr UINT kFirstShellCommand = 1;
inline constexpr UINT kLastShellCommand = 254;
inline constexpr UINT kTrayCommandBase = 255;
inline constexpr UINT kBrowserMenuId = 1000;

// What a number the menu returned stands for.
struct TContextCommand {
  enum class TKind { None, Shell, Tray, Browser } kind = TKind::None;
  UINT value = 0;  // the shell item's offset, the tray command, or the browser's index

  friend bool operator==(const TContextCommand&, const TContextCommand&) = default;
};
TContextCommand DecodeContextCommand(UINT number) noexcept;

// A new popup menu holding the items of `tray` (top level and one level
// down) in their order, with their states, types and texts, each numbered
// kTrayCommandBase + its own number.
UniqueMenu CopyTrayMenu(HMENU tray);

// Adds, at position 0 of `menu`, a submenu captioned `caption` holding the
// browsers of `browsers` in their order, numbered kBrowserMenuId + index.
// Nothing with fewer than two browsers.
void AddBrowserMenu(HMENU menu, const search::TBrowserList& browsers, const std::wstring& caption);

// The shell's context menu of one file or folder, as a submenu.
class TShellMenu {
 public:
  // Adds, at position 0 of `menu`, a submenu captioned `caption` that the
  // shell fills with the items of `path`. False (and nothing added) when the
  // shell knows no such item. Other shell failures throw.
  bool Add(HWND owner, HMENU menu, const std::wstring& path, const std::wstring& caption);
  bool Added() const noexcept { return static_cast<bool>(menu_); }

  // Hands a menu message to the shell's menu; true with its result when the
  // message belonged to the shell's items.
  bool HandleMenuMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

  // Runs the shell's item at `offset` from the first number it was given.
  void Invoke(HWND owner, UINT offset);

 private:
  ComPtr<IContextMenu> menu_;
  ComPtr<IContextMenu2> menu2_;
  ComPtr<IContextMenu3> menu3_;
};

}  // namespace tindrel::win32
