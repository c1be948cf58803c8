// TFormAbout: the product version, the copyright line and the maker's
// address; OK (Enter or Escape) closes it.
#pragma once

#include "win32/dialog.h"

#include <functional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

class TFormAbout : public TDialog {
 public:
  using GetStringFn = std::function<std::string(std::string_view key)>;

  enum : int { kVersionId = 1001, kCopyrightId = 1002, kEmailId = 1003 };

  TFormAbout(std::wstring email, GetStringFn get_string, ExceptionSink sink,
             std::function<void(const std::wstring&)> open_mail = OpenMailTo);

 private:
  void OnInit() override;
  void OnCommand(int id, int code) override;
  void OnClose() override;

  std::wstring email_;
  GetStringFn get_string_;
  std::function<void(const std::wstring&)> open_mail_;
};

}  // namespace tindrel::win32
