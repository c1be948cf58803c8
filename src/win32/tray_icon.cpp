/*
 * Keeps one tray icon in step with what the owner wants. wanted_ holds the wish and added_ whether
 * the taskbar took the icon, so a refused add can be repeated once a taskbar appears. The setters
 * store the new icon or hint first and tell the shell only while the icon is there; a later Add
 * sends the stored values.
 */
#include "win32/tray_icon.h"

#include <shellapi.h>

#include <cwchar>

namespace tindrel::win32 {
namespace {

constexpr UINT kIconId = 1;

void CopyText(wchar_t* target, size_t capacity, const std::wstring& text) {
  // wcsncpy writes no terminator when the text fills the count, so the last place is set by hand:
  // a szTip of 128 places keeps at most 127 characters.
  std::wcsncpy(target, text.c_str(), capacity - 1);
  target[capacity - 1] = L'\0';
}

}  // namespace

TTrayIcon::TTrayIcon(HWND owner, HICON icon, std::wstring hint)
    : owner_(owner), icon_(icon), hint_(std::move(hint)), taskbar_created_(::RegisterWindowMessageW(L"TaskbarCreated")) {}

TTrayIcon::~TTrayIcon() { Remove(); }

NOTIFYICONDATAW TTrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  // Window and number together identify the icon to the shell, so adding, changing and deleting
  // must send the same pair.
  data.hWnd = owner_;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_;
  CopyText(data.szTip, std::size(data.szTip), hint_);
  return data;
}

void TTrayIcon::Add() {
  if (added_) return;
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  // Fails when there is no taskbar yet; TaskbarCreated brings the icon then.
  added_ = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void TTrayIcon::Remove() {
  if (!added_) return;
  NOTIFYICONDATAW data = Data(0);
  ::Shell_NotifyIconW(NIM_DELETE, &data);
  added_ = false;
}

void TTrayIcon::SetVisible(bool visible) {
  wanted_ = visible;
  if (visible) {
    Add();
  } else {
    Remove();
  }
}

void TTrayIcon::SetIcon(HICON icon) {
  // Only the handle is kept: it must stay valid while this object may still send it.
  icon_ = icon;
  if (!added_) return;
  NOTIFYICONDATAW data = Data(NIF_ICON);
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TTrayIcon::SetHint(std::wstring hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  if (!added_) return;
  NOTIFYICONDATAW data = Data(NIF_TIP);
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TTrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& text) {
  if (!added_) return;
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyText(data.szInfoTitle, std::size(data.szInfoTitle), title);
  CopyText(data.szInfo, std::size(data.szInfo), text);
  data.dwInfoFlags = NIIF_INFO;
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TTrayIcon::OnTaskbarCreated() {
  added_ = false;  // the new taskbar knows no icon
  if (wanted_) Add();
}

}  // namespace tindrel::win32
