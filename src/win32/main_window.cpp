/*
 * Runs a popup search window: text in the edit line fills a list box, and keys, mouse, tray clicks
 * and hot keys select or launch its rows. Windows messages enter through StaticWndProc and
 * EditProc, which pass them to member functions inside CallbackBoundary, so an exception goes to
 * ApplicationException instead of back into Windows. A text change leads to edChange, then
 * FillList, then RequestIcons; loaded icons return later through kIconMessage and are matched to
 * their row by sync_id_. The edit line's icon is a borrowed handle, so RefreshEditIcon has to
 * follow changes to the rows, the selection or the DPI. ApplyDpi has to run before the window is
 * centred, because the window's size comes from the scaled background.
 */
#include "win32/main_window.h"

#include "search/edit_keys.h"
#include "win32/config_form.h"
#include "win32/user_guide.h"
#include "search/incremental_search.h"
#include "win32/clipboard.h"
#include "win32/dpi.h"
#include "win32/error.h"
#include "win32/resources.h"
#include "win32/wide.h"

#include <commctrl.h>
#include <shellapi.h>
#include <oleauto.h>
#include <windowsx.h>

#include <cmath>

namespace tindrel::win32 {
namespace {

// A tray click this soon after the click elsewhere hid the window (the
// taskbar took the activation first) still means "hide", not "show again".
constexpr DWORD kTrayClickAfterHideMs = 500;

// Places a control by its edges: a RECT of 10, 20, 110, 50 becomes position 10, 20 and size 100 x
// 30. Z-order and activation stay as they are, so a new layout does not move the focus.
void MoveControl(HWND control, const RECT& r) {
  if (!::SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(control)");
  }
}

// The child starts visible but with no size; LayoutControls gives it its place. Windows takes a
// child's id in the menu parameter, hence the cast. Failure throws, so callers need not test for
// null.
HWND CreateChild(HWND parent, HINSTANCE instance, const wchar_t* window_class, DWORD style, int id, DWORD ex_style = 0) {
  HWND child = ::CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (!child) ThrowLastError("CreateWindowExW(" + Narrow(window_class) + ")");
  return child;
}

// Returns a view into the caller's characters, so it must not outlive them. The callers here pass
// the temporary from EditText() and finish with the view within the same expression. Text of
// nothing but blanks gives an empty view.
std::wstring_view TrimmedView(std::wstring_view text) {
  // Leading and trailing spaces and control characters.
  while (!text.empty() && text.front() <= L' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= L' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// The whole part of the result is the day and the fraction the time of day, so .75 is 18:00.
// StartOfYesterday relies on this when it rounds down.
double LocalNow() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  double days = 0;
  if (!::SystemTimeToVariantTime(&now, &days)) throw std::runtime_error("SystemTimeToVariantTime failed");
  return days;
}

void TFormMain::RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class can be registered once per module, so a second window in the same process uses the
  // existing registration instead of failing.
  if (::GetClassInfoExW(instance, TFormMain::kClassName, &existing)) return;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &TFormMain::StaticWndProc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconW(instance, kMainIconResource);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // the window paints its whole client area itself
  wc.lpszClassName = TFormMain::kClassName;
  if (!::RegisterClassExW(&wc)) ThrowLastError("RegisterClassExW(TFormMain)");
}

// The order of the steps matters: the info panel needs its label, the commands take the tray icon
// by reference, and ApplyDpi uses the tray icon and the controls. Messages already arrive during
// CreateWindowExW, while the later members are still empty.
TFormMain::TFormMain(HINSTANCE instance, TFormMainServices services)
    : instance_(instance),
      services_(std::move(services)),
      sink_([this](std::exception_ptr error) { ApplicationException(error); }),
      look_(instance),
      shadow_(instance) {
  RegisterWindowClass(instance);
  // Created hidden: the program starts without showing anything. A tool
  // window owned by the shadow: no taskbar button, always above its shadow.
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, kCaption, WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                  kClientWidth, kClientHeight, shadow_.handle(), nullptr, instance, this);
  // WM_NCCREATE has already handed the window to window_.
  if (!window) ThrowLastError("CreateWindowExW(TFormMain)");

