// The launcher window as a real window under Wine, driven by real messages
// (WM_HOTKEY, WM_CHAR, WM_COMMAND, tray callbacks, activation) and read back
// through its standard controls.
#include "win32/main_window.h"

#include "window_fakes.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace tindrel::win32 {
namespace {

using testing::Entry;
using ::tindrel::testing::PumpMessagesFor;
using ::tindrel::testing::PumpMessagesUntil;

// Drives a real TFormMain through window messages, then checks its standard controls, its menu and
// what the fakes recorded. The fixture owns the fakes and hands them to the form through
// Services(), so a test prepares settings first, builds the form, usually runs StartUp, and then
// acts. Posted messages wait in the queue until the test pumps it, while sent messages and text
// set on the edit line are handled before the call returns and can be checked at once. The form is
// a local of the test body, so it is destroyed before the fakes it uses.
HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

using testing::ListRows;
using testing::TextOf;

// Both entry lists must agree on ids and names, because a row found by the search is matched to
// its stored entry when a hot key moves.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    search_.entries = {Entry(1, "notepad.exe", index::ftAuto, 5), Entry(2, "Calculator", index::ftInner, 9),
                       Entry(3, "记事本.lnk", index::ftAuto, 7), Entry(4, "www.example.com", index::ftUrl, 1)};
    // Only two of these carry a hot key, which is why the tests expect two registrations. Entry 3
    // has none, so it can receive one.
    store_.entries = {Entry(1, "notepad.exe", index::ftAuto, 5, "Ctrl+Alt+N"),
                      Entry(2, "Calculator", index::ftInner, 9, "Ctrl+Alt+C"), Entry(3, "记事本.lnk", index::ftAuto, 7)};
  }

  TFormMainServices Services() {
    TFormMainServices services{search_, store_, launcher_, settings_, files_};
    // The language is read at each call, so captions change once the menu loads its strings again
    // after a switch. Keys other than miExitCaption come back with a prefix, which shows both the
    // language and the key that was asked for.
    services.GetString = [this](std::string_view key) {
      const std::string name(key);
      if (settings_.language_id == 2052) return name == "miExitCaption" ? std::string("退出(&E)") : "中" + name;
      return name == "miExitCaption" ? std::string("&Exit") : "en " + name;
    };
    services.TextToShortCut = testing::FakeTextToShortCut;
    services.ShortCutToText = testing::FakeShortCutToText;
    // The return value decides what follows the report: false lets the program go on, true closes
    // it. The flag is read at the time of the error, so a test can change it while the form is
    // alive.
    services.ReportException = [this](std::exception_ptr error) {
      reported_.push_back(testing::WhatOf(error));
      return close_on_report_;
    };
    services.ShowAbout = [this](HWND) { ++about_shown_; };
    return services;
  }

  // The start-up steps the window owns, in their order.
  void StartUp(TFormMain& form) {
    form.Commands().LoadString();
    form.Commands().ApplySettingMarks();
    form.RegHotKey();
    form.HotKeys().RegHotKeys();
    // The edit line is still empty here, so this runs the first search and fills the list before
    // the window is shown.
    form.edChange();
  }

  testing::FakeSearch search_;
  testing::FakeStore store_;
  testing::FakeLauncher launcher_;
  testing::FakeSettings settings_;
  testing::FakeFileSystem files_;
  // Messages of the reported exceptions, oldest first.
  std::vector<std::string> reported_;
  bool close_on_report_ = false;
  int about_shown_ = 0;
};

