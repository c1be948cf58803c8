// The real tindrel.exe, driven from this process by messages as a user's
// keys and clicks reach it: it starts hidden, the main hot key shows it
// centred with the focus in the edit line, typing reaches the edit line,
// another window taking the activation hides it and clears the line.
#include "index/file_store.h"
#include "stand_ins/stand_in_registration.h"
#include "win32/handles.h"
#include "win32/hot_keys.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tindrel::win32 {
namespace {

using ::tindrel::testing::PumpMessagesUntil;

HWND FindMainWindowOf(DWORD process_id) { return testing::FindWindowOfProcess(process_id, L"TFormMain"); }

std::wstring TextOf(HWND window) {
  wchar_t text[256]{};
  ::SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  return text;
}

// A copy of the program in a folder of its own, so the settings file it may
// write lands there.
class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring source = testing::ToWindowsPath(testing::EnvironmentValue("TINDREL_EXE"));
    ASSERT_FALSE(source.empty()) << "TINDREL_EXE is not set";
    wchar_t temp[MAX_PATH]{};
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = std::filesystem::path(temp) / ("tindrel-window-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    exe_ = folder_ / "tindrel.exe";
    std::filesystem::copy_file(source, exe_, std::filesystem::copy_options::overwrite_existing);
    // An index was built before (no first-run dialog), and nothing is
    // registered with the test's Windows.
    std::ofstream(folder_ / "Tindrel.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Configuration>\r\n  <Cached>TRUE</Cached>\r\n"
           "  <AutoStart>FALSE</AutoStart>\r\n  <SendTo>FALSE</SendTo>\r\n</Configuration>\r\n";
    BeforeStart();
    if (HasFatalFailure()) return;

    std::wstring command_line = L"\"" + exe_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(::CreateProcessW(exe_.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 folder_.c_str(), &startup, &info));
    process_.reset(info.hProcess);
    UniqueKernelHandle thread(info.hThread);
    process_id_ = info.dwProcessId;
    // The window and its controls, once the program has made them all.
    ASSERT_TRUE(PumpMessagesUntil([&] {
      window_ = FindMainWindowOf(process_id_);
      edit_ = window_ ? ::FindWindowExW(window_, nullptr, L"Edit", nullptr) : nullptr;
      list_ = window_ ? ::FindWindowExW(window_, nullptr, L"ListBox", nullptr) : nullptr;
      return edit_ && list_;
    }));
  }

  void TearDown() override {
    if (window_ && ::IsWindow(window_)) {
      ::PostMessageW(window_, WM_CLOSE, 0, 0);
      EXPECT_EQ(::WaitForSingleObject(process_.get(), 15000), WAIT_OBJECT_0);
      DWORD exit_code = 1;
      ::GetExitCodeProcess(process_.get(), &exit_code);
      EXPECT_EQ(exit_code, 0u);
    }
    process_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  virtual void BeforeStart() {}

  // Runs another process of the program with a path to add; its exit code.
  DWORD RunAddMode(const std::filesystem::path& path) {
    const auto exit_code =
        testing::RunToEnd(exe_, L"\"" + exe_.wstring() + L"\" \"" + path.wstring() + L"\"", folder_);
    if (!exit_code) ADD_FAILURE() << "the add mode did not start or did not end";
    return exit_code.value_or(99);
  }

  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    const LRESULT count = ::SendMessageW(list_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t text[MAX_PATH]{};
      if (::SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >= MAX_PATH) continue;
      ::SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.emplace_back(text);
    }
    return rows;
  }

  void ShowByHotKey() {
    ASSERT_TRUE(::PostMessageW(window_, WM_HOTKEY, THotKeys::kHotKeyId, 0));
    ASSERT_TRUE(PumpMessagesUntil([&] { return ::IsWindowVisible(window_) != FALSE; }));
  }
  void HideByHotKey() {
    ASSERT_TRUE(::PostMessageW(window_, WM_HOTKEY, THotKeys::kHotKeyId, 0));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(window_); }));
  }
  // Types the text one character at a time into the cleared edit line.
  void Type(const std::wstring& text) {
    ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (wchar_t c : text) ::PostMessageW(edit_, WM_CHAR, c, 1);
    ASSERT_TRUE(PumpMessagesUntil([&] { return TextOf(edit_) == text; }));
  }

  HWND FocusOfProgram() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(window_, nullptr);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  }

  std::filesystem::path folder_;
  std::filesystem::path exe_;
  UniqueKernelHandle process_;
  DWORD process_id_ = 0;
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ProgramWindowTest, StartsHiddenAndTheMainHotKeyShowsItCentredWithTheFocusInTheEditLine) {
  // Hidden from the start and staying so.
  ::Sleep(300);
  EXPECT_FALSE(::IsWindowVisible(window_));

  ASSERT_TRUE(::PostMessageW(window_, WM_HOTKEY, THotKeys::kHotKeyId, 0));
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::IsWindowVisible(window_) != FALSE; }));
  EXPECT_TRUE(PumpMessagesUntil([&] { return FocusOfProgram() == edit_; })) << "the focus is in the edit line";

  RECT rect{};
  ASSERT_TRUE(::GetWindowRect(window_, &rect));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  EXPECT_EQ(rect.left, work.left + (work.right - work.left - (rect.right - rect.left)) / 2);
  EXPECT_EQ(rect.top, work.top + (work.bottom - work.top - (rect.bottom - rect.top)) / 2);

  // Typed characters reach the edit line.
  for (wchar_t c : std::wstring(L"calc")) ::PostMessageW(edit_, WM_CHAR, c, 1);
  EXPECT_TRUE(PumpMessagesUntil([&] { return TextOf(edit_) == L"calc"; }));

  // A typed folder path lists the folder, folders first.
  ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"c:\\win"));
  ASSERT_GE(::SendMessageW(list_, LB_GETCOUNT, 0, 0), 1);
  wchar_t row[MAX_PATH]{};
  ::SendMessageW(list_, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
  EXPECT_EQ(::lstrcmpiW(row, L"windows"), 0) << "first row: " << Narrow(row);

  // The hot key again hides it and clears the line.
  ASSERT_TRUE(::PostMessageW(window_, WM_HOTKEY, THotKeys::kHotKeyId, 0));
  ASSERT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(window_); }));
  EXPECT_EQ(TextOf(edit_), L"");
}

