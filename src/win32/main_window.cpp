#include "win32/main_window.h"

#include "search/incremental_search.h"
#include "text/case_fold.h"
#include "win32/clipboard.h"
#include "win32/dpi.h"
#include "win32/error.h"
#include "win32/resources.h"
#include "win32/wide.h"

#include <commctrl.h>
#include <oleauto.h>
#include <windowsx.h>

#include <cmath>

namespace tindrel::win32 {
namespace {

constexpr COLORREF kInfoColour = RGB(255, 255, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// A tray click this soon after the click elsewhere hid the window (the
// taskbar took the activation first) still means "hide", not "show again".
constexpr DWORD kTrayClickAfterHideMs = 500;

// Layout at 96 dpi (client coordinates of the window). Children of the two
// panels are clipped to their panel, as the panels clip them.
constexpr RECT kTopPanel{11, 11, 11 + 598, 11 + 19};
constexpr RECT kEditIcon{12, 12, 12 + 16, 12 + 16};
constexpr RECT kInfoPanel{11, 30, 11 + 598, 30 + 46};
constexpr RECT kEdit{34, 14, 11 + 598, 11 + 19};
constexpr RECT kInfoLabel{34, 35, 11 + 598, 30 + 46};
constexpr RECT kList{11, 76, 11 + 598, 76 + 390};

void MoveControl(HWND control, const RECT& r) {
  if (!::SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(control)");
  }
}

HWND CreateChild(HWND parent, HINSTANCE instance, const wchar_t* window_class, DWORD style, int id, DWORD ex_style = 0) {
  HWND child = ::CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (!child) ThrowLastError("CreateWindowExW(" + Narrow(window_class) + ")");
  return child;
}

std::wstring_view TrimmedView(std::wstring_view text) {
  // Leading and trailing spaces and control characters.
  while (!text.empty() && text.front() <= L' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= L' ') text.remove_suffix(1);
  return text;
}

}  // namespace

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

TFormMain::TFormMain(HINSTANCE instance, TFormMainServices services)
    : instance_(instance),
      services_(std::move(services)),
      sink_([this](std::exception_ptr error) { ApplicationException(error); }),
      shadow_(instance) {
  RegisterWindowClass(instance);
  white_brush_.reset(::CreateSolidBrush(kWhite));
  info_brush_.reset(::CreateSolidBrush(kInfoColour));
  if (!white_brush_ || !info_brush_) ThrowLastError("CreateSolidBrush");

  // Created hidden: the program starts without showing anything. A tool
  // window owned by the shadow: no taskbar button, always above its shadow.
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, kCaption, WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                  kClientWidth, kClientHeight, shadow_.handle(), nullptr, instance, this);
  // WM_NCCREATE has already handed the window to window_.
  if (!window) ThrowLastError("CreateWindowExW(TFormMain)");

  CreateControls();
  info_panel_.emplace(handle(), lbl_info_, services_.info);
  tray_icon_ = std::make_unique<TTrayIcon>(handle(), nullptr, kCaption);
  hot_keys_ = std::make_unique<THotKeys>(handle());
  ApplyDpi(DpiOfWindow(handle()));

  // Items whose commands this program does not carry yet stay disabled, and
  // so do those whose collaborator is missing.
  const bool settings = services_.settings != nullptr;
  const bool store = services_.store != nullptr;
  for (UINT item = kFirstMenuCommand; item <= kLastMenuCommand; ++item) {
    const auto command = static_cast<TMenuCommand>(item);
    bool enabled = false;
    switch (command) {
      case miSearchEngine:
      case miLanguage:
      case miAutoIndex:
      case miArrangeIndex:
      case miExit:
        enabled = true;
        break;
      case miShowTrayIcon:
      case miCheckForUpdate:
      case miSearchEngineGoogle:
      case miSearchEngineGoogleChina:
      case miSearchEngineBaidu:
      case miLanguageEnglish:
      case miLanguageSimplifiedChinese:
        enabled = settings;
        break;
      case miArrangeIndexClearManuallyAddedFiles:
      case miArrangeIndexClearDosCommands:
      case miArrangeIndexClearURLs:
      case miArrangeIndexClearEmailAddresses:
      case miArrangeIndexClearKeywords:
        enabled = store;
        break;
      case miAboutTindrel:
        enabled = static_cast<bool>(services_.ShowAbout);
        break;
      case miArrangeIndexReindexFiles:
        enabled = static_cast<bool>(services_.UpdateFilter);
        break;
      default:
        enabled = false;
    }
    tray_menu_.SetEnabled(command, enabled);
  }
}

TFormMain::~TFormMain() {
  closing_from_destructor_ = true;
  hot_keys_.reset();
  tray_icon_.reset();
  window_.reset();
}

void TFormMain::CreateControls() {
  ed_ = CreateChild(handle(), instance_, L"EDIT", ES_AUTOHSCROLL | ES_LEFT, kEditId);
  // TEditEx: the window sees the edit line's keys and characters first.
  if (!::SetWindowSubclass(ed_, &TFormMain::EditProc, 1, reinterpret_cast<DWORD_PTR>(this))) {
    ThrowLastError("SetWindowSubclass(ed)");
  }
  lbl_info_ = CreateChild(handle(), instance_, L"STATIC", SS_LEFT | SS_NOPREFIX, kInfoId);
  // Disabled, so the mouse reaches the window; no scroll bars, no border.
  list_.Attach(CreateChild(handle(), instance_, L"LISTBOX",
                           LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_DISABLED,
                           kListId));
}

void TFormMain::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  font_.reset(CreatePointFont(L"Tahoma", 8, dpi));
  bold_font_.reset(CreatePointFont(L"Tahoma", 8, dpi, true));

