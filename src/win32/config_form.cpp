/*
 * Shows the settings in a dialog and returns the edited copy. OnInit fills the controls from
 * values_, and on OK Read collects them back into values_ before the dialog ends; Run hands that
 * out only for IDOK. The kCheckBoxes table drives both directions, so a flag's check box is filled
 * and read through one entry. Two static functions translate the hot key between the stored form
 * and the control's form.
 */
#include "win32/config_form.h"

#include "win32/error.h"
#include "win32/wide.h"

#include <commctrl.h>

namespace tindrel::win32 {
namespace {

// Ties a check box to its caption and, through a member pointer, to its flag. A new entry is
// created, filled and read without further code, but needs its own id and room in the group box.
struct TCheckBox {
  int id;
  const char* caption_key;
  bool settings::TConfigInput::*flag;
};

// Top to bottom in the group, as the keyboard visits them.
constexpr TCheckBox kCheckBoxes[] = {
    {TFormConfig::kWindowsAddressBookId, "cbWindowsAddressBookCaption",
     &settings::TConfigInput::AutoIndexWindowsAddressBook},
    {TFormConfig::kOutlookContactsId, "cbOutlookContactsCaption", &settings::TConfigInput::AutoIndexOutlookContacts},
    {TFormConfig::kAllProgramsId, "cbAllProgramsCaption", &settings::TConfigInput::AutoIndexAllPrograms},
    {TFormConfig::kDesktopId, "cbDesktopCaption", &settings::TConfigInput::AutoIndexDesktop},
    {TFormConfig::kAdministrativeToolsId, "cbAdministrativeToolsCaption",
     &settings::TConfigInput::AutoIndexAdministrativeTools},
    {TFormConfig::kFavoritesId, "cbFavoritesCaption", &settings::TConfigInput::AutoIndexFavorites},
};

// The group box's place; its check boxes are placed within it.
constexpr int kGroupLeft = 13;
// The boxes are children of the dialog, not of the group box, so this offset is added to their
// positions.
constexpr int kGroupTop = 55;

// The length excludes the terminating zero, hence the extra unit in the buffer. The final resize
// cuts to what was really copied, so a missing control or an empty one gives empty text.
std::wstring ItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  const int length = ::GetWindowTextLengthW(item);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(item, text.data(), length + 1)));
  return text;
}

}  // namespace

TFormConfig::TFormConfig(settings::TConfigInput values, GetStringFn get_string, ExceptionSink sink)
    : TDialog(382, 450, std::move(sink)), values_(std::move(values)), get_string_(std::move(get_string)) {}

// The control wants the key in the low byte and its own HOTKEYF_ bits in the high byte: Ctrl+Alt+Z
// is key 0x5A with modifiers 0x06, so 0x065A.
WORD TFormConfig::HotKeyControlValue(settings::TShortCut shortcut) noexcept {
  BYTE modifiers = 0;
  if (shortcut & settings::scShift) modifiers |= HOTKEYF_SHIFT;
  if (shortcut & settings::scCtrl) modifiers |= HOTKEYF_CONTROL;
  if (shortcut & settings::scAlt) modifiers |= HOTKEYF_ALT;
  return MAKEWORD(LOBYTE(shortcut), modifiers);
}

// The reverse of HotKeyControlValue. Without a key the result is 0, so modifiers alone are not
// kept as a shortcut. Other control bits, such as HOTKEYF_EXT, are dropped.
settings::TShortCut TFormConfig::ShortCutOfControlValue(WORD value) noexcept {
  const BYTE key = LOBYTE(value);
  if (key == 0) return 0;
  const BYTE modifiers = HIBYTE(value);
  settings::TShortCut shortcut = key;
  if (modifiers & HOTKEYF_SHIFT) shortcut |= settings::scShift;
  if (modifiers & HOTKEYF_CONTROL) shortcut |= settings::scCtrl;
  if (modifiers & HOTKEYF_ALT) shortcut |= settings::scAlt;
  return shortcut;
}

std::optional<settings::TConfigInput> TFormConfig::Run(HWND owner) {
  // Anything but OK gives nothing, so a caller can tell a cancelled dialog from one confirmed
  // without changes.
  if (RunModal(owner) != IDOK) return std::nullopt;
  return values_;
}