TEST_F(MainWindowTest, IsABorderlessWindowWithStandardControlsAndStartsHidden) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);

  wchar_t class_name[64]{};
  ASSERT_GT(::GetClassNameW(form.handle(), class_name, 64), 0);
  EXPECT_STREQ(class_name, L"TFormMain");
  EXPECT_EQ(TextOf(form.handle()), L"Tindrel");
  const LONG_PTR style = ::GetWindowLongPtrW(form.handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // The mask gives a nonzero value if even one of these bits is set, so a false result proves that
  // all of them are absent.
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_TRUE(::GetWindowLongPtrW(form.handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << "no taskbar button";
  EXPECT_FALSE(::IsWindowVisible(form.handle()));

  RECT client{};
  ASSERT_TRUE(::GetClientRect(form.handle(), &client));
  // The design size is 620 by 480 at 96 dpi, and the result is rounded down by integer division.
  // At 120 dpi this expects 620 * 120 / 96 = 775 wide and 600 high.
  EXPECT_EQ(client.right, 620 * static_cast<int>(form.Dpi()) / 96);
  EXPECT_EQ(client.bottom, 480 * static_cast<int>(form.Dpi()) / 96);

  ::GetClassNameW(form.EditHandle(), class_name, 64);
  EXPECT_STREQ(class_name, L"Edit");
  ::GetClassNameW(form.ListHandle(), class_name, 64);
  EXPECT_STREQ(class_name, L"ListBox");
  const LONG_PTR list_style = ::GetWindowLongPtrW(form.ListHandle(), GWL_STYLE);
  EXPECT_TRUE(list_style & LBS_HASSTRINGS);
  EXPECT_TRUE(list_style & LBS_OWNERDRAWVARIABLE);
  EXPECT_TRUE(list_style & WS_DISABLED) << "the mouse must reach the window";
  EXPECT_FALSE(list_style & (WS_VSCROLL | WS_HSCROLL | WS_BORDER));

  // The first fill, done while hidden: the hottest entries, best first.
  EXPECT_EQ(ListRows(form.ListHandle()), (std::vector<std::wstring>{L"Calculator", L"记事本.lnk", L"notepad.exe",
                                                                      L"www.example.com"}));
  EXPECT_EQ(form.EditIconKind(), TEditIcon::Arrow);
}

TEST_F(MainWindowTest, TheMainHotKeyShowsTheWindowCentredWithTheFocusInTheEditLine) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  ASSERT_TRUE(::PostMessageW(form.handle(), WM_HOTKEY, THotKeys::kHotKeyId, 0));
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::IsWindowVisible(form.handle()) != FALSE; }));
  // The window can already be visible while messages caused by showing it are still queued. This
  // lets them run before the focus and the shadow are read.
  PumpMessagesFor(std::chrono::milliseconds(50));

  EXPECT_EQ(::GetFocus(), form.EditHandle());
  EXPECT_TRUE(::IsWindowVisible(form.ShadowHandle())) << "the soft edge shows with the window";
  RECT rect{};
  ASSERT_TRUE(::GetWindowRect(form.handle(), &rect));
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The window is centred on the monitor nearest the cursor, within its work area, so the taskbar
  // does not count. With a work area from 0 to 1920 and a width of 620, left is 0 + (1920 - 620) /
  // 2 = 650.
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  EXPECT_EQ(rect.left, work.left + (work.right - work.left - (rect.right - rect.left)) / 2);
  EXPECT_EQ(rect.top, work.top + (work.bottom - work.top - (rect.bottom - rect.top)) / 2);
  RECT shadow{};
  ASSERT_TRUE(::GetWindowRect(form.ShadowHandle(), &shadow));
  EXPECT_EQ(shadow.left, rect.left);
  EXPECT_EQ(shadow.top, rect.top);
  EXPECT_EQ(ListRows(form.ListHandle()).size(), 4u);

  ASSERT_TRUE(::PostMessageW(form.handle(), WM_HOTKEY, THotKeys::kHotKeyId, 0));
  ASSERT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(form.handle()); })) << "the hot key toggles";
  EXPECT_FALSE(::IsWindowVisible(form.ShadowHandle()));
}

