// The launcher's main window, TFormMain: a borderless top-level window that
// is hidden nearly all the time and pops up on the main hot key or a click
// on the tray icon. It holds the edit line `ed` (EDIT), the information
// panel with `lblInfo` (STATIC) and the result list `lb` (LISTBOX): standard
// controls, so the typed text and the rows can be read from outside.
//
// Its shape: the window is clipped to the opaque part of the background
// picture; a layered window behind it (TShadowWindow) shows the picture's
// soft edge and shadow with per-pixel alpha. Both follow the DPI of the
// monitor the window shows on; TWindowLook holds what the window looks like.
//
// The window itself creates its controls, shows and hides, refills the list
// and dispatches its messages. What a key does is decided by the core
// (search::InterpretKey) and carried out here; the menu commands live in
// TWindowCommands, the entries' hot keys in TEntryHotKeys.
#pragma once

#include "search/edit_keys.h"
#include "win32/boundary.h"
#include "win32/context_menu.h"
#include "win32/entry_hot_keys.h"
#include "win32/handles.h"
#include "win32/info_panel.h"
#include "win32/main_window_services.h"
#include "win32/result_list.h"
#include "win32/shadow_window.h"
#include "win32/tray_icon.h"
#include "win32/window_commands.h"
#include "win32/window_look.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tindrel::win32 {

class TFormMain {
 public:
  static constexpr const wchar_t* kClassName = L"TFormMain";
  static constexpr const wchar_t* kCaption = L"Tindrel";
  static constexpr int kClientWidth = TWindowLook::kClientWidth;
  static constexpr int kClientHeight = TWindowLook::kClientHeight;
  // Posted after a hide: trims the working set once the window is gone.
  static constexpr UINT kTrimMessage = WM_APP + 2;
  // Posted by the icon thread: loaded shell icons wait (TakeLoadedIcons).
  static constexpr UINT kIconMessage = WM_APP + 3;

  enum ControlId : int { kEditId = 100, kInfoId = 101, kListId = 102 };

  TFormMain(HINSTANCE instance, TFormMainServices services);
  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;
  ~TFormMain();

  HWND handle() const noexcept { return window_.get(); }
  HWND EditHandle() const noexcept { return ed_; }
  HWND ListHandle() const noexcept { return list_.handle(); }
  HWND InfoHandle() const noexcept { return lbl_info_; }
  HWND ShadowHandle() const noexcept { return shadow_.handle(); }
  UINT Dpi() const noexcept { return look_.Dpi(); }
  const TWindowLook& Look() const noexcept { return look_; }

  // -- Visibility --
  bool Showing() const noexcept;
  void ShowOrHide();
  // Shows the window centred on the work area of the monitor under the
  // mouse, brings it to the foreground and puts the focus in the edit line.
  void ShowSelf();
  // Clears the edit line (which refills the list for empty input), hides.
  void HideSelf();
  // Whether a hide trims the working set afterwards (FreeMem).
  void SetTrimAfterHide(bool trim) noexcept { trim_after_hide_ = trim; }
  // While hidden (FreeMem): the search's snapshot is brought up to date,
  // then the store's page cache and the working set are given back.
  void TrimWhileHidden();

  // -- The list on screen --
  void edChange();
  void ClearListBox();
  void RefreshEditIcon();
  TResultList& List() noexcept { return list_; }
  // The list generation; read by the icon thread too.
  std::int32_t SyncId() const noexcept { return sync_id_.load(); }
  // Gives a file or folder row of list generation `sync_id` its shell icon
  // and redraws the row. The icon is destroyed instead when the list was
  // refilled since, or the row is gone or has its icon already.
  void SetRowIcon(std::int32_t sync_id, int row, UniqueIcon icon);
  // Asks for the shell icons of the listed rows that lack theirs.
  void RequestIcons();
  // The size rows draw their icons at, in pixels.
  int IconSize() const noexcept { return look_.IconSize(); }
  // The kind icon the edit line shows; none while a row's icon is shown.
  std::optional<TEditIcon> EditIconKind() const noexcept { return edit_icon_kind_; }
  HICON EditIcon() const noexcept { return edit_icon_; }