  CreateControls();
  info_panel_.emplace(handle(), lbl_info_, services_.info);
  tray_icon_ = std::make_unique<TTrayIcon>(handle(), nullptr, kCaption);
  TCommandTargets targets(services_.settings, services_.store, *tray_icon_, handle());
  targets.GetString = services_.GetString;
  targets.ShowAbout = services_.ShowAbout;
  targets.RowsChanged = [this] { edChange(); };
  // The old registrations go first; RegHotKey then reads the main hot key from the settings again,
  // so a changed key takes effect. The lambda uses hot_keys_, which is created further down, so it
  // must not be called before the constructor has finished.
  targets.ReregisterHotKey = [this] {
    hot_keys_->UnregHotKey();
    RegHotKey();
  };
  targets.index = services_.index;
  targets.contacts = services_.contacts;
  targets.integration = services_.integration;
  targets.RunConfigDialog = services_.RunConfigDialog;
  // A dialog supplied through the services takes precedence; the built-in TFormConfig is used when
  // there is none.
  if (!targets.RunConfigDialog) {
    targets.RunConfigDialog = [this](const settings::TConfigInput& values) {
      TFormConfig form(values, services_.GetString, sink_);
      return form.Run(handle());
    };
  }
  targets.OpenHelp = [this] { OpenUserGuide(); };
  commands_ = std::make_unique<TWindowCommands>(std::move(targets));
  hot_keys_ = std::make_unique<TEntryHotKeys>(handle(), services_.store, services_.TextToShortCut,
                                              services_.ShortCutToText);
  // Gives the window its real size, shape, fonts and icons. The window was created with the
  // unscaled client size and the controls with none.
  ApplyDpi(DpiOfWindow(handle()));
}

TFormMain::~TFormMain() {
  // Tells WM_DESTROY that this is not the user closing the program, so no WM_QUIT is posted to a
  // message loop that may still be in use.
  closing_from_destructor_ = true;
  hot_keys_.reset();
  // The commands hold a reference to the tray icon, so they are released before it. The window
  // goes last, because the objects above were given its handle.
  commands_.reset();
  tray_icon_.reset();
  window_.reset();
}

void TFormMain::CreateControls() {
  ed_ = CreateChild(handle(), instance_, L"EDIT", ES_AUTOHSCROLL | ES_LEFT, kEditId);
  // TEditEx: the window sees the edit line's keys and characters first.
  if (!::SetWindowSubclass(ed_, &TFormMain::EditProc, 1, reinterpret_cast<DWORD_PTR>(this))) {
    ThrowLastError("SetWindowSubclass(ed)");
  }
  // SS_NOPREFIX shows an ampersand in the text as it is, instead of underlining the character
  // after it.
  lbl_info_ = CreateChild(handle(), instance_, L"STATIC", SS_LEFT | SS_NOPREFIX, kInfoId);
  // Disabled, so the mouse reaches the window; no scroll bars, no border.
  list_.Attach(CreateChild(handle(), instance_, L"LISTBOX",
                           LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_DISABLED,
                           kListId));
}

// Rebuilds all that depends on the scale. look_ must be updated first, since the sizes, fonts and
// icons below are read from it. Both a move to another monitor and WM_DPICHANGED come through
// here.
void TFormMain::ApplyDpi(UINT dpi) {
  look_.Apply(dpi);
  tray_icon_->SetIcon(look_.TrayIcon());
  const TPremultipliedBitmap& background = look_.Background();
  if (!::SetWindowPos(handle(), nullptr, 0, 0, background.width, background.height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(TFormMain)");
  }
  // The window is clipped to the opaque part of the picture. After a successful SetWindowRgn the
  // system owns the region, so it is released from its holder; on failure the holder still frees
  // it.
  UniqueRegion region = OpaqueRegion(background);
  if (!::SetWindowRgn(handle(), region.get(), TRUE)) ThrowLastError("SetWindowRgn");
  region.release();  // the window owns it now

  LayoutControls();
  for (int i = 0; i < list_.Count(); ++i) {
    TListRow& row = list_.Row(i);
    // Icons borrowed from look_ are fetched again for the new scale. A shell icon owned by its row
    // stays, as look_ has no replacement for it.
    if (!row.owned_icon) row.icon = look_.RowIconFor(row.entry);
    ::SendMessageW(list_.handle(), LB_SETITEMHEIGHT, static_cast<WPARAM>(i), TResultList::RowHeight(dpi));
  }
  // The edit line may still hold an icon handle from before the change of scale.
  RefreshEditIcon();

  // The shadow is a separate top-level window, so it needs the position in screen coordinates.
  RECT rect{};
  if (!::GetWindowRect(handle(), &rect)) ThrowLastError("GetWindowRect");
  shadow_.Update(background, POINT{rect.left, rect.top});
  ::InvalidateRect(handle(), nullptr, TRUE);
}

void TFormMain::LayoutControls() {
  MoveControl(ed_, look_.EditRect());
  MoveControl(lbl_info_, look_.InfoLabelRect());
  MoveControl(list_.handle(), look_.ListRect());
  // A control keeps using the font handle it was last given, so the new font has to be sent to
  // each of them after a change of scale.
  for (HWND control : {ed_, lbl_info_, list_.handle()}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(look_.Font()), TRUE);
  }
}

// -- Visibility --

bool TFormMain::Showing() const noexcept { return ::IsWindowVisible(handle()) != FALSE; }

void TFormMain::ShowOrHide() {
  if (Showing()) {
    HideSelf();
  } else {
    ShowSelf();
  }
}

void TFormMain::PlaceOnMonitorOf(POINT point) {
  HMONITOR monitor = ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
  const UINT dpi = DpiOfMonitor(monitor);
  // The DPI comes before the centring, because the background's size depends on it. When the move
  // then raises WM_DPICHANGED for the same DPI, that handler finds nothing to do and leaves the
  // position alone.
  if (dpi != look_.Dpi()) ApplyDpi(dpi);
  const POINT origin = CentredIn(WorkAreaOf(monitor), look_.Background().width, look_.Background().height);
  if (!::SetWindowPos(handle(), nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(TFormMain)");
  }
  // The shadow does not follow its owned window by itself, so each move of the window is repeated
  // for it.
  shadow_.MoveTo(origin);
}

void TFormMain::ShowSelf() {
  // When the window is already visible, the position, rows and selection stay, and just the
  // foreground and the focus are claimed.
  if (!Showing()) {
    // Rows another process stored (the command-line add) show from now on.
    if (services_.RefreshIndex && services_.RefreshIndex()) edChange();
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);  // stays 0, 0 (the primary monitor) when there is no cursor
    PlaceOnMonitorOf(cursor);  // FormShow
    // The first mouse move after a show is measured from the client area's corner, so it nearly
    // always passes the distance test in FormMouseMove and selects the row under the mouse.
    cur_point_ = POINT{0, 0};
    shadow_.Show();
    ::ShowWindow(handle(), SW_SHOW);
  }
  ::SetForegroundWindow(handle());
  ::SetFocus(ed_);
}

void TFormMain::TrimWhileHidden() {
  // The request was posted, so the window may have been shown again before it arrived. Trimming
  // then would make the visible window page its memory back in.
  if (Showing()) return;
  if (services_.SaveIndexSnapshot) services_.SaveIndexSnapshot();
  // The store's page cache goes first, so that the trim can give its pages
  // back too.
  services_.store.ReleaseMemory();
  ::SetProcessWorkingSetSize(::GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void TFormMain::HideSelf() {
  // Hiding the active window deactivates it, which would hide it again.
  if (hiding_) return;
  // SW_HIDE sends WM_ACTIVATE before it returns, and OnActivate may call back into this function.
  // The flag turns that inner call into a no-op.
  hiding_ = true;
  // Clearing the line would start a search while the window is still visible. The change is muted
  // here and edChange runs once below, after the window has gone.
  suppress_change_ = true;
  ::SetWindowTextW(ed_, L"");
  suppress_change_ = false;
  ::ShowWindow(handle(), SW_HIDE);
  shadow_.Hide();
  hiding_ = false;
  // Posted rather than called, so the trim runs when the message loop is reached again, after the
  // refill below has used its memory.
  if (trim_after_hide_) ::PostMessageW(handle(), kTrimMessage, 0, 0);
  // The list and the edit icon for the empty line, ready for the next call.
  edChange();
  // Once those rows have their icons, nothing needs the icon thread until the
  // next request.
  if (services_.RestIcons) services_.RestIcons();
}

void TFormMain::OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    if (Showing()) {
      // OnTrayNotify compares this time with that of the tray click, to tell whether the click
      // itself took the activation away.
      hidden_by_deactivation_at_ = ::GetTickCount();
      ShowOrHide();
    }
  } else {
    ::SetFocus(ed_);
  }
}

// -- The search on screen --

std::wstring TFormMain::EditText() const {
  // The length excludes the terminator, so "abc" needs a buffer of 4. The reported length can be
  // larger than the real one, so the string is cut to the number of characters actually copied; an
  // empty line gives an empty string.
  const int length = ::GetWindowTextLengthW(ed_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(ed_, text.data(), length + 1)));
  return text;
}