TEST_F(MainWindowTest, TypingRefillsTheListAndTheEditIcon) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  form.ShowSelf();
  // The characters go through the edit control's own input handling, so the change notification
  // comes from the control as it does with real typing.
  for (wchar_t c : std::wstring(L"NOTE")) ::PostMessageW(form.EditHandle(), WM_CHAR, c, 0);
  PumpMessagesUntil([&] { return TextOf(form.EditHandle()) == L"NOTE"; });

  EXPECT_EQ(ListRows(form.ListHandle()), std::vector<std::wstring>{L"notepad.exe"});
  EXPECT_EQ(form.EditIconKind(), TEditIcon::Google);
  // Earlier keystrokes may have searched for shorter texts, so only the last search is compared.
  EXPECT_EQ(search_.searched.back(), "NOTE");

  // A folder path browses the folder, folders first as the search gives them.
  ::SetWindowTextW(form.EditHandle(), L"  c:\\wi ");
  // The blanks around the path do not stop it from being taken as a path. Setting the text
  // notifies the window synchronously, so no pumping is needed before the rows are read.
  EXPECT_EQ(ListRows(form.ListHandle()), (std::vector<std::wstring>{L"sub", L"a.txt"}));
  EXPECT_EQ(form.EditIconKind(), TEditIcon::Dir);
  // Icon requests carry this id, so rows that stay in place must keep the id under which their
  // icons were requested.
  const std::int32_t generation = form.SyncId();

  // A folder that does not exist keeps the list and its generation.
  ::SetWindowTextW(form.EditHandle(), L"z:\\nosuch\\x");
  EXPECT_EQ(ListRows(form.ListHandle()), (std::vector<std::wstring>{L"sub", L"a.txt"}));
  EXPECT_EQ(form.SyncId(), generation);
}

TEST_F(MainWindowTest, RowsCarryTheirKindIconsAndFileRowsAskForShellIcons) {
  // These are declared before the form because the callback holds references to them, and locals
  // are destroyed in reverse order.
  std::vector<std::pair<std::int32_t, int>> requests;
  std::vector<std::wstring> paths;
  TFormMainServices services = Services();
  services.RequestIcon = [&](TIconRequest request) {
    requests.emplace_back(request.sync_id, request.row);
    paths.push_back(request.path);
  };
  TFormMain form(ThisModule(), std::move(services));
  // One fill only: a second one would add its own requests and break the exact comparison below.
  form.edChange();

  ASSERT_EQ(form.List().Count(), 4);
  // The expected icon comes from an entry with no name, so the kind alone must select it. The next
  // check rules out two null icons comparing equal.
  EXPECT_EQ(form.List().Row(0).icon, form.Look().RowIconFor(Entry(0, "", index::ftInner, 0)));
  EXPECT_NE(form.List().Row(0).icon, nullptr);
  EXPECT_EQ(form.List().Row(1).icon, nullptr) << "a file row waits for its shell icon";
  EXPECT_EQ(form.List().Row(3).icon, form.Look().KindIcon(TEditIcon::Url));
  // Rows 0 and 3 are an inner command and a URL with icons of their own, so only the file rows 1
  // and 2 ask, in row order.
  EXPECT_EQ(requests, (std::vector<std::pair<std::int32_t, int>>{{form.SyncId(), 1}, {form.SyncId(), 2}}));
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"c:\\files\\记事本.lnk", L"c:\\files\\notepad.exe"}))
      << "each request carries its row's path";
}

TEST_F(MainWindowTest, DeactivationHidesTheWindowAndClearsTheLine) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  ASSERT_TRUE(::PostMessageW(form.handle(), WM_HOTKEY, THotKeys::kHotKeyId, 0));
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::IsWindowVisible(form.handle()) != FALSE; }));
  ::SetWindowTextW(form.EditHandle(), L"calc");
  // Starting from one row makes the later count of four proof of a refill.
  ASSERT_EQ(ListRows(form.ListHandle()).size(), 1u);

  // Another window takes the activation.
  UniqueWindow other(::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                       ThisModule(), nullptr));
  // Windows may refuse the foreground request, but SetActiveWindow still moves the activation
  // between windows of the same thread, so the form is deactivated either way.
  ASSERT_TRUE(other);
  ::SetForegroundWindow(other.get());
  ::SetActiveWindow(other.get());
  ASSERT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(form.handle()); }));

  EXPECT_EQ(TextOf(form.EditHandle()), L"");
  EXPECT_EQ(ListRows(form.ListHandle()).size(), 4u) << "refilled for the empty line while hidden";
  EXPECT_EQ(form.EditIconKind(), TEditIcon::Arrow);
}

