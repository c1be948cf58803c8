// A modal dialog laid out in pixels at 96 dpi and scaled to the DPI of the
// monitor it opens on, with Tahoma 8 pt text and the keyboard handling of
// the system's dialog manager (Tab order is creation order, the default
// button answers Enter). Links are labels drawn blue and underlined with a
// hand cursor. Subclasses add their controls in OnInit.
#pragma once

#include "win32/boundary.h"
#include "win32/handles.h"

#include <windows.h>

#include <set>
#include <string>

namespace tindrel::win32 {

class TDialog {
 public:
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;
  virtual ~TDialog() = default;

  // Runs the dialog until it ends; returns the result it ended with.
  INT_PTR RunModal(HWND owner);

  HWND handle() const noexcept { return dialog_; }

 protected:
  // `sink` receives exceptions of the dialog's handlers; empty, they are
  // shown in a message box.
  TDialog(int client_width, int client_height, ExceptionSink sink);

  virtual void OnInit() = 0;
  // A button or a notifying control; `code` is its notification.
  virtual void OnCommand(int id, int code) = 0;
  // The close box.
  virtual void OnClose() = 0;
  // A subclass may answer other messages; true when it did.
  virtual bool OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }

  void SetTitle(const std::wstring& title);
  HWND AddControl(const wchar_t* window_class, const std::wstring& text, DWORD style, RECT at96, int id);
  // A label as large as its text (no word wrap).
  HWND AddLabel(const std::wstring& text, int left, int top, int id = -1);
  HWND AddLink(const std::wstring& text, int left, int top, int id);
  void End(INT_PTR result);
  UINT dpi() const noexcept { return dpi_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void Initialize(HWND dialog);

  int client_width_;
  int client_height_;
  ExceptionSink sink_;
  HWND dialog_ = nullptr;
  UINT dpi_ = 96;
  UniqueFont font_;
  UniqueFont link_font_;
  std::set<HWND> links_;
};

// Opens "mailto:" + address with the default mail program.
void OpenMailTo(const std::wstring& address);

}  // namespace tindrel::win32
