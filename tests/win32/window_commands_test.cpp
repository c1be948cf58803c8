// The tray commands, the configuration dialog's decisions as the window
// carries them out, and the window's context menu: its numbering, what each
// number does, the browser choice, and where no menu opens.
#include "win32/main_window.h"

#include "win32/context_menu.h"
#include "window_fakes.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tindrel::win32 {
namespace {

using testing::Entry;
using ::tindrel::testing::PumpMessagesFor;

// A real TFormMain is built on recording fakes, driven with window messages, and judged by what
// the fakes wrote down and what the settings then hold. Make connects the form to the fixture: the
// dialog callback hands back answer_ and the menu callback hands back choice_, so a test sets
// these before it sends the message. Messages are sent, not posted, so the results can be read as
// soon as the call returns. Exceptions the form reports are gathered and fail the test when the
// fixture is destroyed.
HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

// Records what the index is asked to do; a reindex commits when told.
class FakeIndex : public IIndexCommands {
 public:
  // The callback is only kept here, so a test can look at the settings between the request for a
  // reindex and its commit.
  void UpdateFilter(std::function<void()> committed) override {
    calls.push_back("UpdateFilter");
    pending = std::move(committed);
  }
  // The folder number is recorded as decimal text, in one list with the other calls, so their
  // order can be compared too.
  void UpdateShortcutsInSpecialFolder(int csidl) override { calls.push_back(std::to_string(csidl)); }
  void StartWatch() override { calls.push_back("StartWatch"); }
  void StopWatch() override { calls.push_back("StopWatch"); }
  void Commit() {
    // The exchange empties pending before the callback runs: a second Commit does nothing, and a
    // reindex started from inside the callback is not lost.
    if (pending) std::exchange(pending, {})();
  }
  std::vector<std::string> calls;
  std::function<void()> pending;
};

// Records what the contact syncs are asked to do.
class FakeContacts : public IContactCommands {
 public:
  void SyncWab() override { calls.push_back("SyncWab"); }
  void StartWatchWab() override { calls.push_back("StartWatchWab"); }
  void StopWatchWab() override { calls.push_back("StopWatchWab"); }
  void SyncOutlook() override { calls.push_back("SyncOutlook"); }
  void StartWatchOutlook() override { calls.push_back("StartWatchOutlook"); }
  void StopWatchOutlook() override { calls.push_back("StopWatchOutlook"); }
  // Both syncs write to one list, so a test also sees which came first and that the other one was
  // left alone.
  std::vector<std::string> calls;
};

// The items of a menu: "number caption", submenus as "> caption" followed
// by their items indented.
void ListItems(HMENU menu, std::vector<std::wstring>& items, const std::wstring& indent = L"") {
  // Positions are used instead of ids because separators and submenus have no id of their own to
  // go by.
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[128]{};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_FTYPE;
    info.dwTypeData = text;
    // On input cch is the buffer's size and on return the text's length, so it is set afresh for
    // each item. Captions longer than 127 characters are cut.
    info.cch = 128;
    ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    if (info.fType & MFT_SEPARATOR) {
      items.push_back(indent + L"-");
    } else if (info.hSubMenu) {
      items.push_back(indent + L"> " + text);
      // Each level adds two spaces, so a nested item never equals a top-level one with the same
      // number and caption.
      ListItems(info.hSubMenu, items, indent + L"  ");
    } else {
      items.push_back(indent + std::to_wstring(info.wID) + L" " + text);
    }
  }
}

class WindowCommandsTest : public ::testing::Test {
 protected:
  WindowCommandsTest() {
    // The entries fill the list in this order, so row 1, counted from 0, is the web address that
    // the browser tests click.
    parts_.search.entries = {Entry(1, "notes.txt", index::ftAuto, 5), Entry(2, "www.example.com", index::ftUrl, 4),
                             Entry(3, "Calculator", index::ftInner, 3)};
    parts_.store.entries = parts_.search.entries;
  }