  icon_size_ = Scale(16, dpi);
  for (size_t i = 0; i < kind_icons_.size(); ++i) {
    kind_icons_[i] = LoadIconResource(instance_, kKindIconResources[i], icon_size_);
  }
  main_icon_ = LoadGroupIcon(instance_, kMainIconResource, icon_size_);
  const int tray_size = ::GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  tray_icon_image_ = LoadGroupIcon(instance_, kMainIconResource, tray_size > 0 ? tray_size : icon_size_);
  tray_icon_->SetIcon(tray_icon_image_.get());

  background_ = LoadPngResource(instance_, kBackgroundResource, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi));
  if (!::SetWindowPos(handle(), nullptr, 0, 0, background_.width, background_.height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(TFormMain)");
  }
  UniqueRegion region = OpaqueRegion(background_);
  if (!::SetWindowRgn(handle(), region.get(), TRUE)) ThrowLastError("SetWindowRgn");
  region.release();  // the window owns it now

  LayoutControls();
  for (int i = 0; i < list_.Count(); ++i) {
    TListRow& row = list_.Row(i);
    if (!row.owned_icon) row.icon = RowIconFor(row.entry);
    ::SendMessageW(list_.handle(), LB_SETITEMHEIGHT, static_cast<WPARAM>(i), TResultList::RowHeight(dpi));
  }
  RefreshEditIcon();

  RECT rect{};
  if (!::GetWindowRect(handle(), &rect)) ThrowLastError("GetWindowRect");
  shadow_.Update(background_, POINT{rect.left, rect.top});
  ::InvalidateRect(handle(), nullptr, TRUE);
}

void TFormMain::LayoutControls() {
  MoveControl(ed_, ScaleEdges(kEdit, dpi_));
  MoveControl(lbl_info_, ScaleEdges(kInfoLabel, dpi_));
  MoveControl(list_.handle(), ScaleEdges(kList, dpi_));
  for (HWND control : {ed_, lbl_info_, list_.handle()}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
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
  if (dpi != dpi_) ApplyDpi(dpi);
  const POINT origin = CentredIn(WorkAreaOf(monitor), background_.width, background_.height);
  if (!::SetWindowPos(handle(), nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(TFormMain)");
  }
  shadow_.MoveTo(origin);
}

void TFormMain::ShowSelf() {
  if (!Showing()) {
    // Rows another process stored (the command-line add) show from now on.
    if (services_.RefreshIndex && services_.RefreshIndex()) edChange();
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);  // stays 0, 0 (the primary monitor) when there is no cursor
    PlaceOnMonitorOf(cursor);  // FormShow
    cur_point_ = POINT{0, 0};
    shadow_.Show();
    ::ShowWindow(handle(), SW_SHOW);
  }
  ::SetForegroundWindow(handle());
  ::SetFocus(ed_);
}

void TFormMain::HideSelf() {
  // Hiding the active window deactivates it, which would hide it again.
  if (hiding_) return;
  hiding_ = true;
  suppress_change_ = true;
  ::SetWindowTextW(ed_, L"");
  suppress_change_ = false;
  ::ShowWindow(handle(), SW_HIDE);
  shadow_.Hide();
  hiding_ = false;
  if (trim_after_hide_) ::PostMessageW(handle(), kTrimMessage, 0, 0);
  // The list and the edit icon for the empty line, ready for the next call.
  edChange();
}

void TFormMain::OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    if (Showing()) {
      hidden_by_deactivation_at_ = ::GetTickCount();
      ShowOrHide();
    }
  } else {
    ::SetFocus(ed_);
  }
}