std::string TFormMain::TypedText() const { return Narrow(TrimmedView(EditText())); }

// The one way from the typed text to new rows. It also runs without typing: after a hide, when a
// launched entry has vanished, and when commands or another process changed the stored rows.
void TFormMain::edChange() {
  const std::string text = TypedText();
  info_panel_->TextChanged(text);
  IEntrySearch& search = services_.search;
  if (search.IsDir(text)) {
    // A folder that does not exist leaves the list as it is.
    if (std::optional<std::vector<index::TFileData>> rows = search.SearchDir(text)) FillList(std::move(*rows));
  } else {
    FillList(search.SearchFile(text));
  }
  // Must follow the refill, because it reads the selection and the row icons of the new list.
  RefreshEditIcon();
}

void TFormMain::FillList(std::vector<index::TFileData> entries) {
  // Advanced before the rows go, so icons for them are dropped from now on.
  sync_id_.store(search::IncSyncId(sync_id_.load()));
  // A null icon from RowIconFor is kept in the row, and for file and folder rows it is the mark by
  // which RequestIcons knows what to ask for.
  list_.Fill(std::move(entries), [this](const index::TFileData& entry) { return look_.RowIconFor(entry); });
  RequestIcons();
}

void TFormMain::RequestIcons() {
  if (!services_.RequestIcon) return;
  // Each request carries the list generation and the row number, since a number alone would mean
  // another row after a refill. An answer for generation 7 that arrives in generation 8 is dropped
  // by SetRowIcon.
  const std::int32_t sync_id = sync_id_.load();
  for (int i = 0; i < list_.Count(); ++i) {
    const TListRow& row = list_.Row(i);
    const index::TFileType type = row.entry.FileType;
    if ((type == index::ftAuto || type == index::ftManual) && !row.icon) {
      services_.RequestIcon(TIconRequest{sync_id, i, Widen(row.entry.FilePath), look_.IconSize()});
    }
  }
}

