// The tray menu `pm`: every item in display order, with its command number,
// its name (the key of its caption is the name followed by "Caption") and
// the submenu it sits in. The window's context menu copies these items and
// numbers them 255 + the command number, so the numbers stay below 745.
#pragma once

#include "win32/handles.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

enum TMenuCommand : UINT {
  miConfig = 1,
  miAutoStart,
  miSendTo,
  miShowTrayIcon,
  miCheckForUpdate,
  miSearchEngine,
  miSearchEngineGoogle,
  miSearchEngineGoogleChina,
  miSearchEngineBaidu,
  miLanguage,
  miLanguageEnglish,
  miLanguageSimplifiedChinese,
  miAutoIndex,
  miAutoIndexWindowsAddressBook,
  miAutoIndexOutlookContacts,
  miAutoIndexAllPrograms,
  miAutoIndexDesktop,
  miAutoIndexAdministrativeTools,
  miAutoIndexFavorites,
  miArrangeIndex,
  miArrangeIndexReindexFiles,
  miArrangeIndexSyncWindowsAddressBook,
  miArrangeIndexSyncOutlookContacts,
  miArrangeIndexClearManuallyAddedFiles,
  miArrangeIndexClearDosCommands,
  miArrangeIndexClearURLs,
  miArrangeIndexClearEmailAddresses,
  miArrangeIndexClearKeywords,
  miExit,
  miOnlineHelp,
  miAboutTindrel,
};

inline constexpr UINT kFirstMenuCommand = miConfig;
inline constexpr UINT kLastMenuCommand = miAboutTindrel;

// The item's name, "miConfig" for miConfig.
std::string_view MenuItemName(TMenuCommand command);

class TTrayMenu {
 public:
  TTrayMenu();

  HMENU handle() const noexcept { return menu_.get(); }

  // LoadString: every item's caption from the text of its key.
  void LoadString(const std::function<std::string(std::string_view key)>& get_string);

  void SetChecked(TMenuCommand command, bool checked);
  void SetEnabled(TMenuCommand command, bool enabled);
  bool Checked(TMenuCommand command) const;
  bool Enabled(TMenuCommand command) const;
  std::wstring Caption(TMenuCommand command) const;

  // Opens the menu at a screen point for `owner`, which receives the chosen
  // command as WM_COMMAND.
  void Popup(HWND owner, POINT at) const;

 private:
  struct Place {
    HMENU menu = nullptr;
    UINT position = 0;
  };
  Place PlaceOf(TMenuCommand command) const;
  // GetMenuState of an item, checked.
  static UINT MenuState(Place place);

  UniqueMenu menu_;
  Place places_[kLastMenuCommand + 1]{};
};

}  // namespace tindrel::win32
