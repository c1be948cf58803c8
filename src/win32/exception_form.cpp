#include "win32/exception_form.h"

#include "win32/dpi.h"
#include "win32/error.h"
#include "win32/exception_report.h"
#include "win32/wide.h"

#include <commctrl.h>

namespace tindrel::win32 {
namespace {

// The report edit line: Ctrl+A selects everything; its Ctrl+A character
// would only beep in a read-only edit. Escape does nothing: a multi-line
// edit would otherwise close the dialog, which has no cancel button.
LRESULT CALLBACK ReportEditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_KEYDOWN && wparam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    return 0;
  }
  if ((message == WM_KEYDOWN && wparam == VK_ESCAPE) || (message == WM_CHAR && (wparam == 1 || wparam == 27))) {
    return 0;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(edit, &ReportEditProc, 0);
  return ::DefSubclassProc(edit, message, wparam, lparam);
}

}  // namespace

TFormException::TFormException(std::string report, std::wstring email, GetStringFn get_string,
                               std::function<void(const std::wstring&)> open_mail)
    : TDialog(474, 335, {}),  // catches nothing of its own: failures show as a message box
      report_(std::move(report)),
      email_(std::move(email)),
      get_string_(std::move(get_string)),
      open_mail_(std::move(open_mail)) {}

void TFormException::OnInit() {
  auto text = [this](std::string_view key) { return get_string_ ? Widen(get_string_(key)) : std::wstring(); };
  SetTitle(text("FormExceptionCaption"));

  HWND image = AddControl(L"STATIC", L"", SS_ICON | SS_REALSIZEIMAGE, RECT{16, 8, 16 + 24, 8 + 24}, -1);
  const int icon_size = Scale(24, dpi());
  // The system's error icon, a white cross on a red disc; shared, not destroyed.
  if (HANDLE icon = ::LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, icon_size, icon_size, LR_SHARED)) {
    ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  AddLabel(text("FormExceptionlbl1"), 52, 16, kHeadlineId);
  AddControl(L"STATIC", text("FormExceptionlbl2"), SS_LEFT | SS_NOPREFIX, RECT{16, 38, 16 + 441, 38 + 15}, kHintId);
  AddLink(email_, 16, 59, kEmailId);

  // Tab order: the report, Close Application, Continue.
  HWND report = AddControl(L"EDIT", Widen(report_), ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_TABSTOP,
                           RECT{16, 84, 16 + 441, 84 + 193}, kReportId);
  if (!::SetWindowSubclass(report, &ReportEditProc, 0, 0)) ThrowLastError("SetWindowSubclass(report)");
  AddControl(L"BUTTON", text("FormExceptionbtnCloseApplication"), BS_DEFPUSHBUTTON | WS_TABSTOP,
             RECT{360, 294, 360 + 97, 294 + 25}, kCloseApplication);
  AddControl(L"BUTTON", text("FormExceptionbtnContinue"), BS_PUSHBUTTON | WS_TABSTOP,
             RECT{252, 294, 252 + 97, 294 + 25}, kContinue);
  ::SendMessageW(handle(), DM_SETDEFID, kCloseApplication, 0);
  ::SetFocus(report);
}

void TFormException::OnCommand(int id, int code) {
  if (id == kContinue || id == kCloseApplication) {
    End(id);
  } else if (id == kEmailId && code == STN_CLICKED) {
    open_mail_(email_);
  }
  // IDCANCEL (Escape) does nothing: there is no cancel button.
}

void TFormException::OnClose() { End(kContinue); }

bool ShowExceptionReport(std::exception_ptr error, const std::wstring& email,
                         const TFormException::GetStringFn& get_string) {
  TFormException form(ExceptionReport(error), email, get_string);
  return form.RunModal(nullptr) == TFormException::kCloseApplication;
}

}  // namespace tindrel::win32