void TFormMain::ClearListBox() {
  list_.Clear();
  // The edit line may have shown a row's icon, which is gone with its row.
  RefreshEditIcon();
}

void TFormMain::SetRowIcon(std::int32_t sync_id, int row, UniqueIcon icon) {
  // The icon was passed by value, so each early return here destroys it. The generation is tested
  // as well as the range, because a stale row number can still be a valid index in the new list.
  if (sync_id != sync_id_.load() || row < 0 || row >= list_.Count()) return;
  const TListRow& target = list_.Row(row);
  const index::TFileType type = target.entry.FileType;
  if ((type != index::ftAuto && type != index::ftManual) || target.owned_icon) return;
  list_.SetOwnedIcon(row, std::move(icon));
  // The edit line holds a copy of the row's old handle, which is out of date once the row has its
  // own icon.
  if (list_.Selected() == row) RefreshEditIcon();  // the edit line shows the selected row's icon
}

void TFormMain::RefreshEditIcon() {
  const int selected = list_.Selected();
  if (selected >= 0) {
    // Borrowed from the row, not owned: when the row is removed or gets another icon, this
    // function has to run again before the next paint.
    edit_icon_ = list_.Row(selected).icon;
    edit_icon_kind_.reset();
  } else {
    const std::string text = TypedText();
    const TEditIcon kind = services_.search.EditIconFor(text);
    edit_icon_kind_ = kind;
    edit_icon_ = look_.KindIcon(kind);
  }
  // Just the icon's rectangle is repainted, and UpdateWindow does it at once instead of waiting
  // for the message queue to empty.
  const RECT icon = look_.EditIconRect();
  ::InvalidateRect(handle(), &icon, FALSE);
  ::UpdateWindow(handle());
}

double TFormMain::StartOfYesterday() const {
  const double now = services_.Now ? services_.Now() : LocalNow();
  // Rounding down gives midnight today and subtracting 1 gives midnight yesterday: 100.75 becomes
  // 99.
  return std::floor(now) - 1;
}

// -- Keys, the selection and the mouse --

std::uint8_t TFormMain::ShiftState() noexcept {
  // GetKeyState sets the high bit while a key is down, which makes the value negative. It reports
  // the state as of the message being handled, not of this instant.
  std::uint8_t shift = 0;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

LRESULT CALLBACK TFormMain::EditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  auto* form = reinterpret_cast<TFormMain*>(self);
  // The last message the edit control receives. The subclass is removed with the same function and
  // id it was installed with, and the form is left out of it.
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(edit, &TFormMain::EditProc, 1);
    return ::DefSubclassProc(edit, message, wparam, lparam);
  }
  return CallbackBoundary(form->sink_, [&] { return form->OnEditMessage(message, wparam, lparam); }, LRESULT{0});
}

LRESULT TFormMain::OnEditMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // Returning 0 means the message was consumed and the edit control never sees it; leaving the
  // switch hands it to the control's own procedure.
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:  // Alt held
      if (edKeyDown(static_cast<WORD>(wparam), ShiftState())) {
        // The character an Alt combination makes would only beep.
        drop_sys_char_ = message == WM_SYSKEYDOWN;
        return 0;
      }
      break;
    case WM_CHAR:
      if (!edKeyPress(static_cast<wchar_t>(wparam))) return 0;
      break;
    case WM_SYSCHAR:
      // The flag is cleared as it is read, so one consumed Alt key drops one character.
      if (std::exchange(drop_sys_char_, false)) return 0;
      break;
    case WM_GETDLGCODE:
      // Tab completes paths; it never moves the focus.
      return ::DefSubclassProc(ed_, message, wparam, lparam) | DLGC_WANTTAB;
    case WM_MOUSEWHEEL:
      // The wheel moves the list's selection, whoever has the focus.
      return ::SendMessageW(handle(), message, wparam, lparam);
    default:
      break;
  }
  return ::DefSubclassProc(ed_, message, wparam, lparam);
}

void TFormMain::SetEditText(const std::wstring& text, bool search) {
  // The edit control sends EN_CHANGE from within SetWindowTextW, so raising the flag around that
  // call is enough. With search true, edChange has already run when the call returns.
  suppress_change_ = !search;
  ::SetWindowTextW(ed_, text.c_str());
  suppress_change_ = false;
  CaretToEnd();
}

void TFormMain::CaretToEnd() {
  // Nothing selected.
  const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(ed_));
  ::SendMessageW(ed_, EM_SETSEL, end, static_cast<LPARAM>(end));
}

