// TFormException: the exception report dialog. It shows the report with the
// maker's support address and ends with Ignore (Continue, or the close box)
// or Abort (Close Application). Escape does not close it: it has no cancel
// button. Ctrl+A in the report selects all of it for copying.
#pragma once

#include "win32/dialog.h"

#include <functional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

class TFormException : public TDialog {
 public:
  static constexpr int kContinue = IDIGNORE;          // 5
  static constexpr int kCloseApplication = IDABORT;  // 3

  using GetStringFn = std::function<std::string(std::string_view key)>;

  TFormException(std::string report, std::wstring email, GetStringFn get_string,
                 std::function<void(const std::wstring&)> open_mail = OpenMailTo);

  // Control ids, for reading the dialog from outside.
  enum : int { kReportId = 1001, kEmailId = 1002, kHeadlineId = 1003, kHintId = 1004 };

 private:
  void OnInit() override;
  void OnCommand(int id, int code) override;
  void OnClose() override;

  std::string report_;
  std::wstring email_;
  GetStringFn get_string_;
  std::function<void(const std::wstring&)> open_mail_;
};

// ApplicationException's dialog: builds the report of `error` and shows it
// with no owner. Returns true when the user chose Close Application.
bool ShowExceptionReport(std::exception_ptr error, const std::wstring& email,
                         const TFormException::GetStringFn& get_string);

}  // namespace tindrel::win32