TEST_F(ProgramWindowTest, AnotherWindowTakingTheActivationHidesItAndClearsTheLine) {
  ASSERT_TRUE(::PostMessageW(window_, WM_HOTKEY, THotKeys::kHotKeyId, 0));
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::IsWindowVisible(window_) != FALSE; }));
  for (wchar_t c : std::wstring(L"note")) ::PostMessageW(edit_, WM_CHAR, c, 1);
  ASSERT_TRUE(PumpMessagesUntil([&] { return TextOf(edit_) == L"note"; }));

  UniqueWindow other(::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(other);
  ::SetForegroundWindow(other.get());
  ASSERT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(window_); }));
  EXPECT_EQ(TextOf(edit_), L"");
}

TEST_F(ProgramWindowTest, TheTrayIconClickTogglesTheWindow) {
  constexpr UINT kTrayCallback = WM_APP + 1;
  ::PostMessageW(window_, kTrayCallback, 1, WM_LBUTTONDOWN);
  ::PostMessageW(window_, kTrayCallback, 1, WM_LBUTTONUP);
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::IsWindowVisible(window_) != FALSE; }));
  ::PostMessageW(window_, kTrayCallback, 1, WM_LBUTTONDOWN);
  ::PostMessageW(window_, kTrayCallback, 1, WM_LBUTTONUP);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(window_); }));
}

// The program on its own index: a file added by the command-line add mode
// before the start, the built-in Control Panel rows, and a file added by
// another process while the window is hidden.
class ProgramIndexTest : public ProgramWindowTest {
 protected:
  void BeforeStart() override {
    std::filesystem::create_directories(folder_ / L"files");
    std::ofstream(folder_ / L"files" / L"Quarterly report.txt") << "x";
    std::ofstream(folder_ / L"files" / L"Late notes.txt") << "x";
    ASSERT_EQ(RunAddMode(folder_ / L"files" / L"Quarterly report.txt"), 0u);
  }
};