bool TFormMain::edKeyDown(WORD key, std::uint8_t shift) {
  // InterpretKey sees the key, the modifiers, the row count, the selection and whether the line is
  // blank. Its answer holds the action and, separately, whether the edit control may still handle
  // the key.
  const search::TKeyDecision decision = search::InterpretKey(
      {key, shift, list_.Count(), list_.Selected(), TrimmedView(EditText()).empty()});
  switch (decision.action) {
    // Nothing is carried out for either; decision.consumed alone settles whether the edit control
    // gets the key.
    case search::TKeyAction::PassThrough:
    case search::TKeyAction::Nothing:
      break;
    case search::TKeyAction::Move:
      MoveSelection(decision.row);
      break;
    case search::TKeyAction::Launch:
      // The decision's row is selected first, because LaunchSelectionOrText reads the selection;
      // without a selected row the typed text is launched.
      list_.Select(decision.row);
      LaunchSelectionOrText(shift);
      break;
    case search::TKeyAction::ClearLine:
      SetEditText(L"", true);
      break;
    case search::TKeyAction::Hide:
      HideSelf();
      break;
    case search::TKeyAction::DeleteEntry:
      DeleteSelectedEntry();
      break;
    case search::TKeyAction::ClearHotKey:
      SetSelectedHotKey("");
      break;
    case search::TKeyAction::Copy:
      CopySelectedEntry();
      // Ctrl+C also produces character 3 in a following WM_CHAR. edKeyPress drops it, so the edit
      // control does not copy its own text over the row's.
      drop_copy_char_ = true;
      break;
    case search::TKeyAction::Complete:
      CompletePath(decision.backslash_key);
      break;
    case search::TKeyAction::AssignHotKey: {
      // A key without a name cannot be written down: the line has it.
      const std::string hot_key = hot_keys_->TextOf(decision.shortcut);
      if (hot_key.empty()) return false;
      SetSelectedHotKey(hot_key);
      break;
    }
  }
  return decision.consumed;
}

bool TFormMain::edKeyPress(wchar_t key) {
  // The flag is tested after the key, so another character does not use it up. Without a copied
  // row, character 3 goes on to KeepsCharacter.
  if (key == 3 && std::exchange(drop_copy_char_, false)) return false;  // copied the row, not the text
  return search::KeepsCharacter(key);
}

void TFormMain::MoveSelection(int index) {
  list_.Select(index);
  if (index >= 0) {
    lbClick();
  } else {
    RefreshEditIcon();  // back to the icon of the typed text
  }
}

void TFormMain::lbClick() {
  // Read before SetEditText replaces it, since the text shown for the row depends on what was
  // typed.
  const std::string typed = TypedText();
  const int selected = list_.Selected();
  if (selected < 0) return;
  // No search here: it would refill the list and lose the row that was just selected.
  SetEditText(Widen(search::SelectedRowText(list_.Row(selected).entry, typed)), false);
  RefreshEditIcon();
}

void TFormMain::LaunchSelectionOrText(std::uint8_t shift) {
  search::IEntryLauncher& launcher = services_.launcher;
  const int selected = list_.Selected();
  if (selected >= 0) {
    // A copy: the hide after the launch refills the list.
    index::TFileData entry = list_.Row(selected).entry;
    AfterLaunch(launcher.Exec(entry, shift));
    return;
  }
  const std::string text = TypedText();
  // Enter on a blank line with no row selected does nothing.
  if (text.empty()) return;
  AfterLaunch(launcher.ExecText(text, shift));
}

// Visited hides the window. Vanished repeats the search, so the list matches what exists now.
// Ignored leaves all as it was.
void TFormMain::AfterLaunch(search::TExecResult result) {
  switch (result) {
    case search::TExecResult::Visited:
      HideSelf();
      break;
    case search::TExecResult::Vanished:
      edChange();
      break;
    case search::TExecResult::Ignored:
      break;
  }
}

void TFormMain::CompletePath(bool backslash_key) {
  // A named copy, because the optional below holds just a view of it and needs it alive during the
  // call. The text is passed untrimmed, unlike in a search.
  const std::string first_row = list_.Count() > 0 ? list_.Row(0).entry.FilePath : std::string();
  const std::optional<std::string> completed =
      search::CompletePath(Narrow(EditText()), backslash_key, services_.files,
                           list_.Count() > 0 ? std::optional<std::string_view>(first_row) : std::nullopt);
  // No completion leaves the text alone. A completed path is searched like typed text, so the list
  // follows it.
  if (completed) SetEditText(Widen(*completed), true);
  CaretToEnd();
  RefreshEditIcon();
}

void TFormMain::DeleteSelectedEntry() {
  const int selected = list_.Selected();
  if (selected < 0) return;
  // The id is read from the row, so the store is told before the row is removed.
  services_.store.Delete(list_.Row(selected).entry.FileId);
  list_.RemoveRow(selected);
  // The rows below moved up: icon requests for their old places are void.
  sync_id_.store(search::IncSyncId(sync_id_.load()));
  // Rows still waiting for an icon are asked for again under the new generation, as their earlier
  // answers will now be dropped.
  RequestIcons();
  RefreshEditIcon();
}

