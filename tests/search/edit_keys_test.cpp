/*
 * Tests the decisions behind the edit line's keys without a window. InterpretKey turns a key and
 * the state of the line and list into an action, and says whether the edit line still gets the
 * key. The other functions tested supply what such actions need: the row the wheel moves to, the
 * text to show or copy for a row, the completed path, and which typed characters the line keeps.
 * Their results depend on the arguments alone, apart from CompletePath, which also asks a file
 * system, here a fake.
 */
#include "search/edit_keys.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tindrel::search {
namespace {

using settings::scAlt;
using settings::scCtrl;
using settings::scShift;
using A = TKeyAction;

struct KeyCase {
  const char* name;
  // In order: the key, the modifiers held, the number of rows, the selected row with -1 for none,
  // and whether the line is blank. {kKeyEscape, 0, 3, 1, false} is therefore Esc with three rows,
  // the second selected and text in the line.
  TKeyState state;
  TKeyDecision decision;
};

// A decision that consumes the key, so the edit line does not see it. The row matters for Move and
// Launch, where -1 means no row; the other actions leave it at -1.
TKeyDecision Taken(A action, int row = -1) { return TKeyDecision{action, true, row}; }
// The default decision: no action, and the key goes on to the edit line for typing, caret moves or
// its own clipboard handling.
TKeyDecision Passed() { return TKeyDecision{}; }
// The expected shortcut joins the sc flags and the key code with a bitwise or. The ss modifiers of
// the key state are a separate set of flags, so InterpretKey has to translate them.
TKeyDecision Assigned(settings::TShortCut shortcut) {
  TKeyDecision d = Taken(A::AssignHotKey);
  d.shortcut = shortcut;
  return d;
}
// Tab and the backslash key give the same action; the flag tells them apart because CompletePath
// treats them differently after a plain word.
TKeyDecision Completed(bool backslash_key) {
  TKeyDecision d = Taken(A::Complete);
  d.backslash_key = backslash_key;
  return d;
}

class InterpretKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Compares the whole decision, so a wrong row, shortcut or consumed flag fails even when the
// action is right.
TEST_P(InterpretKeyTest, DecidesTheAction) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(InterpretKey(c.state), c.decision);
}