TEST_F(ProgramIndexTest, TypedWordsFindStoredEntriesAndRowsAddedWhileRunning) {
  // The first fill lists the hottest: the added file has one visit.
  EXPECT_TRUE(PumpMessagesUntil([&] { return !Rows().empty(); }));
  ASSERT_FALSE(Rows().empty());
  EXPECT_EQ(Rows()[0], L"Quarterly report.txt");

  ShowByHotKey();
  Type(L"mouse");
  EXPECT_EQ(Rows(), std::vector<std::wstring>{L"Mouse"});
  Type(L"QUART rep");
  EXPECT_EQ(Rows(), std::vector<std::wstring>{L"Quarterly report.txt"});
  Type(L"late");
  EXPECT_TRUE(Rows().empty());
  HideByHotKey();

  // Another process adds a file while the window is hidden; it is found
  // as soon as the window shows again.
  ASSERT_EQ(RunAddMode(folder_ / L"files" / L"Late notes.txt"), 0u);
  ShowByHotKey();
  Type(L"late");
  EXPECT_EQ(Rows(), std::vector<std::wstring>{L"Late notes.txt"});
  Type(L"");
  ASSERT_GE(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0], L"Late notes.txt") << "as hot as the other; its name comes first";
}

// Keys as they reach the program's edit line. Modifiers are held through the
// keyboard state this thread shares with the program's once their input is
// attached.
TEST_F(ProgramIndexTest, ArrowsEscTabAndAHotKeyFromTheKeyboard) {
  ShowByHotKey();
  const auto press = [&](WORD vk) {
    ::PostMessageW(edit_, WM_KEYDOWN, vk, static_cast<LPARAM>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16) | 1);
  };
  // Tab completes a real folder (a typed backslash character is dropped, so
  // the path is set as a whole).
  ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"c:\\windows"));
  ::SendMessageW(edit_, EM_SETSEL, 10, 10);
  press(VK_TAB);
  EXPECT_TRUE(PumpMessagesUntil([&] { return TextOf(edit_) == L"c:\\windows\\"; })) << Narrow(TextOf(edit_));

  Type(L"quart");
  press(VK_DOWN);
  EXPECT_TRUE(PumpMessagesUntil([&] { return TextOf(edit_) == L"Quarterly report.txt"; })) << Narrow(TextOf(edit_));
  EXPECT_EQ(::SendMessageW(list_, LB_GETCURSEL, 0, 0), 0);

  // A modifier combination gives the selected entry its hot key.
  const DWORD program_thread = ::GetWindowThreadProcessId(window_, nullptr);
  ASSERT_TRUE(::AttachThreadInput(::GetCurrentThreadId(), program_thread, TRUE));
  BYTE state[256]{};
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_LMENU] = 0x80;
  ::SetKeyboardState(state);
  ::PostMessageW(edit_, WM_SYSKEYDOWN, 'K', static_cast<LPARAM>(::MapVirtualKeyW('K', MAPVK_VK_TO_VSC) << 16) | 1);
  testing::PumpMessagesFor(std::chrono::milliseconds(300));
  BYTE released[256]{};
  ::SetKeyboardState(released);
  ::AttachThreadInput(::GetCurrentThreadId(), program_thread, FALSE);
  {
    TSystemClock clock;
    TShortcutReader shortcuts;
    index::TFileStore store(folder_ / L"Tindrel.db", clock, shortcuts);
    const auto entry = store.GetByHotKey("Ctrl+Alt+K");
    ASSERT_TRUE(entry) << "the hot key was not stored";
    EXPECT_EQ(entry->FileName, "Quarterly report.txt");
  }

  // Esc clears the line, a second Esc hides the window.
  press(VK_ESCAPE);
  EXPECT_TRUE(PumpMessagesUntil([&] { return TextOf(edit_).empty(); }));
  EXPECT_TRUE(::IsWindowVisible(window_));
  press(VK_ESCAPE);
  EXPECT_TRUE(PumpMessagesUntil([&] { return !::IsWindowVisible(window_); }));
}