void TFormMain::SetSelectedHotKey(const std::string& hot_key) {
  const int selected = list_.Selected();
  // A row of a browsed folder is not stored: a hot key there would belong
  // to nothing, so it is refused.
  if (selected < 0 || list_.Row(selected).entry.FileId == 0) return;
  hot_keys_->SetHotKey(list_.Row(selected).entry, hot_key);
  // Selected again, so that the row is drawn with its new hot key.
  list_.Select(-1);
  // Select(-1) before this clears the selection, so this call counts as a change even though the
  // row is the same.
  list_.Select(selected);
  list_.RefreshRow(selected);
}

void TFormMain::CopySelectedEntry() {
  const int selected = list_.Selected();
  if (selected < 0) return;
  SetClipboardText(handle(), Widen(search::CopyTextOf(list_.Row(selected).entry)));
}

std::optional<POINT> TFormMain::ListPoint(POINT point) const {
  RECT list{};
  if (!::GetWindowRect(list_.handle(), &list)) return std::nullopt;
  ::MapWindowPoints(nullptr, handle(), reinterpret_cast<POINT*>(&list), 2);
  if (!::PtInRect(&list, point)) return std::nullopt;
  // With the list at 10, 60 in the window, the point 25, 100 becomes 15, 40. PtInRect leaves out
  // the right and bottom edges, so the result lies inside the list.
  return POINT{point.x - list.left, point.y - list.top};
}

void TFormMain::OnMouseWheel(int delta) {
  if (const std::optional<int> next = search::WheelSelection(list_.Selected(), list_.Count(), delta)) {
    // Goes through MoveSelection, so the edit line takes over the row's text, as it does with the
    // arrow keys. No result leaves the selection alone.
    MoveSelection(*next);
  }
}

bool TFormMain::OnPanel(POINT point) const {
  const RECT top = look_.TopPanelRect();
  const RECT info = look_.InfoPanelRect();
  return ::PtInRect(&top, point) || ::PtInRect(&info, point);
}

void TFormMain::FormMouseDown(bool left_button, POINT point) {
  // The panels (the edit icon, the strip around the edit line, the
  // information panel) are no place to click.
  if (OnPanel(point)) return;
  const std::optional<POINT> in_list = ListPoint(point);
  // A click outside the rows clears the selection, so a left click there launches the typed text.
  // Other buttons just select.
  list_.Select(in_list ? list_.RowAt(*in_list) : -1);
  if (left_button) LaunchSelectionOrText(0);
}

void TFormMain::FormMouseMove(POINT point) {
  const long dx = point.x - cur_point_.x;
  const long dy = point.y - cur_point_.y;
  // Compares squared distances, so moves of up to 2 pixels are ignored: 2, 0 gives 4 and is
  // dropped, 2, 1 gives 5 and counts. A trembling mouse thus does not undo a selection made with
  // the keys.
  if (dx * dx + dy * dy <= 4) return;
  if (const std::optional<POINT> in_list = ListPoint(point)) {
    const int row = list_.RowAt(*in_list);
    // Hovering selects the row but leaves the edit line's text as typed. Off the rows the last
    // selection stays.
    if (row >= 0 && row != list_.Selected()) list_.Select(row);
  }
  cur_point_ = point;
}

// -- Painting --

void TFormMain::Paint() {
  const PaintScope paint(handle());
  if (paint) look_.Paint(paint.get(), edit_icon_);
}

// -- Tray, menu, hot keys --

void TFormMain::OnTrayNotify(UINT mouse_message) {
  switch (mouse_message) {
    case WM_LBUTTONDOWN:
      // Decided at the press, since by then the window may already have hidden itself. Hidden at
      // 10000 and pressed at 10120 gives 120 ms, below the limit, so it stays hidden. The unsigned
      // subtraction also holds when the tick count wraps; 0 means it was never hidden this way.
      tray_press_while_showing_ =
          Showing() || (hidden_by_deactivation_at_ != 0 &&
                        ::GetTickCount() - hidden_by_deactivation_at_ < kTrayClickAfterHideMs);
      break;
    case WM_LBUTTONUP:  // tiClick
      if (tray_press_while_showing_) {
        // The window is already gone if the loss of activation hid it; then the click has nothing
        // more to do.
        if (Showing()) HideSelf();
      } else {
        ShowOrHide();
      }
      tray_press_while_showing_ = false;
      break;
    case WM_RBUTTONUP: {
      POINT cursor{0, 0};
      ::GetCursorPos(&cursor);
      commands_->Menu().Popup(handle(), cursor);
      break;
    }
    default:
      break;
  }
}

void TFormMain::RegHotKey() { hot_keys_->RegHotKey(services_.settings.HotKey()); }