// -- The search on screen --

std::wstring TFormMain::EditText() const {
  const int length = ::GetWindowTextLengthW(ed_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(ed_, text.data(), length + 1)));
  return text;
}

std::string TFormMain::TypedText() const { return Narrow(TrimmedView(EditText())); }

void TFormMain::edChange() {
  const std::string text = TypedText();
  info_panel_->TextChanged(text);
  IEntrySearch* search = services_.search;
  if (search && search->IsDir(text)) {
    // A folder that does not exist leaves the list as it is.
    if (std::optional<std::vector<index::TFileData>> rows = search->SearchDir(text)) FillList(std::move(*rows));
  } else {
    FillList(search ? search->SearchFile(text) : std::vector<index::TFileData>{});
  }
  RefreshEditIcon();
}

void TFormMain::FillList(std::vector<index::TFileData> entries) {
  // Advanced before the rows go, so icons for them are dropped from now on.
  sync_id_.store(search::IncSyncId(sync_id_.load()));
  list_.Fill(std::move(entries), [this](const index::TFileData& entry) { return RowIconFor(entry); });
  RequestIcons();
}

void TFormMain::RequestIcons() {
  if (!services_.RequestIcon) return;
  const std::int32_t sync_id = sync_id_.load();
  for (int i = 0; i < list_.Count(); ++i) {
    const TListRow& row = list_.Row(i);
    const index::TFileType type = row.entry.FileType;
    if ((type == index::ftAuto || type == index::ftManual) && !row.icon) services_.RequestIcon(sync_id, i);
  }
}

void TFormMain::ClearListBox() {
  list_.Clear();
  // The edit line may have shown a row's icon, which is gone with its row.
  RefreshEditIcon();
}

void TFormMain::SetRowIcon(std::int32_t sync_id, int row, UniqueIcon icon) {
  if (sync_id != sync_id_.load() || row < 0 || row >= list_.Count()) return;
  const TListRow& target = list_.Row(row);
  const index::TFileType type = target.entry.FileType;
  if ((type != index::ftAuto && type != index::ftManual) || target.owned_icon) return;
  list_.SetOwnedIcon(row, std::move(icon));
  if (list_.Selected() == row) RefreshEditIcon();  // the edit line shows the selected row's icon
}

HICON TFormMain::KindIcon(TEditIcon kind) const noexcept {
  // kKindIconResources: Dir, Url, Email, Command, Google, Arrow, Contact, Outlook.
  switch (kind) {
    case TEditIcon::Dir: return kind_icons_[0].get();
    case TEditIcon::Url: return kind_icons_[1].get();
    case TEditIcon::Email: return kind_icons_[2].get();
    case TEditIcon::Command: return kind_icons_[3].get();
    case TEditIcon::Google: return kind_icons_[4].get();
    case TEditIcon::Arrow: return kind_icons_[5].get();
  }
  return nullptr;
}

HICON TFormMain::RowIconFor(const index::TFileData& entry) const noexcept {
  switch (entry.FileType) {
    case index::ftInner: return main_icon_.get();
    case index::ftUrl: return KindIcon(TEditIcon::Url);
    case index::ftEmail: return KindIcon(TEditIcon::Email);
    case index::ftCommand: return KindIcon(TEditIcon::Command);
    case index::ftGoogle: return KindIcon(TEditIcon::Google);
    case index::ftContact: return kind_icons_[6].get();
    case index::ftOutlook: return kind_icons_[7].get();
    case index::ftAuto:
    case index::ftManual: return nullptr;  // the shell icon comes later
  }
  return nullptr;
}

