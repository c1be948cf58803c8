// What the keys of the edit line and the mouse wheel do. The launcher is
// driven from its one edit line: a key, its modifiers and the list's
// selection decide one action (move the selection, launch, clear the line or
// hide, delete the entry, clear or assign its hot key, copy, complete a
// path) or let the edit line have the key. The window only carries the
// action out; the decision is made here, where it is tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "index/file_data.h"
#include "platform/file_system.h"
#include "search/launcher.h"
#include "settings/hot_key_text.h"

namespace tindrel::search {

// The virtual-key codes the rules name.
inline constexpr std::uint16_t kKeyTab = 9;
inline constexpr std::uint16_t kKeyReturn = 13;
inline constexpr std::uint16_t kKeyShift = 16;
inline constexpr std::uint16_t kKeyControl = 17;
inline constexpr std::uint16_t kKeyMenu = 18;  // Alt
inline constexpr std::uint16_t kKeyEscape = 27;
inline constexpr std::uint16_t kKeyPrior = 33;  // Page Up
inline constexpr std::uint16_t kKeyNext = 34;   // Page Down
inline constexpr std::uint16_t kKeyEnd = 35;
inline constexpr std::uint16_t kKeyHome = 36;
inline constexpr std::uint16_t kKeyLeft = 37;
inline constexpr std::uint16_t kKeyUp = 38;
inline constexpr std::uint16_t kKeyRight = 39;
inline constexpr std::uint16_t kKeyDown = 40;
inline constexpr std::uint16_t kKeyDelete = 46;
inline constexpr std::uint16_t kKeyC = 67;
inline constexpr std::uint16_t kKeyX = 88;
inline constexpr std::uint16_t kKeyV = 86;
inline constexpr std::uint16_t kKeyF1 = 112;
inline constexpr std::uint16_t kKeyF24 = 135;
inline constexpr std::uint16_t kKeyBackslash = 220;  // the backslash key of a US layout

enum class TKeyAction {
  PassThrough,   // the edit line handles the key as it would anyway
  Nothing,       // the key is taken and nothing happens
  Move,          // select `row` (-1: none) and show it in the line
  Launch,        // select `row`, then launch it, or the typed text when none
  ClearLine,     // empty the line, which searches anew
  Hide,          // hide the window
  DeleteEntry,   // remove the selected row and its stored entry
  ClearHotKey,   // take the selected entry's hot key away
  Copy,          // the selected entry's text to the clipboard
  Complete,      // path completion (`backslash_key` says which key)
  AssignHotKey,  // `shortcut` becomes the selected entry's hot key
};

// The state a key is pressed in.
struct TKeyState {
  std::uint16_t key = 0;
  TShiftState shift = 0;
  int count = 0;            // rows in the list
  int selected = -1;        // the selected row, -1 for none
  bool line_blank = true;   // the line holds nothing but blanks
};

struct TKeyDecision {
  TKeyAction action = TKeyAction::PassThrough;
  // Whether the edit line's own handling of the key is skipped. The
  // character the key makes still comes (see KeepsCharacter).
  bool consumed = false;
  int row = -1;                     // Move and Launch
  bool backslash_key = false;       // Complete
  settings::TShortCut shortcut = 0;  // AssignHotKey

  friend bool operator==(const TKeyDecision&, const TKeyDecision&) = default;
};

// edKeyDown's rules, tried in order; the first whose key matches decides.
TKeyDecision InterpretKey(const TKeyState& state);

// edKeyPress: false drops the character (Enter, Esc, backslash, Tab).
bool KeepsCharacter(char32_t character);

// The selection after `delta` of the wheel (WHEEL_DELTA 120 a notch; one
// notch toward the user moves down), cycling through -1 (no row), 0 ... n-1.
// None when the list is empty.
std::optional<int> WheelSelection(int selected, int count, int delta);

// The text the line shows for a selected row: the row's path when the line,
// as typed, is a folder path, otherwise its name.
std::string SelectedRowText(const index::TFileData& entry, std::string_view typed);

// What Ctrl+C copies of an entry: path and parameters run together for
// built-in entries, files and folders; the name for every other kind.
std::string CopyTextOf(const index::TFileData& entry);

// Path completion of the line (Tab or the backslash key): the line's new
// text, or none to leave it. `first_row_path` is the first row's FilePath
// when the list has rows.
std::optional<std::string> CompletePath(std::string_view line, bool backslash_key,
                                        const platform::IFileSystem& files,
                                        std::optional<std::string_view> first_row_path);

}  // namespace tindrel::search
