// The tray icon `ti`: the program icon with the hint "Tindrel". Mouse events
// arrive at the owner window as the callback message; the icon is added
// again when Explorer restarts (the "TaskbarCreated" broadcast).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace tindrel::win32 {

class TTrayIcon {
 public:
  static constexpr UINT kCallbackMessage = WM_APP + 1;

  TTrayIcon(HWND owner, HICON icon, std::wstring hint);
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;
  ~TTrayIcon();

  // Shows or removes the icon. Without a taskbar (Explorer not running yet)
  // the icon is wanted but not there; it appears with the next TaskbarCreated.
  void SetVisible(bool visible);
  bool Visible() const noexcept { return wanted_; }
  bool Added() const noexcept { return added_; }

  void SetIcon(HICON icon);
  // The tooltip text (the progress of a long task, or the plain hint).
  void SetHint(std::wstring hint);
  const std::wstring& Hint() const noexcept { return hint_; }

  // Shows a balloon notice over the icon (when the icon is shown).
  void ShowBalloon(const std::wstring& title, const std::wstring& text);

  // The registered "TaskbarCreated" message.
  UINT TaskbarCreatedMessage() const noexcept { return taskbar_created_; }
  // Explorer restarted: adds the icon again when it is wanted.
  void OnTaskbarCreated();

 private:
  NOTIFYICONDATAW Data(UINT flags) const;
  void Add();
  void Remove();

  HWND owner_;
  HICON icon_;
  std::wstring hint_;
  UINT taskbar_created_;
  bool wanted_ = false;
  bool added_ = false;
};

}  // namespace tindrel::win32
