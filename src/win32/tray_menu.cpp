/*
 * Builds the tray menu from one table and afterwards reaches its items by position. The
 * constructor walks kItems, creates the submenus on the way and records in places_ the menu and
 * position of every command; the setters and getters go through PlaceOf to find them again. The
 * recorded positions hold only while nobody inserts or deletes items in the finished menu.
 * Captions start as the item names and get their real text from LoadString.
 */
#include "win32/tray_menu.h"

#include "win32/error.h"
#include "win32/wide.h"

#include <stdexcept>
#include <vector>

namespace tindrel::win32 {
namespace {

// One row of the table. A parent's row must come before those of its children, because the
// constructor looks up the parent's submenu while it adds the child.
struct TItem {
  TMenuCommand command;
  std::string_view name;
  TMenuCommand parent;  // a submenu item's parent, or 0 at the top
  bool separator_after;
};

// Commands start at 1, so 0 is free to mean the top level.
constexpr TMenuCommand kTop = static_cast<TMenuCommand>(0);

// Display order; mi1 follows miLanguage, mi2 follows miExit.
constexpr TItem kItems[] = {
    {miConfig, "miConfig", kTop, false},
    {miAutoStart, "miAutoStart", kTop, false},
    {miSendTo, "miSendTo", kTop, false},
    {miShowTrayIcon, "miShowTrayIcon", kTop, false},
    {miCheckForUpdate, "miCheckForUpdate", kTop, false},
    {miSearchEngine, "miSearchEngine", kTop, false},
    {miSearchEngineGoogle, "miSearchEngineGoogle", miSearchEngine, false},
    {miSearchEngineGoogleChina, "miSearchEngineGoogleChina", miSearchEngine, false},
    {miSearchEngineBaidu, "miSearchEngineBaidu", miSearchEngine, false},
    {miLanguage, "miLanguage", kTop, true},
    {miLanguageEnglish, "miLanguageEnglish", miLanguage, false},
    {miLanguageSimplifiedChinese, "miLanguageSimplifiedChinese", miLanguage, false},
    {miAutoIndex, "miAutoIndex", kTop, false},
    {miAutoIndexWindowsAddressBook, "miAutoIndexWindowsAddressBook", miAutoIndex, false},
    {miAutoIndexOutlookContacts, "miAutoIndexOutlookContacts", miAutoIndex, false},
    {miAutoIndexAllPrograms, "miAutoIndexAllPrograms", miAutoIndex, false},
    {miAutoIndexDesktop, "miAutoIndexDesktop", miAutoIndex, false},
    {miAutoIndexAdministrativeTools, "miAutoIndexAdministrativeTools", miAutoIndex, false},
    {miAutoIndexFavorites, "miAutoIndexFavorites", miAutoIndex, false},
    {miArrangeIndex, "miArrangeIndex", kTop, false},
    {miArrangeIndexReindexFiles, "miArrangeIndexReindexFiles", miArrangeIndex, false},
    {miArrangeIndexSyncWindowsAddressBook, "miArrangeIndexSyncWindowsAddressBook", miArrangeIndex, false},
    {miArrangeIndexSyncOutlookContacts, "miArrangeIndexSyncOutlookContacts", miArrangeIndex, false},
    {miArrangeIndexClearManuallyAddedFiles, "miArrangeIndexClearManuallyAddedFiles", miArrangeIndex, false},
    {miArrangeIndexClearDosCommands, "miArrangeIndexClearDosCommands", miArrangeIndex, false},
    {miArrangeIndexClearURLs, "miArrangeIndexClearURLs", miArrangeIndex, false},
    {miArrangeIndexClearEmailAddresses, "miArrangeIndexClearEmailAddresses", miArrangeIndex, false},
    {miArrangeIndexClearKeywords, "miArrangeIndexClearKeywords", miArrangeIndex, false},
    {miExit, "miExit", kTop, true},
    {miOnlineHelp, "miOnlineHelp", kTop, false},
    {miAboutTindrel, "miAboutTindrel", kTop, false},
};

// Must name every command used as a parent in kItems; otherwise the children would find no menu to
// go into.
bool IsSubmenu(TMenuCommand command) {
  return command == miSearchEngine || command == miLanguage || command == miAutoIndex || command == miArrangeIndex;
}

HMENU NewPopup() {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) ThrowLastError("CreatePopupMenu");
  return menu;
}

}  // namespace

// Linear search of the table. The view points at a string literal and so stays valid; an unknown
// command gives an empty view.
std::string_view MenuItemName(TMenuCommand command) {
  for (const TItem& item : kItems) {
    if (item.command == command) return item.name;
  }
  return {};
}

