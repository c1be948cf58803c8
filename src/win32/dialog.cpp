/*
 * Runs a modal dialog from an empty in-memory template and builds its contents by code. RunModal
 * passes `this` through the dialog's creation parameter; DialogProc stores it at WM_INITDIALOG and
 * finds it again for later messages. Initialize sets the handle, DPI and fonts before it calls
 * OnInit, since the Add functions use all of them. Later messages go to OnMessage first and then
 * to the command, close and link handling. End makes RunModal return.
 */
#include "win32/dialog.h"

#include "win32/dpi.h"
#include "win32/error.h"
#include "win32/wide.h"

#include <shellapi.h>

#include <vector>

namespace tindrel::win32 {
namespace {

// Without DS_SETFONT the template needs no font data after its title.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

}  // namespace

TDialog::TDialog(int client_width, int client_height, ExceptionSink sink)
    : client_width_(client_width), client_height_(client_height), sink_(std::move(sink)) {}

INT_PTR TDialog::RunModal(HWND owner) {
  // An empty template (no controls, no font): the controls are made in
  // pixels at WM_INITDIALOG. DialogBoxIndirect wants it DWORD-aligned.
  std::vector<DWORD> buffer(16, 0);
  // The 64 zeroed bytes hold the 18-byte DLGTEMPLATE and the three zero words after it.
  auto* dialog_template = reinterpret_cast<DLGTEMPLATE*>(buffer.data());
  dialog_template->style = kDialogStyle;
  // A placeholder size in dialog units; Initialize replaces it with pixels.
  dialog_template->cx = 100;
  dialog_template->cy = 50;
  // menu, class and title follow as three zero words (already zero).
  const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog_template, owner,
                                                   &TDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (result == -1) ThrowLastError("DialogBoxIndirectParamW");
  return result;
}

INT_PTR CALLBACK TDialog::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    auto* self = reinterpret_cast<TDialog*>(lparam);
    // The boundary keeps exceptions from unwinding through the system's frames that called this
    // procedure.
    const bool ready = CallbackBoundary(self->sink_, [&] {
      self->Initialize(dialog);
      return true;
    }, false);
    // A failed setup closes the dialog, and RunModal then returns 0 instead of throwing.
    if (!ready) ::EndDialog(dialog, 0);
    return FALSE;  // Initialize put the focus where it belongs
  }
  auto* self = reinterpret_cast<TDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  // Some messages, such as WM_SETFONT, can arrive before WM_INITDIALOG has stored the pointer.
  if (!self) return FALSE;
  return CallbackBoundary(self->sink_, [&] { return self->HandleMessage(message, wparam, lparam); }, INT_PTR{FALSE});
}

void TDialog::Initialize(HWND dialog) {
  dialog_ = dialog;
  dpi_ = DpiOfWindow(dialog);
  font_.reset(CreatePointFont(L"Tahoma", 8, dpi_));
  link_font_.reset(CreatePointFont(L"Tahoma", 8, dpi_, false, true));
  ::SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

  // Client size in pixels, centred on the monitor under the mouse.
  RECT frame{0, 0, Scale(client_width_, dpi_), Scale(client_height_, dpi_)};
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
  // Grows the client rectangle by the caption and borders at this DPI. A 474 pixel wide client
  // area is 711 pixels at 144 dpi before the frame is added.
  if (!::AdjustWindowRectExForDpi(&frame, style, FALSE, ex_style, dpi_)) ThrowLastError("AdjustWindowRectExForDpi");
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);  // stays 0, 0 (the primary monitor) when there is no cursor
  const POINT origin = CentredIn(WorkAreaOf(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST)), width, height);
  if (!::SetWindowPos(dialog, nullptr, origin.x, origin.y, width, height, SWP_NOZORDER)) {
    ThrowLastError("SetWindowPos(dialog)");
  }

  // Last, because the controls are made with the handle, DPI and font set above.
  OnInit();
}

INT_PTR TDialog::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  INT_PTR answer = 0;
  // A subclass comes first, so by returning true it can also replace the handling below.
  if (OnMessage(message, wparam, lparam, answer)) return answer;
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (links_.contains(reinterpret_cast<HWND>(lparam))) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        ::SetTextColor(dc, kLinkColour);
        ::SetBkMode(dc, TRANSPARENT);
        // The brush paints the label's background. It belongs to the system and must not be
        // deleted.
        return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    case WM_SETCURSOR:
      // For this message the procedure's return value only says that it was handled; the real
      // result goes into DWLP_MSGRESULT. TRUE there stops the default handling from setting the
      // cursor again.
      if (links_.contains(reinterpret_cast<HWND>(wparam))) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        ::SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void TDialog::SetTitle(const std::wstring& title) { ::SetWindowTextW(dialog_, title.c_str()); }

HWND TDialog::AddControl(const wchar_t* window_class, const std::wstring& text, DWORD style, RECT at96, int id) {
  // Edges are scaled, not sizes: 294 and 319 at 120 dpi become 368 and 399, so the control is 31
  // pixels high.
  const RECT r = ScaleEdges(at96, dpi_);
  HWND control = ::CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, dialog_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
  if (!control) ThrowLastError("CreateWindowExW(" + Narrow(window_class) + ")");
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return control;
}

// Creates the label with a tiny placeholder size, measures its text, then resizes it without
// moving it.
HWND TDialog::AddLabel(const std::wstring& text, int left, int top, int id) {
  HWND label = AddControl(L"STATIC", text, SS_LEFT | SS_NOPREFIX, RECT{left, top, left + 1, top + 1}, id);
  // Auto-size: as large as the text in the label's font.
  WindowDc dc(label);
  SIZE size{0, 0};
  if (dc) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
    // A fresh DC holds the system's default font, so measuring without this would give the wrong
    // size.
    SelectObjectScope select(dc.get(), font);
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  // The spare pixel in width guards against wrapping, as SS_LEFT breaks lines that do not fit.
  if (!::SetWindowPos(label, nullptr, 0, 0, size.cx + 1, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos(label)");
  }
  return label;
}

// Turns a label into a link: SS_NOTIFY makes it report clicks through OnCommand, and its entry in
// links_ gives it the colour and the hand cursor in HandleMessage.
HWND TDialog::AddLink(const std::wstring& text, int left, int top, int id) {
  HWND link = AddLabel(text, left, top, id);
  ::SetWindowLongPtrW(link, GWL_STYLE, ::GetWindowLongPtrW(link, GWL_STYLE) | SS_NOTIFY);
  ::SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(link_font_.get()), FALSE);
  links_.insert(link);
  return link;
}

// The dialog closes only after the running handler has returned to the system.
void TDialog::End(INT_PTR result) { ::EndDialog(dialog_, result); }

void OpenMailTo(const std::wstring& address) {
  // ShellExecuteW gets no verb, so it uses the default action for mailto.
  const std::wstring target = L"mailto:" + address;
  // The result is not examined: without a mail program nothing opens.
  ::ShellExecuteW(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace tindrel::win32
