#include "win32/info_panel.h"

#include "lookup/calculator.h"
#include "win32/error.h"
#include "win32/wide.h"

namespace tindrel::win32 {

void TInfoPanel::TextChanged(const std::string& text) {
  text_ = text;
  if (services_.TextChanged) services_.TextChanged(text);
  if (const std::optional<std::string> value = lookup::Calculate(text)) {
    ::KillTimer(window_, kTimerId);  // may not run; nothing to check
    Show("= " + *value);
    showing_value_ = true;
    return;
  }
  // A value no longer true of the text goes at once, not a second later.
  if (showing_value_) Show("");
  // Restarts the timer when it runs.
  if (!::SetTimer(window_, kTimerId, kTimerInterval, nullptr)) ThrowLastError("SetTimer(timerInfo)");
}

void TInfoPanel::timerInfoTimer() {
  ::KillTimer(window_, kTimerId);
  const lookup::TInfoRequest request = lookup::InfoRequestFor(text_);
  if (request == lookup::TInfoRequest::None) {
    Show("");
    return;
  }
  if (services_.Request) services_.Request(request);
}

void TInfoPanel::OnShown() {
  if (!services_.TakeShown) return;
  if (std::optional<std::string> text = services_.TakeShown()) Show(*text);
}

void TInfoPanel::Show(std::string_view text) {
  showing_value_ = false;
  if (!::SetWindowTextW(label_, Widen(text).c_str())) ThrowLastError("SetWindowTextW(lblInfo)");
}

}  // namespace tindrel::win32