TTrayMenu::TTrayMenu() : menu_(NewPopup()) {
  // Indexed by command number, hence one place more than the last command. These are plain
  // handles: each submenu belongs to the menu it was inserted in.
  HMENU submenus[kLastMenuCommand + 1]{};
  for (const TItem& item : kItems) {
    HMENU parent = item.parent == kTop ? menu_.get() : submenus[item.parent];
    // The current count is the position of the next item, and separators count too. At the top
    // miLanguage gets 6, its separator takes 7 and miAutoIndex gets 8.
    const UINT position = static_cast<UINT>(::GetMenuItemCount(parent));
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
    info.fType = MFT_STRING;
    info.wID = item.command;
    std::wstring placeholder = Widen(item.name);  // replaced by LoadString
    info.dwTypeData = placeholder.data();
    // Owns the new submenu until the insertion succeeds, so that a throw before that destroys it.
    // Afterwards the parent destroys it, and keeping ownership here would destroy it twice.
    UniqueMenu submenu;
    if (IsSubmenu(item.command)) {
      submenu.reset(NewPopup());
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = submenu.get();
    }
    if (!::InsertMenuItemW(parent, position, TRUE, &info)) ThrowLastError("InsertMenuItemW");
    if (submenu) submenus[item.command] = submenu.release();  // now part of its parent
    // Filled for submenu items as well, so they can be renamed, checked and disabled like the
    // others.
    places_[item.command] = Place{parent, position};
    if (item.separator_after) {
      if (!::AppendMenuW(parent, MF_SEPARATOR, 0, nullptr)) ThrowLastError("AppendMenuW(separator)");
    }
  }
}

TTrayMenu::Place TTrayMenu::PlaceOf(TMenuCommand command) const {
  // The enum can hold any number cast to it, so the range is checked before indexing. Place 0 of
  // the array is unused and 0 throws, as does anything above miAboutTindrel (31).
  if (command < kFirstMenuCommand || command > kLastMenuCommand) throw std::out_of_range("menu command");
  return places_[command];
}

void TTrayMenu::LoadString(const std::function<std::string(std::string_view key)>& get_string) {
  for (const TItem& item : kItems) {
    // The key for miConfig is "miConfigCaption". Without a function every caption becomes empty.
    std::wstring caption = get_string ? Widen(get_string(std::string(item.name) + "Caption")) : std::wstring();
    const Place place = PlaceOf(item.command);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // Only the text is replaced; command number, check mark, enabled state and submenu stay as
    // they are.
    info.fMask = MIIM_STRING;
    info.dwTypeData = caption.data();
    if (!::SetMenuItemInfoW(place.menu, place.position, TRUE, &info)) ThrowLastError("SetMenuItemInfoW");
  }
}

void TTrayMenu::SetChecked(TMenuCommand command, bool checked) {
  const Place place = PlaceOf(command);
  // The call returns the previous state, so 0 is a success (it was unchecked); only -1 means that
  // there is no such item.
  if (::CheckMenuItem(place.menu, place.position, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED)) ==
      static_cast<DWORD>(-1)) {
    ThrowLastError("CheckMenuItem");
  }
}

void TTrayMenu::SetEnabled(TMenuCommand command, bool enabled) {
  const Place place = PlaceOf(command);
  if (::EnableMenuItem(place.menu, place.position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED)) == -1) {
    ThrowLastError("EnableMenuItem");
  }
}

UINT TTrayMenu::MenuState(Place place) {
  // For an item with a submenu the low byte holds the flags and the next byte the number of items
  // in the submenu, so callers must mask the result and not compare it whole.
  const UINT state = ::GetMenuState(place.menu, place.position, MF_BYPOSITION);
  if (state == static_cast<UINT>(-1)) ThrowLastError("GetMenuState");
  return state;
}

bool TTrayMenu::Checked(TMenuCommand command) const {
  const Place place = PlaceOf(command);
  return (MenuState(place) & MF_CHECKED) != 0;
}

bool TTrayMenu::Enabled(TMenuCommand command) const {
  const Place place = PlaceOf(command);
  return (MenuState(place) & (MF_GRAYED | MF_DISABLED)) == 0;
}

std::wstring TTrayMenu::Caption(TMenuCommand command) const {
  const Place place = PlaceOf(command);
  // Holds 255 characters and the terminator; a longer caption comes back cut.
  wchar_t text[256]{};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = static_cast<UINT>(std::size(text));
  if (!::GetMenuItemInfoW(place.menu, place.position, TRUE, &info)) ThrowLastError("GetMenuItemInfoW");
  return text;
}

// Returns only after the menu has closed. The choice is not a return value here: it reaches the
// owner's window procedure as a message.
void TTrayMenu::Popup(HWND owner, POINT at) const {
  // The owner must be the foreground window, or the menu stays open after a
  // click elsewhere; the posted message lets it close properly.
  ::SetForegroundWindow(owner);
  ::TrackPopupMenuEx(menu_.get(), TPM_RIGHTBUTTON, at.x, at.y, owner, nullptr);
  ::PostMessageW(owner, WM_NULL, 0, 0);
}

}  // namespace tindrel::win32
