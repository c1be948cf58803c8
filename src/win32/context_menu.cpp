/*
 * Builds the parts of one popup menu and turns the number it returns back into a shell, tray or
 * browser command. CopyTrayMenu makes the base menu; AddBrowserMenu and TShellMenu::Add each
 * insert a submenu at its top, so the one added last stands first. The sources share one number
 * space, which DecodeContextCommand splits again. TShellMenu keeps the shell's menu object from
 * Add on, because HandleMenuMessage needs it while the menu is open and Invoke needs it after a
 * choice.
 */
#include "win32/context_menu.h"

#include "win32/error.h"
#include "win32/wide.h"

#include <shlobj.h>

namespace tindrel::win32 {
namespace {

// An item ID list from the shell's allocator.
struct TItemList {
  TItemList() = default;
  TItemList(const TItemList&) = delete;
  TItemList& operator=(const TItemList&) = delete;
  ~TItemList() { ::CoTaskMemFree(list); }
  PIDLIST_ABSOLUTE list = nullptr;
};

UniqueMenu NewPopup() {
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) ThrowLastError("CreatePopupMenu");
  return menu;
}

// Inserts a submenu item at position 0 of `menu`; the item owns `submenu` then.
void InsertSubmenu(HMENU menu, UniqueMenu submenu, const std::wstring& caption) {
  std::wstring text = caption;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_SUBMENU;
  info.dwTypeData = text.data();
  info.hSubMenu = submenu.get();
  if (!::InsertMenuItemW(menu, 0, TRUE, &info)) ThrowLastError("InsertMenuItemW(submenu)");
  // Released only once the insertion has worked: before that a throw must destroy the submenu
  // here, afterwards destroying it here would pull it out from under `menu`.
  submenu.release();
}

// Copies the items of `from` into `to`, each numbered base + its number; the
// items of submenus `depth` levels down as well.
void CopyItems(HMENU from, HMENU to, int depth) {
  const int count = ::GetMenuItemCount(from);
  if (count < 0) ThrowLastError("GetMenuItemCount");
  for (int position = 0; position < count; ++position) {
    wchar_t text[256]{};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_DATA | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = static_cast<UINT>(std::size(text));
    if (!::GetMenuItemInfoW(from, static_cast<UINT>(position), TRUE, &info)) ThrowLastError("GetMenuItemInfoW");
    UniqueMenu submenu;
    // A submenu met at depth 0 is not followed; its item is still inserted, but with a null
    // submenu, as a plain item.
    if (info.hSubMenu && depth > 0) {
      submenu = NewPopup();
      CopyItems(info.hSubMenu, submenu.get(), depth - 1);
    }
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU;
    if (!(info.fType & MFT_SEPARATOR)) info.fMask |= MIIM_STRING;
    info.dwTypeData = text;
    // Number 0 stays 0, as it stands for no command; tray number 7 becomes 255 + 7 = 262.
    info.wID = info.wID == 0 ? 0 : kTrayCommandBase + info.wID;
    info.hSubMenu = submenu.get();
    if (!::InsertMenuItemW(to, static_cast<UINT>(position), TRUE, &info)) ThrowLastError("InsertMenuItemW");
    submenu.release();  // now part of `to`
  }
}

}  // namespace

// Tests the ranges from the highest base down, so a lower bound is enough for each: 1002 is
// browser 2, 262 is tray command 7, 254 is shell offset 253, and 0 falls through to None.
TContextCommand DecodeContextCommand(UINT number) noexcept {
  using TKind = TContextCommand::TKind;
  if (number >= kBrowserMenuId) return {TKind::Browser, number - kBrowserMenuId};
  if (number >= kTrayCommandBase) return {TKind::Tray, number - kTrayCommandBase};
  if (number >= kFirstShellCommand) return {TKind::Shell, number - kFirstShellCommand};
  return {};
}