void TFormMain::RefreshEditIcon() {
  const int selected = list_.Selected();
  if (selected >= 0) {
    edit_icon_ = list_.Row(selected).icon;
    edit_icon_kind_.reset();
  } else {
    const std::string text = TypedText();
    TEditIcon kind = text.empty() ? TEditIcon::Arrow : TEditIcon::Google;
    if (services_.search) kind = services_.search->EditIconFor(text);
    edit_icon_kind_ = kind;
    edit_icon_ = KindIcon(kind);
  }
  const RECT icon = ScaleEdges(kEditIcon, dpi_);
  ::InvalidateRect(handle(), &icon, FALSE);
  ::UpdateWindow(handle());
}

double TFormMain::StartOfYesterday() const {
  const double now = services_.Now ? services_.Now() : LocalNow();
  return std::floor(now) - 1;
}

// -- Keys, the selection and the mouse --

std::uint8_t TFormMain::ShiftState() noexcept {
  std::uint8_t shift = 0;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

LRESULT CALLBACK TFormMain::EditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  auto* form = reinterpret_cast<TFormMain*>(self);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(edit, &TFormMain::EditProc, 1);
    return ::DefSubclassProc(edit, message, wparam, lparam);
  }
  return CallbackBoundary(form->sink_, [&] { return form->OnEditMessage(message, wparam, lparam); }, LRESULT{0});
}

LRESULT TFormMain::OnEditMessage(UINT message, WPARAM wparam, LPARAM lparam) {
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
  const int count = list_.Count();
  const int selected = list_.Selected();
  const bool ctrl = (shift & ssCtrl) != 0;
  const bool alt = (shift & ssAlt) != 0;

  if (key >= VK_F1 && key <= VK_F24) {
    if (key - VK_F1 < count) list_.Select(key - VK_F1);
    LaunchSelectionOrText(shift);
    return false;
  }
  switch (key) {
    case VK_ESCAPE:
      if (!TrimmedView(EditText()).empty()) {
        SetEditText(L"", true);
      } else {
        HideSelf();
      }
      return true;
    case VK_DOWN:
      if (count > 0) MoveSelection(selected == -1 ? 0 : selected == count - 1 ? -1 : selected + 1);
      return true;
    case VK_UP:
      if (count > 0) MoveSelection(selected == -1 ? count - 1 : selected == 0 ? -1 : selected - 1);
      return true;
    case VK_NEXT:
      if (count > 0) MoveSelection(count - 1);
      return true;
    case VK_PRIOR:
      if (count > 0) MoveSelection(0);
      return true;
    case VK_RETURN:
      LaunchSelectionOrText(shift);
      return true;
    case VK_DELETE:
      if (selected < 0) return false;
      if (ctrl) {
        DeleteSelectedEntry();
      } else if (alt) {
        SetSelectedHotKey("");
      }
      return true;
    case 'C':
      if (ctrl && !(shift & (ssShift | ssAlt))) {
        if (selected < 0) return false;  // the edit line's own copy
        CopySelectedEntry();
        drop_copy_char_ = true;
        return true;
      }
      break;
    case VK_OEM_5:  // the backslash key
    case VK_TAB:
      CompletePath(key == VK_OEM_5);
      return true;
    default:
      break;
  }
  // Any other key with a modifier becomes the selected entry's hot key.
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
      return false;
    default:
      break;
  }
  if (!(shift & (ssShift | ssCtrl | ssAlt)) || selected < 0 || !services_.ShortCutToText) return false;
  TShortCut shortcut = static_cast<TShortCut>(key & 0xFF);
  if (shift & ssShift) shortcut |= 0x2000;
  if (ctrl) shortcut |= 0x4000;
  if (alt) shortcut |= 0x8000;
  const std::string hot_key = services_.ShortCutToText(shortcut);
  // A key without a name cannot be written down, and the three clipboard
  // keys stay the edit line's.
  if (hot_key.empty() || hot_key == "Ctrl+C" || hot_key == "Ctrl+X" || hot_key == "Ctrl+V") return false;
  SetSelectedHotKey(hot_key);
  return true;
}

bool TFormMain::edKeyPress(wchar_t key) {
  if (key == 3 && std::exchange(drop_copy_char_, false)) return false;  // copied the row, not the text
  return key != L'\r' && key != 27 && key != L'\\' && key != L'\t';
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
  const std::string typed = TypedText();
  const int selected = list_.Selected();
  if (selected < 0) return;
  const index::TFileData& entry = list_.Row(selected).entry;
  const bool path = services_.search && services_.search->IsDir(typed);
  SetEditText(Widen(path ? entry.FilePath : entry.FileName), false);
  RefreshEditIcon();
}