  // Passing false leaves that service null, which is how the form learns that the file index or
  // the contacts are absent. The callbacks keep a pointer to the fixture, so the form must not
  // outlive it.
  std::unique_ptr<TFormMain> Make(bool with_index = true, bool with_contacts = true) {
    TFormMainServices services = parts_.Services();
    services.GetString = [this](std::string_view key) {
      // Captions come back as their own keys, so expected menu texts need no translation; language
      // 2052 adds "zh " in front.
      return std::string(parts_.settings.language_id == 2052 ? "zh " : "") + std::string(key);
    };
    services.ReportException = [this](std::exception_ptr error) {
      reported_.push_back(testing::WhatOf(error));
      return false;
    };
    services.index = with_index ? &index_ : nullptr;
    services.contacts = with_contacts ? &contacts_ : nullptr;
    // The values offered to the dialog are kept in shown_, and the answer is whatever the test
    // prepared; an empty answer is Cancel.
    services.RunConfigDialog = [this](const settings::TConfigInput& values) {
      shown_ = values;
      return answer_;
    };
    services.OpenAddress = [this](const std::wstring& address) { opened_.push_back(address); };
    // No menu is put on screen. The items are listed during the call, while the form's menu handle
    // is still valid.
    services.TrackContextMenu = [this](HMENU menu, POINT) {
      menu_items_.clear();
      ListItems(menu, menu_items_);
      return choice_;
    };
    auto form = std::make_unique<TFormMain>(ThisModule(), std::move(services));
    form->Commands().LoadString();
    form->Commands().ApplySettingMarks();
    form->edChange();
    return form;
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  ~WindowCommandsTest() override { EXPECT_TRUE(reported_.empty()) << reported_.front(); }

  void Command(TFormMain& form, TMenuCommand command) { ::SendMessageW(form.handle(), WM_COMMAND, command, 0); }
  // A right click at a point of the window's client area.
  void RightClick(TFormMain& form, POINT point) {
    ::SendMessageW(form.handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
    // WM_CONTEXTMENU carries screen coordinates, whereas the button message before it carries
    // client ones.
    POINT screen = point;
    ::ClientToScreen(form.handle(), &screen);
    ::SendMessageW(form.handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.handle()),
                   MAKELPARAM(screen.x, screen.y));
  }
  // The list box gives the row's rectangle in its own coordinates. It is mapped to the form as two
  // points, and the middle is returned: a top of 20 and a bottom of 40 give 30.
  POINT RowPoint(TFormMain& form, int row) {
    RECT rect{};
    ::SendMessageW(form.ListHandle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    ::MapWindowPoints(form.ListHandle(), form.handle(), reinterpret_cast<POINT*>(&rect), 2);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  testing::FakeParts parts_;
  FakeIndex index_;
  FakeContacts contacts_;
  // Stays empty until the dialog is run, which lets a test tell a cancelled dialog from one that
  // was not opened.
  std::optional<settings::TConfigInput> shown_;
  std::optional<settings::TConfigInput> answer_;
  std::vector<std::wstring> opened_;
  std::vector<std::wstring> menu_items_;
  // 0 is what a menu closed without a choice returns, so by default a right click runs no command.
  UINT choice_ = 0;
  std::vector<std::string> reported_;
};

// -- Config --

TEST_F(WindowCommandsTest, AFirstConfirmedDialogReindexesAndIsCachedOnlyOnceTheIndexIsCommitted) {
  auto form = Make();
  // An uncached index is what makes this dialog count as the first. The answer repeats the current
  // values, so the calls below come from the confirmation and not from an edit.
  parts_.settings.cached = false;
  answer_ = parts_.settings.ConfigInput();
  Command(*form, miConfig);
  ASSERT_TRUE(shown_);
  EXPECT_EQ(index_.calls, std::vector<std::string>{"UpdateFilter"});
  EXPECT_EQ(contacts_.calls, (std::vector<std::string>{"SyncWab", "SyncOutlook"})) << "whatever the switches say";
  EXPECT_FALSE(parts_.settings.cached);
  // Counted after the dialog has done its own saving, so the one extra save belongs to the commit.
  const int saves = parts_.settings.saves;
  index_.Commit();
  EXPECT_TRUE(parts_.settings.cached);
  EXPECT_EQ(parts_.settings.saves, saves + 1);
}

TEST_F(WindowCommandsTest, CancelChangesNothingNotEvenCached) {
  auto form = Make();
  parts_.settings.cached = false;
  // The dialog is still shown, but its empty answer must cause no reindex and no save.
  answer_.reset();
  Command(*form, miConfig);
  EXPECT_TRUE(shown_);
  EXPECT_TRUE(index_.calls.empty());
  EXPECT_FALSE(parts_.settings.cached);
  EXPECT_EQ(parts_.settings.saves, 0);
}

TEST_F(WindowCommandsTest, LaterTurningOnTwoFoldersIndexesTheirPairsAndAHotKeyChangeRegistersAgain) {
  auto form = Make();
  parts_.settings.cached = true;
  // Starting from the current values leaves just three differences, so folders that were not
  // edited are not indexed. As the index is already cached, no full reindex is expected either.
  settings::TConfigInput edited = parts_.settings.ConfigInput();
  edited.AutoIndexDesktop = true;
  edited.AutoIndexFavorites = true;
  edited.HotKey = settings::scCtrl | settings::scAlt | 'J';
  answer_ = edited;
  Command(*form, miConfig);
  // Each switch covers a pair of special folders, the one common to all users before the user's
  // own: 25 and 16 for the desktop, 31 and 6 for the favorites.
  EXPECT_EQ(index_.calls, (std::vector<std::string>{"25", "16", "31", "6"}));
  EXPECT_TRUE(contacts_.calls.empty()) << "no contact switch was turned on";
  EXPECT_TRUE(form->Commands().Menu().Checked(miAutoIndexDesktop)) << "the marks follow the dialog";
  EXPECT_EQ(parts_.settings.hot_key, settings::scCtrl | settings::scAlt | 'J');
  EXPECT_TRUE(parts_.settings.cached);
}

// With no index there is no commit to set cached, so the next confirmed dialog counts as a first
// one again. The configuration command still works, while the items that need the index are
// disabled.
TEST_F(WindowCommandsTest, WithoutAFileIndexAFirstDialogLeavesCachedFalse) {
  auto form = Make(false);
  parts_.settings.cached = false;
  answer_ = parts_.settings.ConfigInput();
  Command(*form, miConfig);
  EXPECT_FALSE(parts_.settings.cached) << "no first index could be built";
  EXPECT_FALSE(form->Commands().Menu().Enabled(miArrangeIndexReindexFiles));
  EXPECT_FALSE(form->Commands().Menu().Enabled(miAutoIndexDesktop));
}

// -- The other commands --

TEST_F(WindowCommandsTest, FolderSwitchesIndexTheirPairWhenTurnedOnAndReindexRunsTheFullReindex) {
  // The same command is sent twice: turning the switch on indexes 47 and 48, and turning it off
  // indexes nothing. The two saves belong to the two toggles; the reindex adds none.
  auto form = Make();
  Command(*form, miAutoIndexAdministrativeTools);
  EXPECT_TRUE(parts_.settings.Flag(TSettingFlag::AutoIndexAdministrativeTools));
  Command(*form, miAutoIndexAdministrativeTools);
  EXPECT_FALSE(parts_.settings.Flag(TSettingFlag::AutoIndexAdministrativeTools));
  Command(*form, miArrangeIndexReindexFiles);
  EXPECT_EQ(index_.calls, (std::vector<std::string>{"47", "48", "UpdateFilter"}));
  EXPECT_EQ(parts_.settings.saves, 2);
}

TEST_F(WindowCommandsTest, LaterTurningOnAContactSwitchInTheDialogSyncsThatOneOnly) {
  auto form = Make();
  parts_.settings.cached = true;
  // The flag is cleared before the values are copied, so the edit is a real change from off to on
  // whatever the default.
  parts_.settings.SetFlag(TSettingFlag::AutoIndexOutlookContacts, false);
  settings::TConfigInput edited = parts_.settings.ConfigInput();
  edited.AutoIndexOutlookContacts = true;
  answer_ = edited;
  Command(*form, miConfig);
  // The dialog only syncs; unlike the tray switch, it asks for no watch here.
  EXPECT_EQ(contacts_.calls, std::vector<std::string>{"SyncOutlook"});
  EXPECT_TRUE(form->Commands().Menu().Checked(miAutoIndexOutlookContacts));
}

TEST_F(WindowCommandsTest, ContactSwitchesSyncAndWatchWhenOnAndStopWatchingWhenOff) {
  auto form = Make();
  parts_.settings.SetFlag(TSettingFlag::AutoIndexWindowsAddressBook, true);
  parts_.settings.SetFlag(TSettingFlag::AutoIndexOutlookContacts, false);
  // The flags were changed after Make had set the marks, so the marks have to be brought in line
  // before the first toggle.
  form->Commands().ApplySettingMarks();
  // The order of the rows matters, as each toggle starts from the state the previous one left: the
  // address book goes from on to off to on, Outlook from off to on to off.
  const struct {
    TMenuCommand command;
    std::vector<std::string> calls;
  } cases[] = {
      {miAutoIndexWindowsAddressBook, {"StopWatchWab"}},
      {miAutoIndexWindowsAddressBook, {"SyncWab", "StartWatchWab"}},
      {miAutoIndexOutlookContacts, {"SyncOutlook", "StartWatchOutlook"}},
      {miAutoIndexOutlookContacts, {"StopWatchOutlook"}},
      {miArrangeIndexSyncWindowsAddressBook, {"SyncWab"}},
      {miArrangeIndexSyncOutlookContacts, {"SyncOutlook"}},
  };
  int saves = parts_.settings.saves;
  for (const auto& c : cases) {
    // Cleared for each row, so the comparison covers this command's calls alone.
    contacts_.calls.clear();
    Command(*form, c.command);
    EXPECT_EQ(contacts_.calls, c.calls) << MenuItemName(c.command);
    // A switch changes a setting and saves it once; a plain sync command saves nothing.
    const bool toggles = c.command == miAutoIndexWindowsAddressBook || c.command == miAutoIndexOutlookContacts;
    EXPECT_EQ(parts_.settings.saves, saves + (toggles ? 1 : 0)) << MenuItemName(c.command);
    saves = parts_.settings.saves;
  }
  EXPECT_TRUE(form->Commands().Menu().Checked(miAutoIndexWindowsAddressBook));
  EXPECT_FALSE(form->Commands().Menu().Checked(miAutoIndexOutlookContacts));
}

TEST_F(WindowCommandsTest, ContactCommandsNeedTheContactsAndEveryOtherCommandIsThere) {
  // Both forms live side by side on the same fakes and settings, so the missing contacts are the
  // only difference between them.
  auto with_contacts = Make();
  auto without = Make(true, false);
  for (TMenuCommand contact : {miAutoIndexWindowsAddressBook, miAutoIndexOutlookContacts,
                               miArrangeIndexSyncWindowsAddressBook, miArrangeIndexSyncOutlookContacts}) {
    EXPECT_TRUE(with_contacts->Commands().Menu().Enabled(contact)) << MenuItemName(contact);
    EXPECT_FALSE(without->Commands().Menu().Enabled(contact)) << MenuItemName(contact);
  }
  for (TMenuCommand ready : {miConfig, miShowTrayIcon, miCheckForUpdate, miAutoIndexAllPrograms,
                             miArrangeIndexReindexFiles, miArrangeIndexClearKeywords, miExit, miOnlineHelp}) {
    EXPECT_TRUE(without->Commands().Menu().Enabled(ready)) << MenuItemName(ready);
  }
}

TEST_F(WindowCommandsTest, OnlineHelpWithoutAHelpHostOpensTheCarriedGuideAndWithOneTheHostsPage) {
  auto form = Make();
  Command(*form, miOnlineHelp);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(opened_[0].ends_with(L"Tindrel User Guide.html")) << opened_[0];
  // Opening the address as a file shows that the guide is really there, not just that its name is
  // right.
  UniqueFile page(::CreateFileW(opened_[0].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(page);
  char head[512]{};
  DWORD read = 0;
  // At most 511 bytes are read into the zeroed buffer, so the text stays terminated. The doctype
  // must therefore stand near the start of the page.
  ASSERT_TRUE(::ReadFile(page.get(), head, sizeof head - 1, &read, nullptr));
  EXPECT_NE(std::string(head).find("<!DOCTYPE html>"), std::string::npos);

  // The host is changed while the form is running and must be used by the very next command.
  parts_.settings.help_host = "help.example.com";
  Command(*form, miOnlineHelp);
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], L"http://help.example.com/Tindrel/UserGuide.html");
}

// -- The context menu --

TEST_F(WindowCommandsTest, TheMenuCopiesTheTrayItemsNumbered255OnAndATrayNumberRunsItsCommand) {
  auto form = Make();
  form->ShowSelf();
  RECT list{};
  ::GetClientRect(form->ListHandle(), &list);
  ::MapWindowPoints(form->ListHandle(), form->handle(), reinterpret_cast<POINT*>(&list), 2);
  // The expected list shows this item as 264, which is the base 255 plus its command number 9.
  choice_ = kTrayCommandBase + miSearchEngineBaidu;
  // Five pixels above the list's lower edge lies below the three rows, so the click hits the list
  // but no entry.
  RightClick(*form, POINT{(list.left + list.right) / 2, list.bottom - 5});
  EXPECT_EQ(form->List().Selected(), -1);
  ASSERT_FALSE(menu_items_.empty());
  EXPECT_EQ(menu_items_.front(), L"256 miConfigCaption");
  EXPECT_NE(std::find(menu_items_.begin(), menu_items_.end(), L"  264 miSearchEngineBaiduCaption"), menu_items_.end());
  EXPECT_EQ(menu_items_.back(), L"286 miAboutTindrelCaption");
  // Just the top-level separators are counted, since those in submenus are indented and do not
  // equal "-".
  EXPECT_EQ(std::count(menu_items_.begin(), menu_items_.end(), L"-"), 2);
  EXPECT_EQ(parts_.settings.search_engine, "Baidu") << "the tray command ran";
}

TEST_F(WindowCommandsTest, AWebAddressRowOffersTheBrowsersAndTheChoiceIsLaunched) {
  parts_.launcher.browsers.Add("Firefox", "firefox.exe");
  parts_.launcher.browsers.Add("Opera", "opera.exe");
  auto form = Make();
  form->ShowSelf();
  // 1001 is the second browser, so the launcher must receive index 1 along with the address of the
  // clicked row.
  choice_ = kBrowserMenuId + 1;
  RightClick(*form, RowPoint(*form, 1));
  ASSERT_GE(menu_items_.size(), 3u);
  EXPECT_EQ(menu_items_[0], L"> miBrowserMenuCaption");
  EXPECT_EQ(menu_items_[1], L"  1000 Firefox");
  EXPECT_EQ(menu_items_[2], L"  1001 Opera");
  EXPECT_EQ(parts_.launcher.in_browser, (std::vector<std::pair<std::string, std::size_t>>{{"www.example.com", 1}}));
  EXPECT_FALSE(::IsWindowVisible(form->handle())) << "a visit hides the window";
}

// With nothing to choose between, the tray items come first, even though the row is a web address.
TEST_F(WindowCommandsTest, OneBrowserOnlyGivesNoBrowserMenu) {
  parts_.launcher.browsers.Add("Firefox", "firefox.exe");
  auto form = Make();
  form->ShowSelf();
  RightClick(*form, RowPoint(*form, 1));
  ASSERT_FALSE(menu_items_.empty());
  EXPECT_EQ(menu_items_.front(), L"256 miConfigCaption");
}

TEST_F(WindowCommandsTest, NoMenuOverTheEditLineOrTheTopPanel) {
  auto form = Make();
  form->ShowSelf();
  // Tracking a menu clears this list first, so the marker survives only if no menu was tracked at
  // all; an empty menu would also wipe it.
  menu_items_ = {L"untouched"};
  RightClick(*form, POINT{14, 14});  // the edit icon, on the top panel
  RECT edit{};
  ::GetWindowRect(form->EditHandle(), &edit);
  ::MapWindowPoints(nullptr, form->handle(), reinterpret_cast<POINT*>(&edit), 2);
  // The edit line's rectangle was mapped from the screen to the form, and the point is 20 pixels
  // in from its left edge at mid-height.
  RightClick(*form, POINT{edit.left + 20, (edit.top + edit.bottom) / 2});
  EXPECT_EQ(menu_items_, std::vector<std::wstring>{L"untouched"});
}

TEST(ContextCommand, NumbersMapToTheirKinds) {
  using K = TContextCommand::TKind;
  // 0 means no choice, 1 to 254 are shell items counted from 0, 255 to 999 are tray commands, and
  // 1000 onwards are browsers. Each kind subtracts its own start, so 254 gives shell item 253, 999
  // gives 999 - 255 = 744, and 1003 gives browser 3.
  EXPECT_EQ(DecodeContextCommand(0), (TContextCommand{K::None, 0}));
  EXPECT_EQ(DecodeContextCommand(1), (TContextCommand{K::Shell, 0}));
  EXPECT_EQ(DecodeContextCommand(254), (TContextCommand{K::Shell, 253}));
  EXPECT_EQ(DecodeContextCommand(255), (TContextCommand{K::Tray, 0}));
  EXPECT_EQ(DecodeContextCommand(255 + miExit), (TContextCommand{K::Tray, miExit}));
  EXPECT_EQ(DecodeContextCommand(999), (TContextCommand{K::Tray, 744}));
  EXPECT_EQ(DecodeContextCommand(1000), (TContextCommand{K::Browser, 0}));
  EXPECT_EQ(DecodeContextCommand(1003), (TContextCommand{K::Browser, 3}));
}

}  // namespace
}  // namespace tindrel::win32