void TFormMain::OnHotKey(int id) {
  if (id == THotKeys::kHotKeyId) {
    ShowOrHide();
    return;
  }
  const std::optional<std::string> hot_key = hot_keys_->EntryHotKeyText(id);
  // An id that belongs to no entry is ignored.
  if (!hot_key) return;

  const int selected = list_.Selected();
  if (Showing() && selected >= 0) {
    // The key moves to the selected row; nothing starts. A row of a browsed
    // folder is not stored and keeps no hot key: nothing changes.
    if (list_.Row(selected).entry.FileId == 0) return;
    for (int i = 0; i < list_.Count(); ++i) {
      // The key can belong to one entry, so another listed row that shows it loses it on screen
      // before the selected row receives it.
      if (i != selected && list_.Row(i).entry.HotKey == *hot_key) {
        list_.Row(i).entry.HotKey.clear();
        list_.RefreshRow(i);
      }
    }
    hot_keys_->MoveHotKey(list_.Row(selected).entry, *hot_key);
    list_.RefreshRow(selected);
    return;
  }
  // With the window hidden or no row selected, the key launches its entry. The entry comes from
  // the store, as it need not be in the list.
  std::optional<index::TFileData> entry = hot_keys_->EntryOf(*hot_key);
  if (!entry) return;
  AfterLaunch(services_.launcher.Exec(*entry, 0));
}

// -- Errors --

void TFormMain::ApplicationException(std::exception_ptr error) noexcept {
  bool close = false;
  // This function is noexcept, so an exception from the reporter would end the process; the
  // reporter's own exception is shown instead.
  try {
    if (services_.ReportException) {
      close = services_.ReportException(error);
    } else {
      ShowExceptionMessage(error);
    }
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
  // Posted, because the error may come from a handler of this very window, which must return
  // before the window is destroyed.
  if (close && handle()) ::PostMessageW(handle(), WM_CLOSE, 0, 0);
}

// -- The window procedure --

LRESULT CALLBACK TFormMain::StaticWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TFormMain*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    // The window is taken over here, not after CreateWindowExW returns, because handle() is
    // already needed by messages sent during the creation.
    created->window_.reset(window);
  }
  auto* self = reinterpret_cast<TFormMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE or after WM_NCDESTROY, when no object is attached to
  // the window.
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_.release();  // the window is gone; nothing left to destroy
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  return CallbackBoundary(self->sink_, [&] { return self->WndProc(message, wparam, lparam); }, LRESULT{0});
}

LRESULT TFormMain::WndProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // While the context menu is open, the shell draws and fills its submenu.
  if (shell_menu_ && (message == WM_INITMENUPOPUP || message == WM_DRAWITEM || message == WM_MEASUREITEM ||
                      message == WM_MENUCHAR)) {
    LRESULT result = 0;
    // A message the shell's menu does not handle goes on to the switch below, where the list's own
    // drawing messages are served.
    if (shell_menu_->HandleMenuMessage(message, wparam, lparam, result)) return result;
  }
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything; erasing first would flicker
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ACTIVATE:
      OnActivate(wparam);
      return 0;
    case WM_HOTKEY:
      OnHotKey(static_cast<int>(wparam));
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      FormMouseDown((wparam & MK_LBUTTON) != 0, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_MOUSEMOVE:
      FormMouseMove(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_CONTEXTMENU: {
      // The macros keep the sign; a monitor left of or above the primary one has negative screen
      // coordinates.
      POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (lparam == -1) ::GetCursorPos(&screen);  // from the keyboard: where the mouse is
      FormContextPopup(screen);
      return 0;
    }
    case WM_COMMAND:
      // A control's notification carries its window in lparam, while a menu command has 0 there
      // and in the high word. EN_CHANGE caused by the program itself is skipped through
      // suppress_change_.
      if (reinterpret_cast<HWND>(lparam) == ed_ && HIWORD(wparam) == EN_CHANGE) {
        if (!suppress_change_) edChange();
      } else if (lparam == 0 && HIWORD(wparam) == 0) {
        commands_->Run(LOWORD(wparam));
      }
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (item->CtlID != kListId) break;
      // A list with variable heights asks once, when a row is added. That is why ApplyDpi sends
      // new heights to the rows already there.
      item->itemHeight = static_cast<UINT>(TResultList::RowHeight(look_.Dpi()));
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID != kListId) break;
      list_.Draw(*item, TRowPaint{look_.Dpi(), look_.Font(), look_.BoldFont(), look_.IconSize(), StartOfYesterday()});
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:  // the disabled list asks as a static control does
      return reinterpret_cast<LRESULT>(
          look_.ControlColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam) == lbl_info_));
    case WM_DPICHANGED: {
      const UINT dpi = HIWORD(wparam);
      // An equal DPI means PlaceOnMonitorOf has applied it and is placing the window itself; the
      // suggested position would undo its centring.
      if (dpi != look_.Dpi()) {
        ApplyDpi(dpi);
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // Just the position is taken from the suggestion. The size was set by ApplyDpi from the
        // background picture, which the region and the shadow must match.
        if (!::SetWindowPos(handle(), nullptr, suggested->left, suggested->top, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
          ThrowLastError("SetWindowPos(TFormMain)");
        }
        shadow_.MoveTo(POINT{suggested->left, suggested->top});
      }
      return 0;
    }
    case TTrayIcon::kCallbackMessage:
      OnTrayNotify(LOWORD(lparam));
      return 0;
    case kIconMessage:
      if (services_.TakeLoadedIcons) {
        // One message may stand for several icons, so all that are waiting are taken. SetRowIcon
        // drops those whose row has changed since.
        for (TLoadedIcon& loaded : services_.TakeLoadedIcons()) {
          SetRowIcon(loaded.sync_id, loaded.row, std::move(loaded.icon));
        }
      }
      return 0;
    case WM_TIMER:
      if (wparam != TInfoPanel::kTimerId) break;
      info_panel_->timerInfoTimer();
      return 0;
    case TInfoPanel::kShownMessage:
      info_panel_->OnShown();
      return 0;
    case kTrimMessage:
      // Once after a hide, when still hidden.
      TrimWhileHidden();
      return 0;
    case WM_CLOSE:
      ::DestroyWindow(handle());
      return 0;
    case WM_DESTROY:
      // Closing the window ends RunMessageLoop; destroying the object does not.
      if (!closing_from_destructor_) ::PostQuitMessage(0);
      return 0;
    default:
      // The number of this message is registered at run time, so it cannot be a case label. 0
      // would mean the registration failed, and the tray icon does not exist yet while the window
      // is being created.
      if (tray_icon_ && message == tray_icon_->TaskbarCreatedMessage() && message != 0) {
        tray_icon_->OnTaskbarCreated();
        return 0;
      }
      break;
  }
  return ::DefWindowProcW(handle(), message, wparam, lparam);
}

