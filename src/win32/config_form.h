// TFormConfig: the configuration dialog. It edits what gets indexed -- the
// include extensions and folders, the six Auto Index options -- and the
// launcher's hot key (a Windows hot-key control). OK (Enter) confirms,
// Cancel (Escape) or the close box leaves everything as it was.
#pragma once

#include "settings/config_plan.h"
#include "win32/dialog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

class TFormConfig : public TDialog {
 public:
  using GetStringFn = std::function<std::string(std::string_view key)>;

  enum : int {
    kTipId = 1101,
    kAutoIndexId,
    kWindowsAddressBookId,
    kOutlookContactsId,
    kAllProgramsId,
    kDesktopId,
    kAdministrativeToolsId,
    kFavoritesId,
    kIncludeExtId,
    kIncludeDirId,
    kHotKeyId,
    kIncludeExtLabelId,
    kIncludeDirLabelId,
    kHotKeyLabelId,
  };

  TFormConfig(settings::TConfigInput values, GetStringFn get_string, ExceptionSink sink);

  // Shows the dialog; the edited values when it closed with OK.
  std::optional<settings::TConfigInput> Run(HWND owner);

  // A shortcut as the hot-key control holds it, and back.
  static WORD HotKeyControlValue(settings::TShortCut shortcut) noexcept;
  static settings::TShortCut ShortCutOfControlValue(WORD value) noexcept;

 private:
  void OnInit() override;
  void OnCommand(int id, int code) override;
  void OnClose() override;
  settings::TConfigInput Read() const;

  settings::TConfigInput values_;
  GetStringFn get_string_;
};

}  // namespace tindrel::win32