// Three rows unless said otherwise.
INSTANTIATE_TEST_SUITE_P(
    Rules, InterpretKeyTest,
    ::testing::Values(
        // Function keys pick the row of their number when there is one, then
        // launch; the edit line still sees them.
        KeyCase{"F1PicksTheFirstRow", {kKeyF1, 0, 3, -1, false}, TKeyDecision{A::Launch, false, 0}},
        KeyCase{"F3PicksTheThird", {kKeyF1 + 2, ssCtrl, 3, 0, true}, TKeyDecision{A::Launch, false, 2}},
        KeyCase{"F4BeyondTheRowsKeepsTheSelection", {kKeyF1 + 3, 0, 3, 1, false}, TKeyDecision{A::Launch, false, 1}},
        KeyCase{"F24WithNoRowsLaunchesTheText", {kKeyF24, 0, 0, -1, false}, TKeyDecision{A::Launch, false, -1}},
        // Esc.
        KeyCase{"EscClearsALineWithText", {kKeyEscape, 0, 3, 1, false}, Taken(A::ClearLine)},
        KeyCase{"EscOnABlankLineHides", {kKeyEscape, ssShift, 3, -1, true}, Taken(A::Hide)},
        // The selection cycles through -1.
        KeyCase{"DownFromNone", {kKeyDown, 0, 3, -1, true}, Taken(A::Move, 0)},
        KeyCase{"DownOneDown", {kKeyDown, 0, 3, 0, true}, Taken(A::Move, 1)},
        KeyCase{"DownFromTheLast", {kKeyDown, 0, 3, 2, true}, Taken(A::Move, -1)},
        KeyCase{"DownOnAnEmptyList", {kKeyDown, 0, 0, -1, true}, Taken(A::Nothing)},
        KeyCase{"UpFromNone", {kKeyUp, 0, 3, -1, true}, Taken(A::Move, 2)},
        KeyCase{"UpFromTheFirst", {kKeyUp, 0, 3, 0, true}, Taken(A::Move, -1)},
        KeyCase{"ShiftUpOneUp", {kKeyUp, ssShift, 3, 2, true}, Taken(A::Move, 1)},
        KeyCase{"UpOnAnEmptyList", {kKeyUp, 0, 0, -1, true}, Taken(A::Nothing)},
        KeyCase{"PageDownToTheLast", {kKeyNext, 0, 3, -1, true}, Taken(A::Move, 2)},
        KeyCase{"PageUpToTheFirst", {kKeyPrior, 0, 3, 2, true}, Taken(A::Move, 0)},
        KeyCase{"PageDownOnAnEmptyList", {kKeyNext, 0, 0, -1, true}, Taken(A::Nothing)},
        KeyCase{"PageUpOnAnEmptyList", {kKeyPrior, ssCtrl, 0, -1, true}, Taken(A::Nothing)},
        // Enter keeps the selection and launches it or the text.
        KeyCase{"EnterOnARow", {kKeyReturn, ssCtrl, 3, 1, true}, Taken(A::Launch, 1)},
        KeyCase{"EnterWithoutARow", {kKeyReturn, 0, 3, -1, false}, Taken(A::Launch, -1)},
        // Delete needs a row; its modifiers choose.
        KeyCase{"CtrlDeleteRemovesTheEntry", {kKeyDelete, ssCtrl, 3, 0, true}, Taken(A::DeleteEntry)},
        KeyCase{"CtrlAltDeleteRemovesTheEntry", {kKeyDelete, ssCtrl | ssAlt, 3, 0, true}, Taken(A::DeleteEntry)},
        KeyCase{"AltDeleteClearsTheHotKey", {kKeyDelete, ssAlt, 3, 0, true}, Taken(A::ClearHotKey)},
        KeyCase{"DeleteOnARowDoesNothing", {kKeyDelete, 0, 3, 0, true}, Taken(A::Nothing)},
        KeyCase{"ShiftDeleteOnARowDoesNothing", {kKeyDelete, ssShift, 3, 0, true}, Taken(A::Nothing)},
        KeyCase{"DeleteWithoutARowEditsTheLine", {kKeyDelete, ssCtrl, 3, -1, false}, Passed()},
        // Ctrl+C copies a row, or the line's selection without one.
        KeyCase{"CtrlCCopiesTheRow", {kKeyC, ssCtrl, 3, 2, true}, Taken(A::Copy)},
        KeyCase{"CtrlCWithoutARowIsTheLinesCopy", {kKeyC, ssCtrl, 3, -1, false}, Passed()},
        KeyCase{"CtrlShiftCIsAHotKey", {kKeyC, ssCtrl | ssShift, 3, 2, true}, Assigned(scShift | scCtrl | kKeyC)},
        KeyCase{"CtrlAltCIsAHotKey", {kKeyC, ssCtrl | ssAlt, 3, 2, true}, Assigned(scCtrl | scAlt | kKeyC)},
        KeyCase{"ALoneCIsTyped", {kKeyC, 0, 3, 2, true}, Passed()},
        // Completion, whatever the modifiers and the selection.
        KeyCase{"TabCompletes", {kKeyTab, 0, 0, -1, false}, Completed(false)},
        KeyCase{"ShiftTabCompletes", {kKeyTab, ssShift, 3, 1, false}, Completed(false)},
        KeyCase{"TheBackslashKeyCompletes", {kKeyBackslash, 0, 3, -1, false}, Completed(true)},
        // Hot keys: a modifier combination on a selected row.
        KeyCase{"CtrlAltLetter", {'K', ssCtrl | ssAlt, 3, 1, true}, Assigned(scCtrl | scAlt | 'K')},
        KeyCase{"ShiftLetter", {'Q', ssShift, 3, 1, true}, Assigned(scShift | 'Q')},
        KeyCase{"CtrlDigit", {'7', ssCtrl, 3, 0, true}, Assigned(scCtrl | '7')},
        KeyCase{"ShiftCtrlSpace", {' ', ssShift | ssCtrl, 3, 0, true}, Assigned(scShift | scCtrl | ' ')},
        KeyCase{"CtrlXIsTheLinesCut", {kKeyX, ssCtrl, 3, 0, true}, Passed()},
        KeyCase{"CtrlVIsTheLinesPaste", {kKeyV, ssCtrl, 3, 0, true}, Passed()},
        KeyCase{"CtrlAltVIsAHotKey", {kKeyV, ssCtrl | ssAlt, 3, 0, true}, Assigned(scCtrl | scAlt | kKeyV)},
        KeyCase{"ShiftHomeSelectsText", {kKeyHome, ssShift, 3, 0, true}, Passed()},
        KeyCase{"ShiftEndSelectsText", {kKeyEnd, ssShift, 3, 0, true}, Passed()},
        KeyCase{"CtrlLeftMovesTheCaret", {kKeyLeft, ssCtrl, 3, 0, true}, Passed()},
        KeyCase{"CtrlRightMovesTheCaret", {kKeyRight, ssCtrl, 3, 0, true}, Passed()},
        KeyCase{"ShiftAloneIsNoHotKey", {kKeyShift, ssShift, 3, 0, true}, Passed()},
        KeyCase{"CtrlAloneIsNoHotKey", {kKeyControl, ssCtrl, 3, 0, true}, Passed()},
        KeyCase{"AltAloneIsNoHotKey", {kKeyMenu, ssAlt, 3, 0, true}, Passed()},
        KeyCase{"NoRowNoHotKey", {'K', ssCtrl | ssAlt, 3, -1, true}, Passed()},
        KeyCase{"ALetterAloneIsTyped", {'K', 0, 3, 1, true}, Passed()}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeepsCharacter, DropsEnterEscBackslashAndTab) {
  // 27 is the Esc character. The cast is there for the message: since C++20 a char32_t cannot be
  // written to a narrow stream.
  for (char32_t dropped : {U'\r', char32_t{27}, U'\\', U'\t'}) EXPECT_FALSE(KeepsCharacter(dropped)) << static_cast<std::uint32_t>(dropped);
  // The line feed stays although the carriage return is dropped, and so does 3, the control
  // character that Ctrl+C produces.
  for (char32_t kept : {U'a', U'Q', U' ', U'\n', U'记', char32_t{3}}) EXPECT_TRUE(KeepsCharacter(kept)) << static_cast<std::uint32_t>(kept);
}

struct WheelCase {
  int selected;
  int count;
  int delta;
  // The row selected afterwards, -1 for none; nullopt when the list is empty and there is nothing
  // to select.
  std::optional<int> after;
};

// A step is 120 units, negative for down, and the selection runs round count + 1 places because -1
// is one of them. With 3 rows, -480 is four steps down over four places and ends where it began,
// and 1080 is nine steps up, the same as one, so -1 becomes 2. With 14 rows, thirty steps are two
// full rounds and row 5 stays. Less than a step, as with -60, moves nothing.
TEST(WheelSelection, CyclesThroughNoRow) {
  const WheelCase cases[] = {
      {-1, 3, -120, 0},  {2, 3, -120, -1}, {-1, 3, 120, 2},   {0, 3, 120, -1},    {-1, 3, -240, 1},
      {-1, 3, -480, -1}, {1, 3, -60, 1},   {-1, 3, 960, -1},  {-1, 3, 1080, 2},   {-1, 0, -120, std::nullopt},
      {-1, 1, -120, 0},  {0, 1, -120, -1}, {-1, 14, 120, 13}, {13, 14, -120, -1}, {5, 14, -120 * 30, 5},
  };
  for (const WheelCase& c : cases) {
    EXPECT_EQ(WheelSelection(c.selected, c.count, c.delta), c.after)
        << "from " << c.selected << " of " << c.count << " by " << c.delta;
  }
}

// Sets only the fields that the text functions are tested on; the rest keep their defaults.
index::TFileData Row(index::TFileType type, std::string name, std::string path, std::string param = "") {
  index::TFileData entry;
  entry.FileType = type;
  entry.FileName = std::move(name);
  entry.FilePath = std::move(path);
  entry.FileParam = std::move(param);
  return entry;
}

TEST(SelectedRowText, IsThePathWhileBrowsingAFolderAndTheNameOtherwise) {
  const index::TFileData file = Row(index::ftManual, "sub", "c:\\files\\sub");
  EXPECT_EQ(SelectedRowText(file, "c:\\files\\"), "c:\\files\\sub");
  EXPECT_EQ(SelectedRowText(file, "sub"), "sub");
  // Only the drive letter's case differs from the first check, yet the name comes back:
  // SelectedRowText does not fold the text, so a caller gets the path only for a folder typed in
  // lower case.
  EXPECT_EQ(SelectedRowText(file, "C:\\files\\"), "sub") << "the text as typed, not lower-cased";
}

TEST(CopyTextOf, PathAndParametersForFilesTheNameForTheRest) {
  EXPECT_EQ(CopyTextOf(Row(index::ftInner, "Calculator", "calc.exe", " /x")), "calc.exe /x");
  EXPECT_EQ(CopyTextOf(Row(index::ftAuto, "a.txt", "c:\\a.txt")), "c:\\a.txt");
  EXPECT_EQ(CopyTextOf(Row(index::ftManual, "d", "c:\\d", "p")), "c:\\dp");
  for (index::TFileType type : {index::ftCommand, index::ftUrl, index::ftEmail, index::ftGoogle, index::ftContact,
                                index::ftOutlook}) {
    // The row has a path and parameters too, which shows that these types ignore both.
    EXPECT_EQ(CopyTextOf(Row(type, "the name", "the path", "x")), "the name") << type;
  }
}

struct CompletionCase {
  const char* name;
  std::string line;
  bool backslash_key;
  // The text of the first row in the list, or nullopt when the list is empty.
  std::optional<std::string> first_row;
  // The line after completion, or nullopt when it is to stay as it is.
  std::optional<std::string> after;
};

class CompletePathTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletePathTest, CompletesFoldersAndTheFirstRow) {
  testing::FakeFileSystem files;
  // The fake compares paths exactly, so the folder is entered once for each spelling of the drive
  // letter that the cases use.
  files.folders = {"c:\\windows", "C:\\windows", "c:\\files\\sub"};
  files.file_paths = {"c:\\windows\\win.ini"};
  const CompletionCase& c = GetParam();
  // The view points into the string held by the case, which outlives the call. A missing row has
  // to stay nullopt and not become an empty view.
  const std::optional<std::string_view> first = c.first_row ? std::optional<std::string_view>(*c.first_row) : std::nullopt;
  EXPECT_EQ(CompletePath(c.line, c.backslash_key, files, first), c.after);
}