TEST_F(MainWindowTest, TheTrayIconClickShowsAndHides) {
  settings_.flags[TSettingFlag::ShowTrayIcon] = true;
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  EXPECT_TRUE(form.TrayIcon().Visible());
  ::PostMessageW(form.handle(), TTrayIcon::kCallbackMessage, 1, WM_LBUTTONDOWN);
  ::PostMessageW(form.handle(), TTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
  // The first click must have taken effect before the second is posted, or the two toggles could
  // cancel out before visibility is checked.
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::IsWindowVisible(form.handle()) != FALSE; }));
  ::PostMessageW(form.handle(), TTrayIcon::kCallbackMessage, 1, WM_LBUTTONDOWN);
  ::PostMessageW(form.handle(), TTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(form.handle()); }));
}

TEST_F(MainWindowTest, AnEntryHotKeyStartsItsEntryWhileHiddenAndMovesToTheSelectedRowWhenShown) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  ASSERT_EQ(form.HotKeys().Keys().EntryHotKeyCount(), 2);
  // Ids follow the order of the stored entries that have a hot key: notepad.exe gets 184 and
  // Calculator 185.
  ASSERT_EQ(form.HotKeys().Keys().ShortCutOf(184), testing::FakeTextToShortCut("Ctrl+Alt+N"));
  ASSERT_EQ(form.HotKeys().Keys().ShortCutOf(185), testing::FakeTextToShortCut("Ctrl+Alt+C"));

  ::PostMessageW(form.handle(), WM_HOTKEY, 184, 0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !launcher_.started.empty(); }));
  EXPECT_EQ(launcher_.started[0].FileName, "notepad.exe");
  EXPECT_FALSE(::IsWindowVisible(form.handle()));

  // Shown with a row selected, the key moves to that row and starts nothing.
  form.ShowSelf();
  // Confirms that row 1 is the entry with id 3 before the checks below rely on it.
  ASSERT_EQ(ListRows(form.ListHandle())[1], L"记事本.lnk");
  form.List().Select(1);
  ::PostMessageW(form.handle(), WM_HOTKEY, 184, 0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !store_.updated.empty(); }));
  EXPECT_EQ(launcher_.started.size(), 1u);
  // The key is first taken from its old owner by its text and then stored with entry 3, so two
  // entries do not share it.
  EXPECT_EQ(store_.deleted_hot_keys, std::vector<std::string>{"Ctrl+Alt+N"});
  EXPECT_EQ(store_.updated[0].FileId, 3);
  EXPECT_EQ(store_.updated[0].HotKey, "Ctrl+Alt+N");
  EXPECT_EQ(form.List().Row(1).name_line, L"记事本.lnk (Ctrl+Alt+N)");
  // The total stays at two because notepad.exe loses its key as 记事本.lnk gains it.
  EXPECT_EQ(form.HotKeys().Keys().EntryHotKeyCount(), 2) << "registered again";
}

TEST_F(MainWindowTest, TheMenuCarriesItsCaptionsMarksAndDisabledItems) {
  settings_.search_engine = "Baidu";
  settings_.flags[TSettingFlag::AutoIndexDesktop] = true;
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  TTrayMenu& menu = form.Commands().Menu();

  EXPECT_EQ(menu.Caption(miExit), L"&Exit");
  EXPECT_EQ(menu.Caption(miConfig), L"en miConfigCaption");
  EXPECT_TRUE(menu.Checked(miSearchEngineBaidu));
  EXPECT_FALSE(menu.Checked(miSearchEngineGoogle));
  EXPECT_TRUE(menu.Checked(miLanguageEnglish));
  EXPECT_FALSE(menu.Checked(miShowTrayIcon));
  // The mark follows the setting even though the same item is disabled below: marks and enabling
  // are independent.
  EXPECT_TRUE(menu.Checked(miAutoIndexDesktop));
  // Commands whose part of the program is not there are shown disabled:
  // here no file index, no registrations, no contacts.
  for (TMenuCommand later : {miAutoStart, miSendTo, miAutoIndexDesktop, miArrangeIndexReindexFiles,
                             miArrangeIndexSyncOutlookContacts, miAutoIndexWindowsAddressBook}) {
    EXPECT_FALSE(menu.Enabled(later)) << MenuItemName(later);
  }
  for (TMenuCommand ready : {miConfig, miExit, miShowTrayIcon, miCheckForUpdate, miSearchEngineGoogleChina,
                             miLanguageEnglish, miArrangeIndexClearURLs, miOnlineHelp, miAboutTindrel}) {
    EXPECT_TRUE(menu.Enabled(ready)) << MenuItemName(ready);
  }
  // A disabled command does nothing even when its message arrives.
  ::SendMessageW(form.handle(), WM_COMMAND, miAutoStart, 0);
  // Carrying out a setting command saves the settings, so a count of zero shows that the handler
  // did nothing.
  EXPECT_EQ(settings_.saves, 0);
}