UniqueMenu CopyTrayMenu(HMENU tray) {
  UniqueMenu menu = NewPopup();
  CopyItems(tray, menu.get(), 1);
  return menu;
}

void AddBrowserMenu(HMENU menu, const search::TBrowserList& browsers, const std::wstring& caption) {
  const auto& rows = browsers.Rows();
  if (rows.size() < 2) return;
  UniqueMenu submenu = NewPopup();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!::AppendMenuW(submenu.get(), MF_STRING, kBrowserMenuId + i, Widen(rows[i].first).c_str())) {
      ThrowLastError("AppendMenuW(browser)");
    }
  }
  InsertSubmenu(menu, std::move(submenu), caption);
}

bool TShellMenu::Add(HWND owner, HMENU menu, const std::wstring& path, const std::wstring& caption) {
  TItemList item;
  if (FAILED(::SHParseDisplayName(path.c_str(), nullptr, &item.list, 0, nullptr)) || !item.list) return false;
  ComPtr<IShellFolder> parent;
  // `child` will point into the list `item` owns, so `item` must outlive the GetUIObjectOf call.
  PCUITEMID_CHILD child = nullptr;
  CheckHResult(::SHBindToParent(item.list, IID_IShellFolder, parent.put_void(), &child), "SHBindToParent");
  ComPtr<IContextMenu> context;
  CheckHResult(parent->GetUIObjectOf(owner, 1, &child, IID_IContextMenu, nullptr, context.put_void()),
               "IShellFolder::GetUIObjectOf(IContextMenu)");
  UniqueMenu submenu = NewPopup();
  // On success this HRESULT carries a number in its low word, so a nonzero value alone is no
  // error.
  CheckHResult(context->QueryContextMenu(submenu.get(), 0, kFirstShellCommand, kLastShellCommand, CMF_EXPLORE),
               "IContextMenu::QueryContextMenu");
  InsertSubmenu(menu, std::move(submenu), caption);
  // Set after the insertion, so a throw in the steps above does not make Added() true.
  menu_ = context;
  // Without these the shell's owner-drawn items stay blank; the menu still works.
  menu2_ = context.As<IContextMenu2>();
  menu3_ = context.As<IContextMenu3>();
  return true;
}

bool TShellMenu::HandleMenuMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
    // Only menu items; the window's own owner-drawn list is not the shell's.
    const UINT type = message == WM_DRAWITEM ? reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->CtlType
                                             : reinterpret_cast<const MEASUREITEMSTRUCT*>(lparam)->CtlType;
    if (type != ODT_MENU) return false;
  }
  if (menu3_) {
    LRESULT answer = 0;
    if (SUCCEEDED(menu3_->HandleMenuMsg2(message, wparam, lparam, &answer))) {
      // WM_MENUCHAR needs the shell's own answer; the other messages get the fixed value that
      // means handled.
      result = message == WM_MENUCHAR ? answer : (message == WM_INITMENUPOPUP ? 0 : TRUE);
      return true;
    }
  }
  // HandleMenuMsg has no result parameter, so WM_MENUCHAR is left to IContextMenu3.
  if (menu2_ && message != WM_MENUCHAR && SUCCEEDED(menu2_->HandleMenuMsg(message, wparam, lparam))) {
    result = message == WM_INITMENUPOPUP ? 0 : TRUE;
    return true;
  }
  return false;
}

void TShellMenu::Invoke(HWND owner, UINT offset) {
  if (!menu_) return;
  CMINVOKECOMMANDINFO info{};
  info.cbSize = sizeof info;
  info.hwnd = owner;
  // A verb pointer whose high word is zero is read as an item offset, not as a name; item number 1
  // has offset 0.
  info.lpVerb = MAKEINTRESOURCEA(offset);
  info.nShow = SW_SHOWNORMAL;
  CheckHResult(menu_->InvokeCommand(&info), "IContextMenu::InvokeCommand");
}

}  // namespace tindrel::win32