// Chinese names are found by the readings people type, also in an index an
// earlier version spelled otherwise: the first start spells them anew.
class ProgramPinyinTest : public ProgramWindowTest {
 protected:
  void BeforeStart() override {
    std::filesystem::create_directories(folder_ / L"files");
    for (const wchar_t* name : {L"地图.pdf", L"调整计划.xls", L"佛山照片", L"粘贴板.txt", L"音乐"}) {
      std::ofstream(folder_ / L"files" / name) << "x";
      ASSERT_EQ(RunAddMode(folder_ / L"files" / name), 0u);
    }
    // As the earlier reading table left it: 地 read de, and no version.
    index::sql::Connection raw(folder_ / L"Tindrel.db", index::sql::OpenMode::kExisting);
    raw.Execute("UPDATE File SET FullName = '地图.pdf detu dt' WHERE FileName = '地图.pdf'");
    raw.Execute("DELETE FROM Meta");
  }
};

TEST_F(ProgramPinyinTest, ChineseNamesAreFoundByTheirReadingsAndInitials) {
  ShowByHotKey();
  const std::pair<const wchar_t*, const wchar_t*> searches[] = {
      {L"ditu", L"地图.pdf"},     {L"dt", L"地图.pdf"},       {L"tiaozheng", L"调整计划.xls"}, {L"tzjh", L"调整计划.xls"},
      {L"foshan", L"佛山照片"},   {L"fszp", L"佛山照片"},     {L"niantie", L"粘贴板.txt"},     {L"ntb", L"粘贴板.txt"},
      {L"yinyue", L"音乐"},       {L"yy", L"音乐"}};
  for (const auto& [typed, found] : searches) {
    Type(typed);
    EXPECT_EQ(Rows(), std::vector<std::wstring>{found}) << Narrow(typed);
  }
  Type(L"detu");
  EXPECT_TRUE(Rows().empty()) << "the earlier spelling is gone";
}

// The address book of the user, served by the stand-in library registered
// where Windows keeps the real one's: the program watches the book's folder
// from its start, and a saved book is taken in once the writes stop.
class ProgramContactsTest : public ProgramWindowTest {
 protected:
  void BeforeStart() override {
    wab_ = std::make_unique<testing::WabStandIn>(folder_ / L"Address Book" / L"li.wab");
    wab_->Write({"mailuser", "3001001F=张三", "3003001E=zs@x.cn"});
  }
  std::optional<index::TFileData> Contact(const std::string& name) {
    TSystemClock clock;
    TShortcutReader shortcuts;
    index::TFileStore store(folder_ / L"Tindrel.db", clock, shortcuts);
    return store.GetOne(name, index::ftContact);
  }

  std::unique_ptr<testing::WabStandIn> wab_;
};

TEST_F(ProgramContactsTest, AContactIsFoundByNameAndInitialsAndAnEditKeepsItsHot) {
  // The index is open once the first fill lists the built-in rows; the
  // book's watch starts a moment later, after the window answers, so the
  // book is saved again until its sync has run. A save of the book writes
  // it more than once.
  ASSERT_TRUE(PumpMessagesUntil([&] { return !Rows().empty(); }));
  const auto saved = [&] {
    for (int i = 0; i < 3; ++i) wab_->Write({"mailuser", "3001001F=张三", "3003001E=zs@x.cn"});
    return PumpMessagesUntil([&] { return Contact("张三").has_value(); }, std::chrono::seconds(4));
  };
  bool found = false;
  for (int attempt = 0; attempt < 5 && !found; ++attempt) found = saved();
  ASSERT_TRUE(found);
  EXPECT_EQ(Contact("张三")->FilePath, "zs@x.cn");

  ShowByHotKey();
  for (const wchar_t* typed : {L"张三", L"zs", L"zhangsan"}) {
    Type(typed);
    EXPECT_TRUE(PumpMessagesUntil([&] { return Rows() == std::vector<std::wstring>{L"张三"}; })) << Narrow(typed);
  }
  HideByHotKey();

  {
    TSystemClock clock;
    TShortcutReader shortcuts;
    index::TFileStore store(folder_ / L"Tindrel.db", clock, shortcuts);
    auto entry = *store.GetOne("张三", index::ftContact);
    entry.Hot = 9;
    store.Update(entry);
  }
  wab_->Write({"mailuser", "3001001F=张三", "3003001E=zs@x.cn", "3A1C001E=13800138000"});
  ASSERT_TRUE(PumpMessagesUntil([&] { return Contact("张三")->FilePath == "zs@x.cn, 13800138000"; },
                                std::chrono::seconds(20)));
  EXPECT_EQ(Contact("张三")->Hot, 9);
}

}  // namespace
}  // namespace tindrel::win32