TEST_F(MainWindowTest, TheLanguageSwitchSavesAndRecaptionsTheMenu) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  ::PostMessageW(form.handle(), WM_COMMAND, miLanguageSimplifiedChinese, 0);
  PumpMessagesFor(std::chrono::milliseconds(50));

  EXPECT_EQ(settings_.language_id, 2052);
  EXPECT_EQ(settings_.saves, 1);
  EXPECT_EQ(form.Commands().Menu().Caption(miExit), L"退出(&E)");
  // The caption key is the item's name followed by "Caption", and the fake puts 中 in front of it
  // for language 2052.
  EXPECT_EQ(form.Commands().Menu().Caption(miAboutTindrel), L"中miAboutTindrelCaption");
  EXPECT_TRUE(form.Commands().Menu().Checked(miLanguageSimplifiedChinese));
  // The languages exclude each other, so marking one must clear the other.
  EXPECT_FALSE(form.Commands().Menu().Checked(miLanguageEnglish));
}

struct SettingCommandCase {
  TMenuCommand command;
  std::string engine_after;  // "" when the command is a toggle
  // Compared only for toggles. The search engine cases still have to fill it in, but its value
  // does not affect their result.
  TSettingFlag flag;
};

class SettingCommandTest : public MainWindowTest, public ::testing::WithParamInterface<SettingCommandCase> {};

TEST_P(SettingCommandTest, ChangesOneSettingSavesAndMarksIt) {
  const SettingCommandCase& c = GetParam();
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  const bool before = settings_.Flag(c.flag);
  ::SendMessageW(form.handle(), WM_COMMAND, c.command, 0);
  EXPECT_EQ(settings_.saves, 1);
  // This holds for toggles only if the flag starts off, since one command flips it. A case for a
  // flag that starts on would fail here.
  EXPECT_TRUE(form.Commands().Menu().Checked(c.command));
  if (!c.engine_after.empty()) {
    EXPECT_EQ(settings_.search_engine, c.engine_after);
  } else {
    EXPECT_NE(settings_.Flag(c.flag), before);
    EXPECT_EQ(form.Commands().Menu().Checked(c.command), settings_.Flag(c.flag));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SettingCommandTest,
    ::testing::Values(SettingCommandCase{miSearchEngineGoogleChina, "Google China", TSettingFlag::AutoStart},
                      SettingCommandCase{miSearchEngineBaidu, "Baidu", TSettingFlag::AutoStart},
                      SettingCommandCase{miCheckForUpdate, "", TSettingFlag::CheckForUpdate}));

TEST_F(MainWindowTest, HidingTheTrayIconFromTheMenuKeepsTheSetting) {
  settings_.flags[TSettingFlag::ShowTrayIcon] = true;
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  ::SendMessageW(form.handle(), WM_COMMAND, miShowTrayIcon, 0);
  EXPECT_FALSE(settings_.Flag(TSettingFlag::ShowTrayIcon));
  EXPECT_FALSE(form.TrayIcon().Visible());
  EXPECT_FALSE(form.Commands().Menu().Checked(miShowTrayIcon));
  EXPECT_EQ(settings_.saves, 1);
}

TEST_F(MainWindowTest, ClearCommandsDeleteTheirKindAndRefillTheList) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  // StartUp has already searched, so the refills are counted from this point.
  const size_t searches = search_.searched.size();
  ::SendMessageW(form.handle(), WM_COMMAND, miArrangeIndexClearURLs, 0);
  ::SendMessageW(form.handle(), WM_COMMAND, miArrangeIndexClearKeywords, 0);
  EXPECT_EQ(store_.deleted_types, (std::vector<index::TFileType>{index::ftUrl, index::ftGoogle}));
  // Each clear command refills once, so two commands add two searches.
  EXPECT_EQ(search_.searched.size(), searches + 2);
}

