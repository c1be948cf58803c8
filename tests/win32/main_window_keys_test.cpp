// The launcher window driven by keys, the wheel and the mouse: real
// WM_KEYDOWN, WM_CHAR, WM_MOUSEWHEEL and mouse messages through the message
// loop (TranslateMessage makes the characters), modifiers held through the
// thread's keyboard state; launches go to a recording launcher.
#include "win32/main_window.h"

#include "settings/hot_key_text.h"
#include "win32/clipboard.h"
#include "win32/keyboard_layout.h"
#include "win32/wide.h"
#include "window_fakes.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace tindrel::win32 {
namespace {

using testing::Entry;
using Start = testing::FakeLauncher::Start;
using ::tindrel::testing::PumpMessagesFor;

using testing::ListRows;
using testing::TextOf;

// Holds the modifier keys down in this thread's keyboard state.
void HoldModifiers(std::uint8_t shift) {
  // Starts with all 256 keys up, so a call sets the complete state and HoldModifiers(0) releases
  // everything.
  BYTE state[256]{};
  // The high bit of a key's byte means that it is down.
  const auto hold = [&](int vk, bool down) { state[vk] = down ? 0x80 : 0; };
  // Sets the general code and the left key's code together, as a real left key does, so code that
  // reads either one sees the modifier.
  hold(VK_SHIFT, shift & ssShift);
  hold(VK_LSHIFT, shift & ssShift);
  hold(VK_CONTROL, shift & ssCtrl);
  hold(VK_LCONTROL, shift & ssCtrl);
  hold(VK_MENU, shift & ssAlt);
  hold(VK_LMENU, shift & ssAlt);
  ::SetKeyboardState(state);
}

// Each test starts with the window shown, four rows, no row selected and one registered hot key,
// Calculator's.
class MainWindowKeysTest : public ::testing::Test {
 protected:
  MainWindowKeysTest() {
    // The empty line lists them hottest first: Calculator, 记事本.lnk,
    // notepad.exe, www.example.com.
    search_.entries = {Entry(1, "notepad.exe", index::ftAuto, 5), Entry(2, "Calculator", index::ftInner, 9, "Ctrl+Alt+C"),
                       Entry(3, "记事本.lnk", index::ftAuto, 7), Entry(4, "www.example.com", index::ftUrl, 1)};
    // Calculator's path and parameters are added before the store copies the entries, so the
    // search and the store agree.
    search_.entries[1].FilePath = "calc.exe";
    search_.entries[1].FileParam = " /x";
    store_.entries = search_.entries;
    files_.folders = {"c:\\windows", "c:\\files\\sub"};
    files_.files = {"c:\\windows\\win.ini"};

    TFormMainServices services{search_, store_, launcher_, settings_, files_};
    services.TextToShortCut = [this](std::string_view text) { return settings::TextToShortCut(text, layout_); };
    services.ShortCutToText = [this](std::uint16_t shortcut) { return settings::ShortCutToText(shortcut, layout_); };
    // Exceptions the window reports are collected here, and the destructor fails the test if there
    // are any.
    services.ReportException = [this](std::exception_ptr error) {
      reported_.push_back(testing::WhatOf(error));
      return false;
    };
    form_ = std::make_unique<TFormMain>(::GetModuleHandleW(nullptr), std::move(services));
    form_->HotKeys().RegHotKeys();
    form_->edChange();
    form_->ShowSelf();
    PumpMessagesFor(std::chrono::milliseconds(30));
  }
  ~MainWindowKeysTest() override {
    // The keyboard state belongs to the thread, not to the window, so a modifier left down would
    // reach the next test.
    HoldModifiers(0);
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(reported_.empty()) << reported_.front();
  }

  HWND Edit() const { return form_->EditHandle(); }
  int Selected() { return form_->List().Selected(); }