// An existing folder comes first: "c:\windows" gains a backslash although a first row is given.
// Once the line ends in a backslash, or is only a prefix, the first row replaces it, and a row
// that is a folder gets a backslash as well. Blanks are ignored for the lookup but kept in the
// line, so " c:\windows " becomes " c:\windows \". After a plain word only the backslash key adds
// anything.
INSTANTIATE_TEST_SUITE_P(
    Lines, CompletePathTest,
    ::testing::Values(
        CompletionCase{"AnExistingFolderGetsABackslash", "c:\\windows", false, "c:\\x", "c:\\windows\\"},
        CompletionCase{"TheBackslashKeyTheSame", "c:\\windows", true, std::nullopt, "c:\\windows\\"},
        CompletionCase{"BlanksAroundStayInTheLine", " c:\\windows ", false, std::nullopt, " c:\\windows \\"},
        CompletionCase{"ACapitalDriveIsAPath", "C:\\windows", false, std::nullopt, "C:\\windows\\"},
        CompletionCase{"AfterTheBackslashTheFirstRowAFolder", "c:\\windows\\", false, "c:\\files\\sub",
                       "c:\\files\\sub\\"},
        CompletionCase{"APrefixTakesTheFirstRowAFile", "c:\\wi", false, "c:\\windows\\win.ini", "c:\\windows\\win.ini"},
        CompletionCase{"APrefixWithNoRowsStays", "c:\\wi", true, std::nullopt, std::nullopt},
        CompletionCase{"AnExistingFileStays", "c:\\windows\\win.ini", false, "c:\\files\\sub", std::nullopt},
        CompletionCase{"TheBackslashKeyAfterAWordAddsOne", "abc", true, "c:\\files\\sub", "abc\\"},
        CompletionCase{"TabAfterAWordChangesNothing", "abc", false, "c:\\files\\sub", std::nullopt}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tindrel::search
