/*
 * Turns menu command numbers into changes of the settings, the registrations, the store and the
 * indexes, and keeps the menu's marks in step with the settings. Construction fixes which items
 * are enabled from the targets supplied; Run drops disabled items, and the handlers behind it rely
 * on that when they use a target pointer without testing it. Settings commands store and save the
 * new value first, then read it back to choose the consequence. The configuration dialog takes a
 * longer path, in which a plan made from the edited values decides what is synced or indexed
 * again.
 */
#include "win32/window_commands.h"

#include "platform/shell_folders.h"

namespace tindrel::win32 {

// The targets have to be complete here: the enabled state is worked out once from this object's
// own copy, so an index or dialog supplied later would leave its item disabled.
TWindowCommands::TWindowCommands(TCommandTargets targets) : targets_(std::move(targets)) {
  for (UINT item = kFirstMenuCommand; item <= kLastMenuCommand; ++item) {
    const auto command = static_cast<TMenuCommand>(item);
    menu_.SetEnabled(command, Carried(command));
  }
}

// Tells whether the target a command needs is present. A case in Run that uses a new optional
// target needs an entry here too, because the default counts the command as carried.
bool TWindowCommands::Carried(TMenuCommand command) const {
  switch (command) {
    case miConfig:
      return static_cast<bool>(targets_.RunConfigDialog);
    case miAutoStart:
    case miSendTo:
      return targets_.integration != nullptr;
    case miAutoIndexAllPrograms:
    case miAutoIndexDesktop:
    case miAutoIndexAdministrativeTools:
    case miAutoIndexFavorites:
    case miArrangeIndexReindexFiles:
      return targets_.index != nullptr;
    case miAutoIndexWindowsAddressBook:
    case miAutoIndexOutlookContacts:
    case miArrangeIndexSyncWindowsAddressBook:
    case miArrangeIndexSyncOutlookContacts:
      return targets_.contacts != nullptr;
    case miOnlineHelp:
      return static_cast<bool>(targets_.OpenHelp);
    case miAboutTindrel:
      return static_cast<bool>(targets_.ShowAbout);
    default:
      // The submenus, the settings that need nothing else, the clear
      // commands and Exit. Hiding the tray icon locks no one out: the
      // window's context menu offers every command.
      return true;
  }
}

void TWindowCommands::LoadString() { menu_.LoadString(targets_.GetString); }

// Brings the menu and tray icon in line with the settings without saving or registering anything;
// RefreshRegistrations does the registering.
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

// Only writes what is switched on; a setting that is off does not remove an existing registration
// here.
void TWindowCommands::RefreshRegistrations() {
  if (!targets_.integration) return;
  if (targets_.settings.Flag(TSettingFlag::AutoStart)) targets_.integration->RegAutoStart();
  if (targets_.settings.Flag(TSettingFlag::SendTo)) RegisterSendTo(true);
}

void TWindowCommands::CheckSearchEngineMenu(std::string_view search_engine) {
  // The three marks are cleared first so that exactly one remains. A name other than the two
  // tested marks Google, so the menu shows a choice even for an unknown setting.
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
  // 2052 is the Windows language identifier of Simplified Chinese. Any other value, such as 1031,
  // marks English, so one of the two items is checked whatever is stored.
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

// Saves again because DoConfig has already saved the edited values before Cached was set.
void TWindowCommands::MarkCached() {
  targets_.settings.SetCached(true);
  targets_.settings.SaveConfig();
}

// Applies the confirmed dialog, then does the plan's work in order: menu marks, saving, hot key,
// contacts, files. RunConfigDialog must be set; Run ensures that through the disabled item, while
// a direct caller has to know it.
void TWindowCommands::DoConfig() {
  IWindowSettings& settings = targets_.settings;
  const std::optional<settings::TConfigInput> edited = targets_.RunConfigDialog(settings.ConfigInput());
  if (!edited) return;  // nothing changes, not even Cached
  const settings::TConfigPlan plan = settings.ApplyConfig(*edited);
  RefreshAutoIndexMenus();
  settings.SaveConfig();
  if (plan.ReregisterHotKey && targets_.ReregisterHotKey) targets_.ReregisterHotKey();
  // The contacts first: a first start syncs both whatever the switches say.
  if (IContactCommands* contacts = targets_.contacts) {
    if (plan.SyncWab) contacts->SyncWab();
    if (plan.SyncOutlook) contacts->SyncOutlook();
  }
  IIndexCommands* index = targets_.index;
  // A full reindex takes the place of the single folders, so the plan's SpecialFolders are not
  // visited on this path.
  if (plan.UpdateFilter) {
    // Without a file index no first index can be built: Cached stays as it
    // is, and a first start shows the dialog again next time.
    if (!index) return;
    // The reindex runs in the background; the index exists once it commits.
    index->UpdateFilter([this] { MarkCached(); });
    return;
  }
  if (index) {
    for (const int folder : plan.SpecialFolders) index->UpdateShortcutsInSpecialFolder(folder);
  }
  // Reached when no full reindex was needed, with or without a file index, so Cached can be set at
  // once.
  MarkCached();
}

// Flips the stored flag, saves, then sets the mark: a flag that was true is stored as false and
// its item loses the check. Callers read the flag afterwards to learn the new value.
void TWindowCommands::ToggleSetting(TSettingFlag flag, TMenuCommand item) {
  IWindowSettings& settings = targets_.settings;
  const bool value = !settings.Flag(flag);
  settings.SetFlag(flag, value);
  settings.SaveConfig();
  menu_.SetChecked(item, value);
}

// Handles a setting that covers two folders, the one common to all users and the user's own. The
// index is used untested, since the item is disabled without one.
void TWindowCommands::ToggleFolders(TSettingFlag flag, TMenuCommand item, int common_folder, int own_folder) {
  ToggleSetting(flag, item);
  // Off leaves the folders' entries until the next full reindex.
  if (!targets_.settings.Flag(flag)) return;
  targets_.index->UpdateShortcutsInSpecialFolder(common_folder);
  targets_.index->UpdateShortcutsInSpecialFolder(own_folder);
}

// One setting governs both the Send To entry and the Explorer verb, so they are written and
// removed together. Needs a non-null integration, which both callers have established.
void TWindowCommands::RegisterSendTo(bool on) {
  TSystemIntegration& integration = *targets_.integration;
  if (on) {
    integration.RegSendTo();
    integration.RegContextMenu();
  } else {
    integration.UnregSendTo();
    integration.UnregContextMenu();
  }
}

// Deletes the stored rows of one type and leaves the settings alone, so a later sync or reindex is
// not prevented by it.
void TWindowCommands::ClearType(index::TFileType type) {
  targets_.store.DeleteByType(type);
  // Rows already listed may be gone now.
  if (targets_.RowsChanged) targets_.RowsChanged();
}

void TWindowCommands::Run(UINT command) {
  // The range is tested before the cast, so the menu is asked only about numbers within its own
  // span.
  if (command < kFirstMenuCommand || command > kLastMenuCommand || !menu_.Enabled(static_cast<TMenuCommand>(command))) {
    return;
  }
  IWindowSettings& settings = targets_.settings;
  switch (command) {
    case miConfig:
      DoConfig();
      break;
    case miAutoStart:
      ToggleSetting(TSettingFlag::AutoStart, miAutoStart);
      // ToggleSetting has already flipped the flag, so this reads the new value: on registers, off
      // removes.
      if (settings.Flag(TSettingFlag::AutoStart)) {
        targets_.integration->RegAutoStart();
      } else {
        targets_.integration->UnregAutoStart();
      }
      break;
    case miSendTo:
      ToggleSetting(TSettingFlag::SendTo, miSendTo);
      RegisterSendTo(settings.Flag(TSettingFlag::SendTo));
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
      // The mark follows the value read back from the settings, not the one requested.
      CheckSearchEngineMenu(settings.SearchEngine());
      break;
    }
    case miLanguageEnglish:
    case miLanguageSimplifiedChinese:
      // 1033 is the identifier of US English. The new language is stored before the captions are
      // loaded, because LoadString fetches them in the current language.
      settings.SetLanguageId(command == miLanguageSimplifiedChinese ? 2052 : 1033);
      settings.SaveConfig();
      CheckLanguageMenu(settings.LanguageId());
      LoadString();
      // The Explorer verb is named in the language: registered again.
      if (targets_.integration && settings.Flag(TSettingFlag::SendTo)) targets_.integration->RegContextMenu();
      break;
    case miAutoIndexAllPrograms:
      ToggleFolders(TSettingFlag::AutoIndexAllPrograms, miAutoIndexAllPrograms, platform::csidlCommonPrograms,
                    platform::csidlPrograms);
      break;
    case miAutoIndexDesktop:
      ToggleFolders(TSettingFlag::AutoIndexDesktop, miAutoIndexDesktop, platform::csidlCommonDesktopDirectory,
                    platform::csidlDesktopDirectory);
      break;
    case miAutoIndexAdministrativeTools:
      ToggleFolders(TSettingFlag::AutoIndexAdministrativeTools, miAutoIndexAdministrativeTools,
                    platform::csidlCommonAdminTools, platform::csidlAdminTools);
      break;
    case miAutoIndexFavorites:
      ToggleFolders(TSettingFlag::AutoIndexFavorites, miAutoIndexFavorites, platform::csidlCommonFavorites,
                    platform::csidlFavorites);
      break;
    case miAutoIndexWindowsAddressBook:
      // Off stops the watch and leaves the entries; on takes the book in first.
      ToggleSetting(TSettingFlag::AutoIndexWindowsAddressBook, miAutoIndexWindowsAddressBook);
      if (settings.Flag(TSettingFlag::AutoIndexWindowsAddressBook)) {
        targets_.contacts->SyncWab();
        targets_.contacts->StartWatchWab();
      } else {
        targets_.contacts->StopWatchWab();
      }
      break;
    case miAutoIndexOutlookContacts:
      ToggleSetting(TSettingFlag::AutoIndexOutlookContacts, miAutoIndexOutlookContacts);
      // The same order as for the address book: one sync brings the entries up to date, then the
      // watch follows later changes.
      if (settings.Flag(TSettingFlag::AutoIndexOutlookContacts)) {
        targets_.contacts->SyncOutlook();
        targets_.contacts->StartWatchOutlook();
      } else {
        targets_.contacts->StopWatchOutlook();
      }
      break;
    case miArrangeIndexReindexFiles:
      // The empty callback means that a reindex from the menu does not touch Cached, unlike the
      // one DoConfig starts.
      targets_.index->UpdateFilter({});
      break;
    case miArrangeIndexSyncWindowsAddressBook:
      targets_.contacts->SyncWab();
      // Rows already listed may have changed or gone.
      if (targets_.RowsChanged) targets_.RowsChanged();
      break;
    case miArrangeIndexSyncOutlookContacts:
      targets_.contacts->SyncOutlook();
      if (targets_.RowsChanged) targets_.RowsChanged();
      break;
    case miArrangeIndexClearManuallyAddedFiles: ClearType(index::ftManual); break;
    case miArrangeIndexClearDosCommands: ClearType(index::ftCommand); break;
    case miArrangeIndexClearURLs: ClearType(index::ftUrl); break;
    case miArrangeIndexClearEmailAddresses: ClearType(index::ftEmail); break;
    case miArrangeIndexClearKeywords: ClearType(index::ftGoogle); break;
    // Posted, not sent, so Run returns before the window begins to close.
    case miExit:
      ::PostMessageW(targets_.window, WM_CLOSE, 0, 0);
      break;
    case miOnlineHelp:
      targets_.OpenHelp();
      break;
    case miAboutTindrel:
      targets_.ShowAbout(targets_.window);
      break;
    default:
      break;
  }
}

}  // namespace tindrel::win32