void TFormMain::LaunchSelectionOrText(std::uint8_t shift) {
  IEntryLauncher* launcher = services_.launcher;
  if (!launcher) return;
  const int selected = list_.Selected();
  if (selected >= 0) {
    // A copy: the hide after the launch refills the list.
    index::TFileData entry = list_.Row(selected).entry;
    AfterLaunch(launcher->Exec(entry, shift));
    return;
  }
  const std::string text = TypedText();
  if (text.empty()) return;
  AfterLaunch(launcher->ExecText(text, shift));
}

void TFormMain::AfterLaunch(TLaunchResult result) {
  switch (result) {
    case TLaunchResult::Visited:
      HideSelf();
      break;
    case TLaunchResult::Vanished:
      edChange();
      break;
    case TLaunchResult::Ignored:
      break;
  }
}

void TFormMain::CompletePath(bool backslash_key) {
  const std::wstring text = EditText();
  const std::string typed = Narrow(TrimmedView(text));
  const platform::IFileSystem* files = services_.files;
  IEntrySearch* search = services_.search;
  if (search && files && search->IsDir(text::ToLowerUtf8(typed))) {
    if (files->DirectoryExists(typed) && !typed.ends_with('\\')) {
      SetEditText(text + L"\\", true);
    } else if (!files->FileExists(typed) && list_.Count() > 0) {
      const std::string path = list_.Row(0).entry.FilePath;
      SetEditText(Widen(path) + (files->DirectoryExists(path) ? L"\\" : L""), true);
    }
  } else if (backslash_key) {
    SetEditText(text + L"\\", true);
  }
  CaretToEnd();
  RefreshEditIcon();
}

void TFormMain::DeleteSelectedEntry() {
  const int selected = list_.Selected();
  if (selected < 0 || !services_.store) return;
  services_.store->Delete(list_.Row(selected).entry.FileId);
  list_.RemoveRow(selected);
  // The rows below moved up: icon requests for their old places are void.
  sync_id_.store(search::IncSyncId(sync_id_.load()));
  RequestIcons();
  RefreshEditIcon();
}

void TFormMain::SetSelectedHotKey(const std::string& hot_key) {
  const int selected = list_.Selected();
  if (selected < 0 || !services_.store) return;
  TListRow& row = list_.Row(selected);
  row.entry.HotKey = hot_key;
  services_.store->Update(row.entry);
  RegHotKeys();
  // Selected again, so that the row is drawn with its new hot key.
  list_.Select(-1);
  list_.Select(selected);
  list_.RefreshRow(selected);
}

void TFormMain::CopySelectedEntry() {
  const int selected = list_.Selected();
  if (selected < 0) return;
  const index::TFileData& entry = list_.Row(selected).entry;
  const bool file = entry.FileType == index::ftInner || entry.FileType == index::ftAuto ||
                    entry.FileType == index::ftManual;
  SetClipboardText(handle(), Widen(file ? entry.FilePath + entry.FileParam : entry.FileName));
}

std::optional<POINT> TFormMain::ListPoint(POINT point) const {
  RECT list{};
  if (!::GetWindowRect(list_.handle(), &list)) return std::nullopt;
  ::MapWindowPoints(nullptr, handle(), reinterpret_cast<POINT*>(&list), 2);
  if (!::PtInRect(&list, point)) return std::nullopt;
  return POINT{point.x - list.left, point.y - list.top};
}

void TFormMain::OnMouseWheel(int delta) {
  const int count = list_.Count();
  if (count == 0) return;
  // One notch toward the user is +1; -1 (no row) is a place of its own.
  const int notches = -(delta / WHEEL_DELTA);
  const int places = count + 1;
  const int next = ((list_.Selected() + notches + count + 2) % places + places) % places - 1;
  MoveSelection(next);
}

void TFormMain::FormMouseDown(bool left_button, POINT point) {
  const std::optional<POINT> in_list = ListPoint(point);
  list_.Select(in_list ? list_.RowAt(*in_list) : -1);
  if (left_button) LaunchSelectionOrText(0);
}

