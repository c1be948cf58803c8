#include "win32/window_commands.h"

namespace tindrel::win32 {

TWindowCommands::TWindowCommands(TCommandTargets targets) : targets_(std::move(targets)) {
  for (UINT item = kFirstMenuCommand; item <= kLastMenuCommand; ++item) {
    const auto command = static_cast<TMenuCommand>(item);
    menu_.SetEnabled(command, Carried(command));
  }
}

bool TWindowCommands::Carried(TMenuCommand command) const {
  switch (command) {
    case miSearchEngine:
    case miLanguage:
    case miAutoIndex:
    case miArrangeIndex:
    case miExit:
    case miShowTrayIcon:
    case miCheckForUpdate:
    case miSearchEngineGoogle:
    case miSearchEngineGoogleChina:
    case miSearchEngineBaidu:
    case miLanguageEnglish:
    case miLanguageSimplifiedChinese:
    case miArrangeIndexClearManuallyAddedFiles:
    case miArrangeIndexClearDosCommands:
    case miArrangeIndexClearURLs:
    case miArrangeIndexClearEmailAddresses:
    case miArrangeIndexClearKeywords:
      return true;
    case miAboutTindrel:
      return static_cast<bool>(targets_.ShowAbout);
    default:
      return false;
  }
}

void TWindowCommands::LoadString() { menu_.LoadString(targets_.GetString); }

void TWindowCommands::ApplySettingMarks() {
  IWindowSettings& settings = targets_.settings;
  menu_.SetChecked(miAutoStart, settings.Flag(TSettingFlag::AutoStart));
  menu_.SetChecked(miSendTo, settings.Flag(TSettingFlag::SendTo));
  menu_.SetChecked(miShowTrayIcon, settings.Flag(TSettingFlag::ShowTrayIcon));
  targets_.tray_icon.SetVisible(settings.Flag(TSettingFlag::ShowTrayIcon));
  menu_.SetChecked(miCheckForUpdate, settings.Flag(TSettingFlag::CheckForUpdate));
  CheckSearchEngineMenu(settings.SearchEngine());
  CheckLanguageMenu(settings.LanguageId());
  RefreshAutoIndexMenus();
}

void TWindowCommands::CheckSearchEngineMenu(std::string_view search_engine) {
  menu_.SetChecked(miSearchEngineGoogle, false);
  menu_.SetChecked(miSearchEngineGoogleChina, false);
  menu_.SetChecked(miSearchEngineBaidu, false);
  if (search_engine == "Google China") {
    menu_.SetChecked(miSearchEngineGoogleChina, true);
  } else if (search_engine == "Baidu") {
    menu_.SetChecked(miSearchEngineBaidu, true);
  } else {
    menu_.SetChecked(miSearchEngineGoogle, true);
  }
}

void TWindowCommands::CheckLanguageMenu(std::int32_t language_id) {
  menu_.SetChecked(miLanguageEnglish, language_id != 2052);
  menu_.SetChecked(miLanguageSimplifiedChinese, language_id == 2052);
}

void TWindowCommands::RefreshAutoIndexMenus() {
  const IWindowSettings& settings = targets_.settings;
  menu_.SetChecked(miAutoIndexWindowsAddressBook, settings.Flag(TSettingFlag::AutoIndexWindowsAddressBook));
  menu_.SetChecked(miAutoIndexOutlookContacts, settings.Flag(TSettingFlag::AutoIndexOutlookContacts));
  menu_.SetChecked(miAutoIndexAllPrograms, settings.Flag(TSettingFlag::AutoIndexAllPrograms));
  menu_.SetChecked(miAutoIndexDesktop, settings.Flag(TSettingFlag::AutoIndexDesktop));
  menu_.SetChecked(miAutoIndexAdministrativeTools, settings.Flag(TSettingFlag::AutoIndexAdministrativeTools));
  menu_.SetChecked(miAutoIndexFavorites, settings.Flag(TSettingFlag::AutoIndexFavorites));
}

void TWindowCommands::ToggleSetting(TSettingFlag flag, TMenuCommand item) {
  IWindowSettings& settings = targets_.settings;
  const bool value = !settings.Flag(flag);
  settings.SetFlag(flag, value);
  settings.SaveConfig();
  menu_.SetChecked(item, value);
}

void TWindowCommands::ClearType(index::TFileType type) {
  targets_.store.DeleteByType(type);
  // Rows already listed may be gone now.
  if (targets_.RowsChanged) targets_.RowsChanged();
}

void TWindowCommands::Run(UINT command) {
  if (command < kFirstMenuCommand || command > kLastMenuCommand || !menu_.Enabled(static_cast<TMenuCommand>(command))) {
    return;
  }
  IWindowSettings& settings = targets_.settings;
  switch (command) {
    case miExit:
      ::PostMessageW(targets_.window, WM_CLOSE, 0, 0);
      break;
    case miShowTrayIcon:
      ToggleSetting(TSettingFlag::ShowTrayIcon, miShowTrayIcon);
      targets_.tray_icon.SetVisible(settings.Flag(TSettingFlag::ShowTrayIcon));
      break;
    case miCheckForUpdate:
      // Takes effect at the next start.
      ToggleSetting(TSettingFlag::CheckForUpdate, miCheckForUpdate);
      break;
    case miSearchEngineGoogle:
    case miSearchEngineGoogleChina:
    case miSearchEngineBaidu: {
      const std::string_view engine = command == miSearchEngineGoogleChina ? "Google China"
                                      : command == miSearchEngineBaidu     ? "Baidu"
                                                                           : "Google";
      settings.SetSearchEngine(engine);
      settings.SaveConfig();
      CheckSearchEngineMenu(settings.SearchEngine());
      break;
    }
    case miLanguageEnglish:
    case miLanguageSimplifiedChinese:
      settings.SetLanguageId(command == miLanguageSimplifiedChinese ? 2052 : 1033);
      settings.SaveConfig();
      CheckLanguageMenu(settings.LanguageId());
      LoadString();
      break;
    case miArrangeIndexClearManuallyAddedFiles: ClearType(index::ftManual); break;
    case miArrangeIndexClearDosCommands: ClearType(index::ftCommand); break;
    case miArrangeIndexClearURLs: ClearType(index::ftUrl); break;
    case miArrangeIndexClearEmailAddresses: ClearType(index::ftEmail); break;
    case miArrangeIndexClearKeywords: ClearType(index::ftGoogle); break;
    case miAboutTindrel:
      targets_.ShowAbout(targets_.window);
      break;
    default:
      break;
  }
}

}  // namespace tindrel::win32