  // -- Keys, the selection and the mouse --
  // The key-down handler of the edit line: returns true when it consumed the
  // key (the edit line's own handling of it then does not run).
  bool edKeyDown(WORD key, std::uint8_t shift);
  // The character handler of the edit line: false drops the character.
  bool edKeyPress(wchar_t key);
  // Shows the selected row in the edit line without a new search.
  void lbClick();
  void OnMouseWheel(int delta);
  // Client coordinates of the window.
  void FormMouseDown(bool left_button, POINT point);
  void FormMouseMove(POINT point);
  // The modifier keys held now.
  static std::uint8_t ShiftState() noexcept;

  // -- Tray icon, commands, hot keys --
  TTrayIcon& TrayIcon() noexcept { return *tray_icon_; }
  TWindowCommands& Commands() noexcept { return *commands_; }
  TEntryHotKeys& HotKeys() noexcept { return *hot_keys_; }
  // The main hot key from the settings.
  void RegHotKey();
  void OnHotKey(int id);
  // The window's context menu at a point of the screen: the tray commands,
  // and the shell's menu of a file or folder row or the browsers for a web
  // address row. None over the edit line or the top panel.
  void FormContextPopup(POINT screen);

  // -- Errors --
  // Shows the exception report; closes the program when the user asks to.
  void ApplicationException(std::exception_ptr error) noexcept;
  // Runs a step at the boundary: an exception goes to ApplicationException.
  // Returns whether the step completed.
  template <typename Step>
  bool Guarded(Step&& step) noexcept {
    return CallbackBoundary(sink_, [&] { step(); return true; }, false);
  }

 private:
  static void RegisterWindowClass(HINSTANCE instance);
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT WndProc(UINT message, WPARAM wparam, LPARAM lparam);

  void CreateControls();
  void ApplyDpi(UINT dpi);
  void LayoutControls();
  void Paint();
  void FillList(std::vector<index::TFileData> entries);
  std::wstring EditText() const;
  // The edit line's text without leading and trailing spaces, in UTF-8.
  std::string TypedText() const;
  void PlaceOnMonitorOf(POINT point);
  void OnTrayNotify(UINT mouse_message);
  void OnActivate(WPARAM wparam);
  static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR self);
  LRESULT OnEditMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void SetEditText(const std::wstring& text, bool search);
  void CaretToEnd();
  void MoveSelection(int index);
  // Enter: launches the selected row, or else the typed text.
  void LaunchSelectionOrText(std::uint8_t shift);
  void AfterLaunch(search::TExecResult result);
  void CompletePath(bool backslash_key);
  void DeleteSelectedEntry();
  void SetSelectedHotKey(const std::string& hot_key);
  void CopySelectedEntry();
  // A point of the window's client area in the list's, or none outside it.
  std::optional<POINT> ListPoint(POINT point) const;
  double StartOfYesterday() const;
  // Whether a point of the client area lies on one of the two panels.
  bool OnPanel(POINT point) const;
  void RunBrowserChoice(std::size_t browser);
  void OpenUserGuide();

  HINSTANCE instance_;
  TFormMainServices services_;
  ExceptionSink sink_;
  TWindowLook look_;

  TShadowWindow shadow_;
  UniqueWindow window_;  // owned by the shadow window, so it always lies above it
  HWND ed_ = nullptr;
  HWND lbl_info_ = nullptr;
  TResultList list_;
  std::optional<TInfoPanel> info_panel_;  // once the controls exist

  HICON edit_icon_ = nullptr;
  std::optional<TEditIcon> edit_icon_kind_;
  std::atomic<std::int32_t> sync_id_{0};
  POINT cur_point_{0, 0};  // FCurPoint
  bool suppress_change_ = false;
  // The character of a key that was consumed as a command, not typed.
  bool drop_copy_char_ = false;
  bool drop_sys_char_ = false;
  bool hiding_ = false;
  bool trim_after_hide_ = true;
  DWORD hidden_by_deactivation_at_ = 0;
  bool tray_press_while_showing_ = false;

  bool closing_from_destructor_ = false;
  // The shell's menu while the context menu is open.
  std::optional<TShellMenu> shell_menu_;

  std::unique_ptr<TTrayIcon> tray_icon_;
  std::unique_ptr<TWindowCommands> commands_;
  std::unique_ptr<TEntryHotKeys> hot_keys_;  // released first: unregisters while the window exists
};

// Runs the message loop until WM_QUIT and returns its exit code.
int RunMessageLoop();

// The local time now as days since 1899-12-30.
double LocalNow();

}  // namespace tindrel::win32