void TFormMain::FormMouseMove(POINT point) {
  const long dx = point.x - cur_point_.x;
  const long dy = point.y - cur_point_.y;
  if (dx * dx + dy * dy <= 4) return;
  if (const std::optional<POINT> in_list = ListPoint(point)) {
    const int row = list_.RowAt(*in_list);
    if (row >= 0 && row != list_.Selected()) list_.Select(row);
  }
  cur_point_ = point;
}

// -- Painting --

void TFormMain::Paint() {
  const PaintScope paint(handle());
  if (!paint) return;
  HDC dc = paint.get();
  {
    UniqueMemoryDc picture(::CreateCompatibleDC(dc));
    if (picture) {
      SelectObjectScope select(picture.get(), background_.bitmap.get());
      // The window is clipped to the picture's opaque part, so a plain copy
      // gives exactly the picture drawn with its alpha.
      ::BitBlt(dc, 0, 0, background_.width, background_.height, picture.get(), 0, 0, SRCCOPY);
    }
  }
  const RECT top = ScaleEdges(kTopPanel, dpi_);
  ::FillRect(dc, &top, white_brush_.get());
  const RECT info = ScaleEdges(kInfoPanel, dpi_);
  ::FillRect(dc, &info, info_brush_.get());
  if (edit_icon_) {
    const RECT icon = ScaleEdges(kEditIcon, dpi_);
    ::DrawIconEx(dc, icon.left, icon.top, edit_icon_, icon_size_, icon_size_, 0, nullptr, DI_NORMAL);
  }
}

// -- Tray, menu, hot keys --

void TFormMain::OnTrayNotify(UINT mouse_message) {
  switch (mouse_message) {
    case WM_LBUTTONDOWN:
      tray_press_while_showing_ =
          Showing() || (hidden_by_deactivation_at_ != 0 &&
                        ::GetTickCount() - hidden_by_deactivation_at_ < kTrayClickAfterHideMs);
      break;
    case WM_LBUTTONUP:  // tiClick
      if (tray_press_while_showing_) {
        if (Showing()) HideSelf();
      } else {
        ShowOrHide();
      }
      tray_press_while_showing_ = false;
      break;
    case WM_RBUTTONUP: {
      POINT cursor{0, 0};
      ::GetCursorPos(&cursor);
      tray_menu_.Popup(handle(), cursor);
      break;
    }
    default:
      break;
  }
}

void TFormMain::LoadString() { tray_menu_.LoadString(services_.GetString); }

void TFormMain::ApplySettingMarks() {
  IWindowSettings* settings = services_.settings;
  if (!settings) {
    tray_icon_->SetVisible(true);  // nothing else would call the window up
    return;
  }
  tray_menu_.SetChecked(miAutoStart, settings->Flag(TSettingFlag::AutoStart));
  tray_menu_.SetChecked(miSendTo, settings->Flag(TSettingFlag::SendTo));
  tray_menu_.SetChecked(miShowTrayIcon, settings->Flag(TSettingFlag::ShowTrayIcon));
  tray_icon_->SetVisible(settings->Flag(TSettingFlag::ShowTrayIcon));
  tray_menu_.SetChecked(miCheckForUpdate, settings->Flag(TSettingFlag::CheckForUpdate));
  CheckSearchEngineMenu(settings->SearchEngine());
  CheckLanguageMenu(settings->LanguageId());
  RefreshAutoIndexMenus();
}

void TFormMain::CheckSearchEngineMenu(std::string_view search_engine) {
  tray_menu_.SetChecked(miSearchEngineGoogle, false);
  tray_menu_.SetChecked(miSearchEngineGoogleChina, false);
  tray_menu_.SetChecked(miSearchEngineBaidu, false);
  if (search_engine == "Google China") {
    tray_menu_.SetChecked(miSearchEngineGoogleChina, true);
  } else if (search_engine == "Baidu") {
    tray_menu_.SetChecked(miSearchEngineBaidu, true);
  } else {
    tray_menu_.SetChecked(miSearchEngineGoogle, true);
  }
}

void TFormMain::CheckLanguageMenu(std::int32_t language_id) {
  tray_menu_.SetChecked(miLanguageEnglish, language_id != 2052);
  tray_menu_.SetChecked(miLanguageSimplifiedChinese, language_id == 2052);
}

