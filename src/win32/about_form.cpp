/*
 * Fills a small dialog with captions looked up by key, and turns its commands into closing or
 * opening the mail address. OK, Escape and the close box all end it with IDOK, so a caller sees
 * one result.
 */
#include "win32/about_form.h"

#include "win32/wide.h"

namespace tindrel::win32 {

TFormAbout::TFormAbout(std::wstring email, GetStringFn get_string, ExceptionSink sink,
                       std::function<void(const std::wstring&)> open_mail)
    : TDialog(251, 143, std::move(sink)),
      email_(std::move(email)),
      get_string_(std::move(get_string)),
      open_mail_(std::move(open_mail)) {}

void TFormAbout::OnInit() {
  // Without a lookup function the captions are empty and the dialog still works.
  auto text = [this](std::string_view key) { return get_string_ ? Widen(get_string_(key)) : std::wstring(); };
  SetTitle(text("FormAboutCaption"));
  AddLabel(text("lblTindrelCaption"), 20, 20, kVersionId);
  AddLabel(text("lblCopyrightCaption"), 20, 48, kCopyrightId);
  AddLink(email_, 20, 76, kEmailId);
  HWND ok = AddControl(L"BUTTON", text("btnOkCaption"), BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{160, 104, 160 + 75, 104 + 25},
                       IDOK);
  ::SendMessageW(handle(), DM_SETDEFID, IDOK, 0);
  ::SetFocus(ok);
}

void TFormAbout::OnCommand(int id, int code) {
  // The dialog manager sends IDCANCEL for Escape even though there is no Cancel button.
  if (id == IDOK || id == IDCANCEL) {  // OK is the default and the cancel button
    End(IDOK);
  } else if (id == kEmailId && code == STN_CLICKED) {
    // Needs a non-empty open_mail_: calling an empty std::function throws.
    open_mail_(email_);
  }
}

void TFormAbout::OnClose() { End(IDOK); }

}  // namespace tindrel::win32