  // A key pressed in the edit line with the modifiers held, as the system
  // delivers it (Alt combinations as system keys), then its character.
  void Press(WORD vk, std::uint8_t shift = 0) {
    // The modifiers stay down while the messages are pumped, because both the window and
    // TranslateMessage read them at that time and not when the message is posted.
    HoldModifiers(shift);
    // The scan code goes into bits 16 to 23 and the repeat count is 1. Enter, with scan code 0x1C,
    // gives 0x1C0001.
    const LPARAM lparam = static_cast<LPARAM>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16) | 1;
    ::PostMessageW(Edit(), (shift & ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lparam);
    PumpMessagesFor(std::chrono::milliseconds(30));
    HoldModifiers(0);
  }
  void Type(const std::wstring& text) {
    // Posts the characters themselves, with no key message before them, so what the edit line does
    // with a character is tested apart from its key handling.
    for (wchar_t c : text) ::PostMessageW(Edit(), WM_CHAR, c, 1);
    PumpMessagesFor(std::chrono::milliseconds(30));
  }
  // Sets the line as if typed (the search runs).
  void SetLine(const std::wstring& text) {
    ::SetWindowTextW(Edit(), text.c_str());
    ::SendMessageW(Edit(), EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
  }
  // The middle of a row, in the window's client coordinates.
  POINT RowPoint(int row) {
    // The list gives the row in its own coordinates. The rectangle is mapped as two points,
    // because Mouse posts to the launcher window and not to the list.
    RECT rect{};
    ::SendMessageW(form_->ListHandle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    ::MapWindowPoints(form_->ListHandle(), form_->handle(), reinterpret_cast<POINT*>(&rect), 2);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  void Mouse(UINT message, WPARAM buttons, POINT point) {
    ::PostMessageW(form_->handle(), message, buttons, MAKELPARAM(point.x, point.y));
    PumpMessagesFor(std::chrono::milliseconds(20));
  }

  TWin32KeyboardLayout layout_;
  testing::FakeSearch search_;
  testing::FakeStore store_;
  testing::FakeLauncher launcher_;
  testing::FakeSettings settings_;
  testing::FakeFileSystem files_;
  std::vector<std::string> reported_;
  // Declared last and so destroyed first, while the fakes and the layout its services refer to
  // still exist.
  std::unique_ptr<TFormMain> form_;
};

// -- The key table --

struct KeyCase {
  const char* name;
  std::wstring line;  // typed first
  int selected;       // then selected directly (-1: none)
  WORD key;
  std::uint8_t shift;
  int selected_after;
  std::wstring line_after;
  // The expected launches: the text, whether it was typed rather than taken from a row, and the
  // modifiers passed on.
  std::vector<Start> starts;
  bool visible_after = true;
};

class KeyTableTest : public MainWindowKeysTest, public ::testing::WithParamInterface<KeyCase> {};

// The line is set before the row is selected, since setting it runs a search that refills the
// list. Selecting through List() leaves the line alone, so text that appears there afterwards
// comes from the key.
TEST_P(KeyTableTest, SelectsShowsAndLaunches) {
  const KeyCase& c = GetParam();
  SetLine(c.line);
  form_->List().Select(c.selected);
  Press(c.key, c.shift);
  // A hidden window's selection is not compared; the -1 in those cases is a filler.
  if (c.visible_after) {
    EXPECT_EQ(Selected(), c.selected_after);
  }
  EXPECT_EQ(TextOf(Edit()), c.line_after);
  EXPECT_EQ(launcher_.starts, c.starts);
  EXPECT_EQ(::IsWindowVisible(form_->handle()) != FALSE, c.visible_after);
}

const std::wstring kNotepad = L"notepad.exe";

// Up and Down move through the four rows and "none". Reaching a row writes its name into the line,
// or its path for a folder, while reaching "none" leaves the line as it is. With row 3 selected
// directly the line is still empty, so Down ends with no row and an empty line. A function key
// picks the row of its number: F3 is row 2, notepad.exe, while F9 would be row 8 of four, so the
// typed text is launched instead.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        KeyCase{"DownFromNoneSelectsTheFirst", L"", -1, VK_DOWN, 0, 0, L"Calculator", {}},
        KeyCase{"DownGoesOneDown", L"", 1, VK_DOWN, 0, 2, kNotepad, {}},
        KeyCase{"DownFromTheLastSelectsNone", L"", 3, VK_DOWN, 0, -1, L"", {}},
        KeyCase{"UpFromNoneSelectsTheLast", L"", -1, VK_UP, 0, 3, L"www.example.com", {}},
        KeyCase{"UpFromTheFirstSelectsNone", L"", 0, VK_UP, 0, -1, L"", {}},
        KeyCase{"ShiftUpMovesToo", L"", 2, VK_UP, ssShift, 1, L"记事本.lnk", {}},
        KeyCase{"PageDownSelectsTheLast", L"", -1, VK_NEXT, 0, 3, L"www.example.com", {}},
        KeyCase{"PageUpSelectsTheFirst", L"", 2, VK_PRIOR, 0, 0, L"Calculator", {}},
        KeyCase{"AFolderPathShowsTheRowsPath", L"c:\\f", -1, VK_DOWN, 0, 0, L"c:\\files\\sub", {}},
        KeyCase{"DownOnAnEmptyListDoesNothing", L"zzz", -1, VK_DOWN, 0, -1, L"zzz", {}},
        KeyCase{"PageDownOnAnEmptyListDoesNothing", L"zzz", -1, VK_NEXT, 0, -1, L"zzz", {}},
        KeyCase{"EnterLaunchesTheSelectedRow", L"", 2, VK_RETURN, 0, -1, L"", {{"notepad.exe", false, 0}}, false},
        KeyCase{"CtrlEnterPassesCtrl", L"", 2, VK_RETURN, ssCtrl, -1, L"", {{"notepad.exe", false, ssCtrl}}, false},
        KeyCase{"EnterWithoutARowLaunchesTheTypedText", L"  note ", -1, VK_RETURN, 0, -1, L"",
                {{"note", true, 0}}, false},
        KeyCase{"EnterOnAnEmptyLineDoesNothing", L"   ", -1, VK_RETURN, 0, -1, L"   ", {}},
        KeyCase{"F3SelectsTheThirdRowAndLaunchesIt", L"", -1, VK_F3, 0, -1, L"", {{"notepad.exe", false, 0}}, false},
        KeyCase{"F9BeyondTheRowsLaunchesTheTypedText", L"note", -1, VK_F9, 0, -1, L"", {{"note", true, 0}}, false},
        KeyCase{"F4SelectsTheFourthRowAndPassesCtrl", L"", 0, VK_F4, ssCtrl, -1, L"",
                {{"www.example.com", false, ssCtrl}}, false},
        KeyCase{"EscClearsALineWithText", L"calc", -1, VK_ESCAPE, 0, -1, L"", {}},
        KeyCase{"EscOnABlankLineHides", L"  ", -1, VK_ESCAPE, 0, -1, L"", {}, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowKeysTest, EscKeepsTheListFilledForTheClearedLine) {
  SetLine(L"calc");
  ASSERT_EQ(ListRows(form_->ListHandle()).size(), 1u);
  Press(VK_ESCAPE);
  // Esc does not just empty the line: the search runs for the empty text and brings back all four
  // rows.
  EXPECT_EQ(ListRows(form_->ListHandle()).size(), 4u);
  EXPECT_EQ(form_->EditIconKind(), TEditIcon::Arrow);
}

TEST_F(MainWindowKeysTest, AVanishedFileRefillsTheListAndTheWindowStays) {
  launcher_.result = search::TExecResult::Vanished;
  form_->List().Select(2);
  // Counted after the selection, so the one extra search below comes from the key.
  const size_t searches = search_.searched.size();
  Press(VK_RETURN);
  EXPECT_EQ(search_.searched.size(), searches + 1);
  EXPECT_TRUE(::IsWindowVisible(form_->handle()));
  launcher_.result = search::TExecResult::Ignored;
  Press(VK_RETURN);
  EXPECT_TRUE(::IsWindowVisible(form_->handle()));
}

TEST_F(MainWindowKeysTest, TheSelectedRowsIconShowsInTheEditLineAndGoesWithTheSelection) {
  Press(VK_DOWN);
  EXPECT_EQ(form_->EditIcon(), form_->List().Row(0).icon);
  // While a row's icon is shown the line has no icon kind of its own.
  EXPECT_FALSE(form_->EditIconKind());
  Press(VK_UP);
  // Up from row 0 selects no row but leaves "Calculator" in the line, so the icon is now chosen
  // from that text.
  EXPECT_EQ(form_->EditIconKind(), TEditIcon::Google) << "the icon of the text the row left in the line";
}

// -- Characters --

TEST_F(MainWindowKeysTest, EnterEscBackslashAndTabAreNeverTyped) {
  // The backslash after \x1b also ends the hex escape. Directly followed by a letter such as "b",
  // the escape would take it in as a further digit.
  Type(L"a\r\x1b\\\tb");
  EXPECT_EQ(TextOf(Edit()), L"ab");
}

// -- Delete, Ctrl+C --

TEST_F(MainWindowKeysTest, CtrlDeleteRemovesTheRowAndItsEntryWithoutANewSearch) {
  // Row 1 is 记事本.lnk, whose id is 3.
  form_->List().Select(1);
  const size_t searches = search_.searched.size();
  Press(VK_DELETE, ssCtrl);
  EXPECT_EQ(store_.deleted_ids, std::vector<std::int32_t>{3});
  EXPECT_EQ(ListRows(form_->ListHandle()),
            (std::vector<std::wstring>{L"Calculator", L"notepad.exe", L"www.example.com"}));
  // The row is taken out of the list itself. A new search would give the same result on screen but
  // count here.
  EXPECT_EQ(search_.searched.size(), searches);
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(form_->EditIconKind(), TEditIcon::Arrow) << "the removed row's icon is not shown";
}

TEST_F(MainWindowKeysTest, DeleteWithARowSelectedIsConsumedAndWithoutOneEditsTheLine) {
  SetLine(L"");
  // With a row selected, Delete alone must remove neither the row nor a character.
  form_->List().Select(0);
  Press(VK_DELETE);
  EXPECT_EQ(ListRows(form_->ListHandle()).size(), 4u);
  EXPECT_TRUE(store_.deleted_ids.empty());

  // Setting the line runs a search and leaves no row selected, so Delete now reaches the edit
  // control.
  SetLine(L"abc");
  ::SendMessageW(Edit(), EM_SETSEL, 0, 0);
  Press(VK_DELETE);
  EXPECT_EQ(TextOf(Edit()), L"bc");
}

TEST_F(MainWindowKeysTest, AltDeleteClearsTheHotKeyAndRegistersAgain) {
  // The one key is Calculator's Ctrl+Alt+C from the fixture.
  ASSERT_EQ(form_->HotKeys().Keys().EntryHotKeyCount(), 1);
  form_->List().Select(0);
  ASSERT_EQ(form_->List().Row(0).name_line, L"Calculator (Ctrl+Alt+C)");
  Press(VK_DELETE, ssAlt);
  // The entry is saved with an empty hot key, then the keys are registered anew without it. The
  // row keeps its place and its selection, but its text loses the part in brackets.
  ASSERT_EQ(store_.updated.size(), 1u);
  EXPECT_EQ(store_.updated[0].FileId, 2);
  EXPECT_EQ(store_.updated[0].HotKey, "");
  EXPECT_EQ(form_->HotKeys().Keys().EntryHotKeyCount(), 0);
  EXPECT_EQ(form_->List().Row(0).name_line, L"Calculator");
  EXPECT_EQ(Selected(), 0);
}

TEST_F(MainWindowKeysTest, CtrlCCopiesPathAndParametersOrTheNameOrTheLinesSelection) {
  form_->List().Select(0);
  Press('C', ssCtrl);
  // The parameters carry their own leading space, so path and parameters are simply joined.
  EXPECT_EQ(ClipboardText(form_->handle()), L"calc.exe /x") << "a built-in entry: path and parameters";
  form_->List().Select(3);
  Press('C', ssCtrl);
  EXPECT_EQ(ClipboardText(form_->handle()), L"www.example.com") << "a web address: its name";
  // Ctrl with a letter on a selected row would otherwise assign a hot key; plain Ctrl+C is kept
  // for copying.
  EXPECT_TRUE(store_.updated.empty()) << "never a hot key";

  // The new search leaves no row selected, so the key goes on to the edit control, which copies
  // its first five characters.
  SetLine(L"typed words");
  ::SendMessageW(Edit(), EM_SETSEL, 0, 5);
  Press('C', ssCtrl);
  EXPECT_EQ(ClipboardText(form_->handle()), L"typed") << "no row: the edit line's own copy";
}

// -- Hot keys from the keyboard --

struct HotKeyCase {
  const char* name;
  WORD key;
  std::uint8_t shift;
  std::string assigned;  // "" when the key is no hot key
};

class HotKeyAssignmentTest : public MainWindowKeysTest, public ::testing::WithParamInterface<HotKeyCase> {};

// Row 2 is notepad.exe with id 1, which has no hot key at the start. An accepted combination is
// saved, registered and shown in the row's text.
TEST_P(HotKeyAssignmentTest, AModifierCombinationOnASelectedRow) {
  const HotKeyCase& c = GetParam();
  form_->List().Select(2);
  Press(c.key, c.shift);
  if (c.assigned.empty()) {
    EXPECT_TRUE(store_.updated.empty());
    // Still just Calculator's key.
    EXPECT_EQ(form_->HotKeys().Keys().EntryHotKeyCount(), 1);
    return;
  }
  ASSERT_EQ(store_.updated.size(), 1u);
  EXPECT_EQ(store_.updated[0].FileId, 1);
  EXPECT_EQ(store_.updated[0].HotKey, c.assigned);
  EXPECT_EQ(form_->HotKeys().Keys().EntryHotKeyCount(), 2) << "registered again with the new key";
  EXPECT_EQ(form_->HotKeys().Keys().ShortCutOf(184), settings::TextToShortCut(c.assigned, layout_));
  EXPECT_EQ(form_->List().Row(2).name_line, L"notepad.exe (" + Widen(c.assigned) + L")");
  EXPECT_EQ(Selected(), 2);
}

// The assigned text names the modifiers in the fixed order Shift, Ctrl, Alt, however the case
// combines them. The cases with an empty text are keys that keep another use: launching by
// function key, the edit line's cut and paste, moving the caret and plain typing.
INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeyAssignmentTest,
    ::testing::Values(HotKeyCase{"CtrlAltLetter", 'K', ssCtrl | ssAlt, "Ctrl+Alt+K"},
                      HotKeyCase{"CtrlAltInsert", VK_INSERT, ssCtrl | ssAlt, "Ctrl+Alt+Ins"},
                      HotKeyCase{"ShiftCtrlSpace", VK_SPACE, ssShift | ssCtrl, "Shift+Ctrl+Space"},
                      HotKeyCase{"FunctionKeysLaunchInstead", VK_F5, ssShift | ssCtrl, ""},
                      HotKeyCase{"CtrlShiftC", 'C', ssCtrl | ssShift, "Shift+Ctrl+C"},
                      HotKeyCase{"CtrlDigit", '7', ssCtrl, "Ctrl+7"},
                      HotKeyCase{"CtrlXStaysTheEditLines", 'X', ssCtrl, ""},
                      HotKeyCase{"CtrlVStaysTheEditLines", 'V', ssCtrl, ""},
                      HotKeyCase{"ShiftHomeSelectsText", VK_HOME, ssShift, ""},
                      HotKeyCase{"CtrlLeftMovesTheCaret", VK_LEFT, ssCtrl, ""},
                      HotKeyCase{"ALetterAloneIsTyped", 'K', 0, ""}),
    [](const ::testing::TestParamInfo<HotKeyCase>& info) { return std::string(info.param.name); });

// A key with Shift alone does two things: its key message assigns the hot key, and the character
// made from it is still typed.
TEST_F(MainWindowKeysTest, ShiftLetterAssignsAndTypesTheCapital) {
  form_->List().Select(2);
  Press('Q', ssShift);
  ASSERT_EQ(store_.updated.size(), 1u);
  EXPECT_EQ(store_.updated[0].HotKey, "Shift+Q");
  EXPECT_EQ(TextOf(Edit()), L"Q") << "typed, which searches anew";
  EXPECT_EQ(search_.searched.back(), "Q");
}

TEST_F(MainWindowKeysTest, WithoutASelectedRowModifierKeysPassToTheLine) {
  SetLine(L"abc");
  Press('K', ssCtrl | ssAlt);
  // A combination without a row has no entry to be assigned to, and the line must not change
  // either.
  EXPECT_TRUE(store_.updated.empty());
  EXPECT_EQ(TextOf(Edit()), L"abc");
}

// -- Path completion --

struct CompletionCase {
  const char* name;
  std::wstring line;
  WORD key;
  std::wstring line_after;
};

class PathCompletionTest : public MainWindowKeysTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(PathCompletionTest, CompletesFoldersAndTheFirstRow) {
  const CompletionCase& c = GetParam();
  SetLine(c.line);
  Press(c.key);
  EXPECT_EQ(TextOf(Edit()), c.line_after);
  // Start and end both at the length of the text mean that nothing is selected and the caret is at
  // the end, ready for further typing.
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, c.line_after.size());
  EXPECT_EQ(end, c.line_after.size());
}

// For a path the search's first row is c:\files\sub, whatever folder was typed. A completion taken
// from the list therefore looks different from one that just adds a backslash to an existing
// folder.
INSTANTIATE_TEST_SUITE_P(
    Keys, PathCompletionTest,
    ::testing::Values(
        CompletionCase{"TabAfterAnExistingFolderAddsABackslash", L"c:\\windows", VK_TAB, L"c:\\windows\\"},
        CompletionCase{"TheBackslashKeyDoesTheSame", L"c:\\windows", VK_OEM_5, L"c:\\windows\\"},
        CompletionCase{"TabAfterTheBackslashTakesTheFirstRowAFolder", L"c:\\windows\\", VK_TAB, L"c:\\files\\sub\\"},
        CompletionCase{"TabOnAPrefixTakesTheFirstRow", L"c:\\wi", VK_TAB, L"c:\\files\\sub\\"},
        CompletionCase{"AnExistingFileStaysAsItIs", L"c:\\windows\\win.ini", VK_TAB, L"c:\\windows\\win.ini"},
        CompletionCase{"ACapitalDriveIsAPathForCompletion", L"C:\\windows", VK_TAB, L"C:\\windows\\"},
        CompletionCase{"TheBackslashKeyAfterAWordAddsOne", L"abc", VK_OEM_5, L"abc\\"},
        CompletionCase{"TabAfterAWordChangesNothing", L"abc", VK_TAB, L"abc"}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowKeysTest, TheEditLineWantsTab) {
  // This answer keeps dialog navigation from using Tab to move the focus, so the key can reach the
  // path completion.
  EXPECT_TRUE(::SendMessageW(Edit(), WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTTAB);
}

// -- The wheel --

struct WheelCase {
  int selected;
  int delta;
  int selected_after;
};

class WheelTest : public MainWindowKeysTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, CyclesThroughNoRow) {
  const WheelCase& c = GetParam();
  form_->List().Select(c.selected);
  // The wheel reaches the edit line, which has the focus.
  ::PostMessageW(Edit(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(c.delta))), 0);
  PumpMessagesFor(std::chrono::milliseconds(20));
  EXPECT_EQ(Selected(), c.selected_after);
}

// One notch is 120, and a negative delta moves down. Four rows and "none" make a ring of five
// places: -240 from none goes two down to row 1, and -600 goes all the way round to none. Ten
// notches up are two full rounds, and an eleventh ends on row 3. Half a notch, -60, moves nothing.
INSTANTIATE_TEST_SUITE_P(Notches, WheelTest,
                         ::testing::Values(WheelCase{-1, -120, 0}, WheelCase{2, -120, 3}, WheelCase{3, -120, -1},
                                           WheelCase{-1, 120, 3}, WheelCase{0, 120, -1}, WheelCase{-1, -240, 1},
                                           WheelCase{-1, -600, -1}, WheelCase{1, -60, 1}, WheelCase{-1, 1200, -1},
                                           WheelCase{-1, 1320, 3}));

TEST_F(MainWindowKeysTest, TheWheelShowsTheRowAndDoesNothingOnAnEmptyList) {
  ::SendMessageW(form_->handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  // Like the arrow keys, the wheel writes the row's name into the line.
  EXPECT_EQ(TextOf(Edit()), L"Calculator");
  SetLine(L"zzz");
  ::SendMessageW(form_->handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(TextOf(Edit()), L"zzz");
}

// -- The mouse --

TEST_F(MainWindowKeysTest, HoverSelectsBeyondTwoPixelsWithoutTouchingTheLine) {
  SetLine(L"");
  const POINT row1 = RowPoint(1);
  // The pointer selects the row but must leave the typed text alone, unlike the keys and the
  // wheel.
  Mouse(WM_MOUSEMOVE, 0, row1);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(TextOf(Edit()), L"");

  RECT rect{};
  ::SendMessageW(form_->ListHandle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
  ::MapWindowPoints(form_->ListHandle(), form_->handle(), reinterpret_cast<POINT*>(&rect), 2);
  // A rectangle's bottom edge lies just outside it, so bottom - 1 is the last pixel line of row 1.
  const POINT bottom_of_1{row1.x, rect.bottom - 1};
  Mouse(WM_MOUSEMOVE, 0, bottom_of_1);
  ASSERT_EQ(Selected(), 1);
  Mouse(WM_MOUSEMOVE, 0, POINT{bottom_of_1.x, bottom_of_1.y + 2});  // into row 2, but 2 px only
  EXPECT_EQ(Selected(), 1);
  Mouse(WM_MOUSEMOVE, 0, POINT{bottom_of_1.x + 1, bottom_of_1.y + 1});  // 1 px diagonally
  EXPECT_EQ(Selected(), 1);
  // Three pixels from bottom_of_1, so the move now counts and row 2 under the pointer is selected.
  Mouse(WM_MOUSEMOVE, 0, POINT{bottom_of_1.x, bottom_of_1.y + 3});
  EXPECT_EQ(Selected(), 2);

  // Over empty space below the rows the selection stays.
  RECT list{};
  ::GetClientRect(form_->ListHandle(), &list);
  ::MapWindowPoints(form_->ListHandle(), form_->handle(), reinterpret_cast<POINT*>(&list), 2);
  Mouse(WM_MOUSEMOVE, 0, POINT{row1.x, list.bottom - 5});
  EXPECT_EQ(Selected(), 2);
}

TEST_F(MainWindowKeysTest, ALeftClickLaunchesTheRowUnderThePointer) {
  // Posted to the launcher window at a point inside the row, with no hover or selection before it,
  // so the click itself has to find the row.
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(3));
  EXPECT_EQ(launcher_.starts, (std::vector<Start>{{"www.example.com", false, 0}}));
  EXPECT_FALSE(::IsWindowVisible(form_->handle()));
}

TEST_F(MainWindowKeysTest, ClicksBelowTheRowsClearTheSelectionAndALeftOneLaunchesTheText) {
  SetLine(L"note");
  form_->List().Select(0);
  RECT list{};
  ::GetClientRect(form_->ListHandle(), &list);
  ::MapWindowPoints(form_->ListHandle(), form_->handle(), reinterpret_cast<POINT*>(&list), 2);
  const POINT below{(list.left + list.right) / 2, list.bottom - 5};
  // A right click on empty space clears the selection but launches nothing.
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, below);
  EXPECT_EQ(Selected(), -1);
  EXPECT_TRUE(launcher_.starts.empty());
  // With no row under the pointer the left click acts like Enter without a selection: it launches
  // the text in the line, marked as typed.
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, POINT{2, 2});  // the window's margin
  EXPECT_EQ(launcher_.starts, (std::vector<Start>{{"note", true, 0}}));
}

}  // namespace
}  // namespace tindrel::win32