void TFormMain::RefreshAutoIndexMenus() {
  IWindowSettings* settings = services_.settings;
  if (!settings) return;
  tray_menu_.SetChecked(miAutoIndexWindowsAddressBook, settings->Flag(TSettingFlag::AutoIndexWindowsAddressBook));
  tray_menu_.SetChecked(miAutoIndexOutlookContacts, settings->Flag(TSettingFlag::AutoIndexOutlookContacts));
  tray_menu_.SetChecked(miAutoIndexAllPrograms, settings->Flag(TSettingFlag::AutoIndexAllPrograms));
  tray_menu_.SetChecked(miAutoIndexDesktop, settings->Flag(TSettingFlag::AutoIndexDesktop));
  tray_menu_.SetChecked(miAutoIndexAdministrativeTools, settings->Flag(TSettingFlag::AutoIndexAdministrativeTools));
  tray_menu_.SetChecked(miAutoIndexFavorites, settings->Flag(TSettingFlag::AutoIndexFavorites));
}

void TFormMain::ToggleSetting(TSettingFlag flag, TMenuCommand item) {
  IWindowSettings* settings = services_.settings;
  if (!settings) return;
  const bool value = !settings->Flag(flag);
  settings->SetFlag(flag, value);
  settings->SaveConfig();
  tray_menu_.SetChecked(item, value);
}

void TFormMain::OnMenuCommand(UINT command) {
  IWindowSettings* settings = services_.settings;
  IEntryStore* store = services_.store;
  // A command whose item is disabled does nothing, whoever sent it.
  if (command < kFirstMenuCommand || command > kLastMenuCommand ||
      !tray_menu_.Enabled(static_cast<TMenuCommand>(command))) {
    return;
  }
  auto clear = [&](index::TFileType type) {
    store->DeleteByType(type);
    // Rows already listed may be gone now: list what is stored.
    edChange();
  };
  switch (command) {
    case miExit:
      ::PostMessageW(handle(), WM_CLOSE, 0, 0);
      break;
    case miShowTrayIcon:
      ToggleSetting(TSettingFlag::ShowTrayIcon, miShowTrayIcon);
      tray_icon_->SetVisible(settings->Flag(TSettingFlag::ShowTrayIcon));
      break;
    case miCheckForUpdate:
      // Takes effect at the next start.
      ToggleSetting(TSettingFlag::CheckForUpdate, miCheckForUpdate);
      break;
    case miSearchEngineGoogle:
    case miSearchEngineGoogleChina:
    case miSearchEngineBaidu: {
      const std::string_view engine = command == miSearchEngineGoogleChina ? "Google China"
                                      : command == miSearchEngineBaidu     ? "Baidu"
                                                                           : "Google";
      settings->SetSearchEngine(engine);
      settings->SaveConfig();
      CheckSearchEngineMenu(settings->SearchEngine());
      break;
    }
    case miLanguageEnglish:
    case miLanguageSimplifiedChinese:
      settings->SetLanguageId(command == miLanguageSimplifiedChinese ? 2052 : 1033);
      settings->SaveConfig();
      CheckLanguageMenu(settings->LanguageId());
      LoadString();
      break;
    case miArrangeIndexClearManuallyAddedFiles: clear(index::ftManual); break;
    case miArrangeIndexClearDosCommands: clear(index::ftCommand); break;
    case miArrangeIndexClearURLs: clear(index::ftUrl); break;
    case miArrangeIndexClearEmailAddresses: clear(index::ftEmail); break;
    case miArrangeIndexClearKeywords: clear(index::ftGoogle); break;
    case miAboutTindrel:
      services_.ShowAbout(handle());
      break;
    case miArrangeIndexReindexFiles:
      services_.UpdateFilter();
      break;
    default:
      break;
  }
}

void TFormMain::RegHotKey() {
  if (services_.settings) hot_keys_->RegHotKey(services_.settings->HotKey());
}

void TFormMain::UnregHotKey() { hot_keys_->UnregHotKey(); }

void TFormMain::RegHotKeys() {
  std::vector<TShortCut> shortcuts;
  if (services_.store && services_.TextToShortCut) {
    for (const std::string& text : services_.store->StoredHotKeys()) shortcuts.push_back(services_.TextToShortCut(text));
  }
  hot_keys_->RegHotKeys(shortcuts);
}

