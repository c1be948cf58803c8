/*
 * Turns a key press, a wheel turn or a completion request into a result for the caller to carry
 * out; nothing here changes the list or the edit line itself. InterpretKey works from a snapshot
 * of key, modifiers and selection, where -1 stands for no selected row. Its Complete decision
 * carries the backslash_key flag that CompletePath takes. No state is kept between calls, and only
 * CompletePath asks the file system.
 */
#include "search/edit_keys.h"

#include "search/classify.h"
#include "text/case_fold.h"
#include "text/trim.h"

namespace tindrel::search {
namespace {

TKeyDecision Taken(TKeyAction action, int row = -1) { return TKeyDecision{action, true, row}; }

TKeyDecision Passed() { return TKeyDecision{}; }

// Keys that only move the caret or are modifiers themselves never become
// hot keys.
bool EditingKey(std::uint16_t key) {
  switch (key) {
    case kKeyShift:
    case kKeyControl:
    case kKeyMenu:
    case kKeyHome:
    case kKeyEnd:
    case kKeyLeft:
    case kKeyRight:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Function keys are tested before everything else, so they launch whatever modifiers are held and
// can never become hot keys.
TKeyDecision InterpretKey(const TKeyState& state) {
  const int count = state.count;
  const int selected = state.selected;
  const bool shift = (state.shift & ssShift) != 0;
  const bool ctrl = (state.shift & ssCtrl) != 0;
  const bool alt = (state.shift & ssAlt) != 0;

  if (state.key >= kKeyF1 && state.key <= kKeyF24) {
    // Picks the row of its number when there is one, then acts as Enter;
    // the edit line still sees the key.
    const int row = state.key - kKeyF1;
    // F3 (114) gives row 2. With only two rows it falls back to the selection, and a selection of
    // -1 launches the typed text.
    return TKeyDecision{TKeyAction::Launch, false, row < count ? row : selected};
  }
  switch (state.key) {
    case kKeyEscape:
      return Taken(state.line_blank ? TKeyAction::Hide : TKeyAction::ClearLine);
    case kKeyDown:
      if (count == 0) return Taken(TKeyAction::Nothing);
      // Having no row is one stop in the cycle: with three rows, Down goes -1, 0, 1, 2 and back to
      // -1. Up runs the same cycle backwards.
      return Taken(TKeyAction::Move, selected == -1 ? 0 : selected == count - 1 ? -1 : selected + 1);
    case kKeyUp:
      if (count == 0) return Taken(TKeyAction::Nothing);
      return Taken(TKeyAction::Move, selected == -1 ? count - 1 : selected == 0 ? -1 : selected - 1);
    case kKeyNext:
      return count == 0 ? Taken(TKeyAction::Nothing) : Taken(TKeyAction::Move, count - 1);
    case kKeyPrior:
      return count == 0 ? Taken(TKeyAction::Nothing) : Taken(TKeyAction::Move, 0);
    case kKeyReturn:
      return Taken(TKeyAction::Launch, selected);
    case kKeyDelete:
      if (selected < 0) return Passed();  // the edit line deletes a character
      // Ctrl is tested before Alt, so with both held the entry is deleted.
      if (ctrl) return Taken(TKeyAction::DeleteEntry);
      if (alt) return Taken(TKeyAction::ClearHotKey);
      return Taken(TKeyAction::Nothing);
    case kKeyC:
      // Only plain Ctrl+C copies. With Shift or Alt added, the key goes on to the hot key rule
      // below.
      if (ctrl && !shift && !alt) {
        // With no row, the edit line's own copy.
        return selected < 0 ? Passed() : Taken(TKeyAction::Copy);
      }
      break;
    case kKeyBackslash:
    case kKeyTab: {
      TKeyDecision complete = Taken(TKeyAction::Complete);
      complete.backslash_key = state.key == kKeyBackslash;
      return complete;
    }
    default:
      break;
  }
  // Any other key with a modifier becomes the selected entry's hot key,
  // except the edit line's cut and paste.
  if (EditingKey(state.key) || !(shift || ctrl || alt) || selected < 0) return Passed();
  settings::TShortCut shortcut = static_cast<settings::TShortCut>(state.key & 0xFF);
  if (shift) shortcut |= settings::scShift;
  if (ctrl) shortcut |= settings::scCtrl;
  if (alt) shortcut |= settings::scAlt;
  // The comparison is exact, so Ctrl+Shift+X can still become a hot key.
  if (shortcut == (settings::scCtrl | kKeyX) || shortcut == (settings::scCtrl | kKeyV)) return Passed();
  TKeyDecision assign = Taken(TKeyAction::AssignHotKey);
  assign.shortcut = shortcut;
  return assign;
}

bool KeepsCharacter(char32_t character) {
  // The character arrives even when the key was consumed. Without this, the backslash CompletePath
  // appends would be followed by a second one.
  return character != U'\r' && character != 27 && character != U'\\' && character != U'\t';
}

std::optional<int> WheelSelection(int selected, int count, int delta) {
  if (count <= 0) return std::nullopt;
  // One notch toward the user is +1; -1 (no row) is a place of its own.
  const int notches = -(delta / 120);
  const int places = count + 1;
  // Shifts -1..count-1 to 0..count, wraps, and shifts back. With 3 rows and row 2 selected, one
  // notch down gives 8 % 4 - 1 = -1. The second remainder keeps large upward turns from going
  // negative.
  return ((selected + notches + count + 2) % places + places) % places - 1;
}

std::string SelectedRowText(const index::TFileData& entry, std::string_view typed) {
  return IsDir(typed) ? entry.FilePath : entry.FileName;
}

std::string CopyTextOf(const index::TFileData& entry) {
  const bool file =
      entry.FileType == index::ftInner || entry.FileType == index::ftAuto || entry.FileType == index::ftManual;
  return file ? entry.FilePath + entry.FileParam : entry.FileName;
}

std::optional<std::string> CompletePath(std::string_view line, bool backslash_key,
                                        const platform::IFileSystem& files,
                                        std::optional<std::string_view> first_row_path) {
  const std::string_view typed = text::Trim(line);
  if (IsDir(text::ToLowerUtf8(typed))) {
    if (files.DirectoryExists(typed) && !typed.ends_with('\\')) return std::string(line) + "\\";
    if (!files.FileExists(typed) && first_row_path) {
      std::string path(*first_row_path);
      if (files.DirectoryExists(path)) path += '\\';
      return path;
    }
    return std::nullopt;
  }
  // Outside folder paths the backslash key must still type its character, which KeepsCharacter
  // drops, so it is added here. Tab leaves the line alone.
  if (backslash_key) return std::string(line) + "\\";
  return std::nullopt;
}

}  // namespace tindrel::search