void TFormConfig::OnInit() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_HOTKEY_CLASS};
  // The hot key window class must be registered before AddControl asks for it below.
  if (!::InitCommonControlsEx(&controls)) throw std::runtime_error("InitCommonControlsEx(ICC_HOTKEY_CLASS) failed");
  auto text = [this](std::string_view key) { return get_string_ ? Widen(get_string_(key)) : std::wstring(); };
  SetTitle(text("FormConfigCaption"));
  AddControl(L"STATIC", text("lblTipCaption"), SS_LEFT | SS_NOPREFIX, RECT{13, 16, 13 + 356, 16 + 33}, kTipId);

  // Created in keyboard order: the edits, the hot key, the buttons, then the
  // group with its check boxes.
  AddLabel(text("lblIncludeExtCaption"), 13, 244, kIncludeExtLabelId);
  AddControl(L"EDIT", Widen(values_.IncludeExt), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
             RECT{13, 263, 13 + 356, 263 + 21}, kIncludeExtId);
  AddLabel(text("lblIncludeDirCaption"), 13, 300, kIncludeDirLabelId);
  AddControl(L"EDIT", Widen(values_.IncludeDir), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
             RECT{13, 319, 13 + 356, 319 + 21}, kIncludeDirId);
  AddLabel(text("lblHotKeyCaption"), 13, 356, kHotKeyLabelId);
  HWND hot_key = AddControl(HOTKEY_CLASSW, L"", WS_BORDER | WS_TABSTOP, RECT{13, 375, 13 + 356, 375 + 19}, kHotKeyId);
  // No modifier is added to a key typed alone.
  ::SendMessageW(hot_key, HKM_SETRULES, 0, 0);
  ::SendMessageW(hot_key, HKM_SETHOTKEY, HotKeyControlValue(values_.HotKey), 0);
  AddControl(L"BUTTON", text("btnOkCaption"), BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{213, 412, 213 + 75, 412 + 25}, IDOK);
  AddControl(L"BUTTON", text("btnCancelCaption"), BS_PUSHBUTTON | WS_TABSTOP, RECT{294, 412, 294 + 75, 412 + 25},
             IDCANCEL);
  // The group box has no WS_TABSTOP, so Tab goes past it to the check boxes.
  AddControl(L"BUTTON", text("gbAutoIndexCaption"), BS_GROUPBOX,
             RECT{kGroupLeft, kGroupTop, kGroupLeft + 356, kGroupTop + 170}, kAutoIndexId);
  // Offsets within the group: six boxes at 24, 47 and so on to 139. The last ends at 156, inside
  // the height of 170.
  int top = 24;
  for (const TCheckBox& box : kCheckBoxes) {
    HWND check = AddControl(L"BUTTON", text(box.caption_key), BS_AUTOCHECKBOX | WS_TABSTOP,
                            RECT{kGroupLeft + 24, kGroupTop + top, kGroupLeft + 24 + 177, kGroupTop + top + 17}, box.id);
    ::SendMessageW(check, BM_SETCHECK, values_.*box.flag ? BST_CHECKED : BST_UNCHECKED, 0);
    top += 23;
  }
  ::SendMessageW(handle(), DM_SETDEFID, IDOK, 0);
  ::SetFocus(::GetDlgItem(handle(), kIncludeExtId));
}

settings::TConfigInput TFormConfig::Read() const {
  // Starting from the current values keeps any field that has no control here.
  settings::TConfigInput values = values_;
  values.IncludeExt = Narrow(ItemText(handle(), kIncludeExtId));
  values.IncludeDir = Narrow(ItemText(handle(), kIncludeDirId));
  // HKM_GETHOTKEY returns the key and modifiers in the low word, so the cast loses nothing.
  values.HotKey = ShortCutOfControlValue(
      static_cast<WORD>(::SendMessageW(::GetDlgItem(handle(), kHotKeyId), HKM_GETHOTKEY, 0, 0)));
  for (const TCheckBox& box : kCheckBoxes) {
    values.*box.flag = ::IsDlgButtonChecked(handle(), box.id) == BST_CHECKED;
  }
  return values;
}

void TFormConfig::OnCommand(int id, int) {
  if (id == IDOK) {
    // The values are read before End, while the controls still exist.
    values_ = Read();
    End(IDOK);
  } else if (id == IDCANCEL) {
    End(IDCANCEL);
  }
}

// Closing the window counts as Cancel, so edits are dropped.
void TFormConfig::OnClose() { End(IDCANCEL); }

}  // namespace tindrel::win32