void TFormMain::UnregHotKeys() { hot_keys_->UnregHotKeys(); }

void TFormMain::OnHotKey(int id) {
  if (id == THotKeys::kHotKeyId) {
    ShowOrHide();
    return;
  }
  IEntryStore* store = services_.store;
  const std::optional<TShortCut> shortcut = hot_keys_->ShortCutOf(id);
  if (!shortcut || !store || !services_.ShortCutToText) return;
  const std::string hot_key = services_.ShortCutToText(*shortcut);

  const int selected = list_.Selected();
  if (Showing() && selected >= 0) {
    // The key moves to the selected row; nothing starts.
    store->DeleteHotKey(hot_key);
    for (int i = 0; i < list_.Count(); ++i) {
      if (list_.Row(i).entry.HotKey == hot_key) {
        list_.Row(i).entry.HotKey.clear();
        list_.RefreshRow(i);
      }
    }
    TListRow& row = list_.Row(selected);
    row.entry.HotKey = hot_key;
    store->Update(row.entry);
    RegHotKeys();
    list_.RefreshRow(selected);
    return;
  }
  std::optional<index::TFileData> entry = store->GetByHotKey(hot_key);
  if (!entry || !services_.launcher) return;
  AfterLaunch(services_.launcher->Exec(*entry, 0));
}

// -- Errors --

void TFormMain::ApplicationException(std::exception_ptr error) noexcept {
  bool close = false;
  try {
    if (services_.ReportException) {
      close = services_.ReportException(error);
    } else {
      ShowExceptionMessage(error);
    }
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
  if (close && handle()) ::PostMessageW(handle(), WM_CLOSE, 0, 0);
}

// -- The window procedure --

LRESULT CALLBACK TFormMain::StaticWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TFormMain*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->window_.reset(window);
  }
  auto* self = reinterpret_cast<TFormMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_.release();  // the window is gone; nothing left to destroy
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  return CallbackBoundary(self->sink_, [&] { return self->WndProc(message, wparam, lparam); }, LRESULT{0});
}

LRESULT TFormMain::WndProc(UINT message, WPARAM wparam, LPARAM lparam) {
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
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lparam) == ed_ && HIWORD(wparam) == EN_CHANGE) {
        if (!suppress_change_) edChange();
      } else if (lparam == 0 && HIWORD(wparam) == 0) {
        OnMenuCommand(LOWORD(wparam));
      }
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (item->CtlID != kListId) break;
      item->itemHeight = static_cast<UINT>(TResultList::RowHeight(dpi_));
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID != kListId) break;
      list_.Draw(*item, TRowPaint{dpi_, font_.get(), bold_font_.get(), icon_size_, StartOfYesterday()});
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      ::SetBkColor(reinterpret_cast<HDC>(wparam), kWhite);
      return reinterpret_cast<LRESULT>(white_brush_.get());
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) == lbl_info_) {
        ::SetBkColor(reinterpret_cast<HDC>(wparam), kInfoColour);
        return reinterpret_cast<LRESULT>(info_brush_.get());
      }
      // The disabled list asks as a static control does.
      ::SetBkColor(reinterpret_cast<HDC>(wparam), kWhite);
      return reinterpret_cast<LRESULT>(white_brush_.get());
    case WM_DPICHANGED: {
      const UINT dpi = HIWORD(wparam);
      if (dpi != dpi_) {
        ApplyDpi(dpi);
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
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
      // FreeMem: once after a hide, while still hidden; the store's page
      // cache goes first, so that the trim can give its pages back too.
      if (!Showing()) {
        if (services_.store) services_.store->ReleaseMemory();
        ::SetProcessWorkingSetSize(::GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
      }
      return 0;
    case WM_CLOSE:
      ::DestroyWindow(handle());
      return 0;
    case WM_DESTROY:
      if (!closing_from_destructor_) ::PostQuitMessage(0);
      return 0;
    default:
      if (tray_icon_ && message == tray_icon_->TaskbarCreatedMessage() && message != 0) {
        tray_icon_->OnTaskbarCreated();
        return 0;
      }
      break;
  }
  return ::DefWindowProcW(handle(), message, wparam, lparam);
}

int RunMessageLoop() {
  MSG msg{};
  for (;;) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) ThrowLastError("GetMessageW");
    if (got == 0) return static_cast<int>(msg.wParam);
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace tindrel::win32