// -- The context menu --

void TFormMain::FormContextPopup(POINT screen) {
  POINT point = screen;
  if (!::ScreenToClient(handle(), &point)) ThrowLastError("ScreenToClient");
  const std::optional<POINT> in_list = ListPoint(point);
  // The row under the mouse is selected first, because the menu is built for the selection and its
  // commands act on it.
  list_.Select(in_list ? list_.RowAt(*in_list) : -1);
  // The edit line has a menu of its own; the top panel has none.
  const RECT top = look_.TopPanelRect();
  if (::PtInRect(&top, point) ||
      ::ChildWindowFromPointEx(handle(), point, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE) == ed_) {
    return;
  }
  // Shell or browser entries are added to a copy, so the tray's own menu stays as it is.
  UniqueMenu menu = CopyTrayMenu(commands_->Menu().handle());
  const auto caption = [this](std::string_view key) {
    return services_.GetString ? Widen(services_.GetString(key)) : std::wstring();
  };
  // The shell's menu lives until its command has run.
  shell_menu_.emplace();
  // Empties shell_menu_ on each way out, exceptions included, so WndProc stops forwarding messages
  // to it. Declared after menu, so the shell's part is released before the menu it was added to.
  struct TCloseShellMenu {
    std::optional<TShellMenu>& menu;
    ~TCloseShellMenu() { menu.reset(); }
  } close_shell_menu{shell_menu_};
  const int selected = list_.Selected();
  if (selected >= 0) {
    const index::TFileData& entry = list_.Row(selected).entry;
    if (entry.FileType == index::ftAuto || entry.FileType == index::ftManual) {
      shell_menu_->Add(handle(), menu.get(), Widen(entry.FilePath), caption("miSystemMenuCaption"));
    } else if (entry.FileType == index::ftUrl) {
      AddBrowserMenu(menu.get(), services_.launcher.Browsers(), caption("miBrowserMenuCaption"));
    }
  }
  // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND, so the shell's and
  // browsers' ids never reach the tray commands undecoded. A dismissed menu gives 0.
  const UINT chosen =
      services_.TrackContextMenu
          ? services_.TrackContextMenu(menu.get(), screen)
          : static_cast<UINT>(::TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y,
                                                 handle(), nullptr));
  const TContextCommand command = DecodeContextCommand(chosen);
  switch (command.kind) {
    case TContextCommand::TKind::None:
      break;
    case TContextCommand::TKind::Tray:
      commands_->Run(command.value);
      break;
    case TContextCommand::TKind::Browser:
      RunBrowserChoice(command.value);
      break;
    case TContextCommand::TKind::Shell:
      shell_menu_->Invoke(handle(), command.value);
      break;
  }
}

void TFormMain::RunBrowserChoice(std::size_t browser) {
  // The row may have gone while the menu was open.
  const int selected = list_.Selected();
  if (selected < 0) return;
  // A copy, because a successful launch hides the window and refills the list.
  index::TFileData entry = list_.Row(selected).entry;
  AfterLaunch(services_.launcher.ExecInBrowser(entry, browser));
}

void TFormMain::OpenUserGuide() {
  const std::wstring address = UserGuideAddress(instance_, services_.settings.HelpHost());
  if (services_.OpenAddress) {
    services_.OpenAddress(address);
    return;
  }
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(handle(), L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32 and an error code otherwise; a result of
  // 2, file not found, is thrown as error 2.
  if (result <= 32) throw Win32Error("ShellExecuteW(" + Narrow(address) + ")", static_cast<DWORD>(result));
}

int RunMessageLoop() {
  MSG msg{};
  for (;;) {
    // Despite its type, the result has three cases: -1 for an error, 0 for WM_QUIT and anything
    // else for a message. Testing it as true or false would take an error for a message.
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) ThrowLastError("GetMessageW");
    if (got == 0) return static_cast<int>(msg.wParam);
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace tindrel::win32