TEST_F(MainWindowTest, ExitAndAboutCommands) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  ::SendMessageW(form.handle(), WM_COMMAND, miAboutTindrel, 0);
  EXPECT_EQ(about_shown_, 1);
  // Kept in a local because the window is gone by the time it is checked, and the form may no
  // longer hold its handle.
  const HWND handle = form.handle();
  ::PostMessageW(handle, WM_COMMAND, miExit, 0);
  // The loop ends only when a quit message arrives, so returning 0 shows that closing the window
  // also ended the program normally.
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(MainWindowTest, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  form.ShowSelf();
  ::SetWindowTextW(form.EditHandle(), L"boom");
  // An exception must not travel through the system code that called the window procedure, so it
  // has to be caught inside and passed on to ReportException.
  ASSERT_EQ(reported_, std::vector<std::string>{"the search failed"});
  // Continue: the window still works.
  ::SetWindowTextW(form.EditHandle(), L"calc");
  EXPECT_EQ(ListRows(form.ListHandle()), std::vector<std::wstring>{L"Calculator"});

  // Close Application ends the program through the normal close.
  close_on_report_ = true;
  const HWND handle = form.handle();
  ::SetWindowTextW(form.EditHandle(), L"boom");
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(MainWindowTest, ADpiChangeScalesTheWindowRowsAndFont) {
  TFormMain form(ThisModule(), Services());
  StartUp(form);
  // 930 by 720 is the design size times 144 / 96, so the suggested rectangle and the window's own
  // scaling agree.
  RECT suggested{100, 100, 100 + 930, 100 + 720};
  ::SendMessageW(form.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  EXPECT_EQ(form.Dpi(), 144u);
  RECT client{};
  ASSERT_TRUE(::GetClientRect(form.handle(), &client));
  EXPECT_EQ(client.right, 930);
  EXPECT_EQ(client.bottom, 720);
  // 27 * 1.5 is 40.5, so row heights are rounded to 41 rather than cut to 40.
  EXPECT_EQ(::SendMessageW(form.ListHandle(), LB_GETITEMHEIGHT, 0, 0), 41);  // 27 px at 150 %
  RECT list{};
  ASSERT_TRUE(::GetWindowRect(form.ListHandle(), &list));
  // At 96 dpi the list measures 598 by 390, and 1.5 times that gives 897 by 585.
  EXPECT_EQ(list.right - list.left, 897);
  EXPECT_EQ(list.bottom - list.top, 585);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(form.EditHandle(), WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  ASSERT_TRUE(::GetObjectW(font, sizeof lf, &lf));
  // 8 points are 8 * 144 / 72 = 16 pixels. The minus sign asks for character height without
  // internal leading.
  EXPECT_EQ(lf.lfHeight, -16);  // Tahoma 8 pt at 144 dpi
  EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
}

TEST_F(MainWindowTest, TheWindowShapeFollowsTheOpaquePartOfTheBackground) {
  TFormMain form(ThisModule(), Services());
  // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
  // StartUp is not run: the shape must be in place once the form is constructed.
  UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(::GetWindowRgn(form.handle(), region.get()), ERROR);
  EXPECT_FALSE(::PtInRegion(region.get(), 0, 0)) << "transparent corner";
  EXPECT_FALSE(::PtInRegion(region.get(), 300, 3)) << "shadow";
  EXPECT_FALSE(::PtInRegion(region.get(), 300, 5)) << "soft edge";
  // Together with the point just above it, this fixes the top edge to the pixel: in column 300, y
  // = 5 is outside and y = 6 inside.
  EXPECT_TRUE(::PtInRegion(region.get(), 300, 6));
  EXPECT_TRUE(::PtInRegion(region.get(), 310, 240));
  EXPECT_TRUE(::PtInRegion(region.get(), 20, 80)) << "the list's corner";
}

}  // namespace
}  // namespace tindrel::win32
