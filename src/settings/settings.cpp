#include "settings/settings.h"

#include "settings/ascii.h"

namespace tindrel::settings {

std::string GetDrives(const platform::ISystemInfo& system) {
  const std::string system_folder = system.SystemFolder();
  if (system_folder.empty()) return {};
  std::string drives;
  for (const std::string& root : system.LogicalDriveRoots()) {
    if (StartsWithNoCase(system_folder, root) || !system.IsFixedDrive(root)) continue;
    if (!drives.empty()) drives += ',';
    drives += root;
  }
  return ToLowerAscii(drives);
}

TSettings LoadConfig(const TConfigStore& store, const platform::ISystemInfo& system,
                     const platform::IKeyboardLayout& layout) {
  TSettings s;
  s.IncludeExt = store.ReadString("IncludeExt", kDefaultIncludeExt);
  s.IncludeDir = store.ReadString("IncludeDir", GetDrives(system));
  s.HotKey = store.ReadShortCut("HotKey", kDefaultHotKey, layout);
  s.AutoStart = store.ReadBoolean("AutoStart", true);
  s.SendTo = store.ReadBoolean("SendTo", true);
  s.ShowTrayIcon = store.ReadBoolean("ShowTrayIcon", true);
  s.CheckForUpdate = store.ReadBoolean("CheckForUpdate", true);
  s.SearchEngine = store.ReadString("SearchEngine", kSearchEngineGoogle);
  s.LanguageId = store.ReadInteger("LanguageId", system.SystemDefaultLangId());
  s.Cached = store.ReadBoolean("Cached", false);
  s.AutoIndexWindowsAddressBook = store.ReadBoolean("AutoIndexWindowsAddressBook", true);
  s.AutoIndexOutlookContacts = store.ReadBoolean("AutoIndexOutlookContacts", false);
  s.AutoIndexAllPrograms = store.ReadBoolean("AutoIndexAllPrograms", true);
  s.AutoIndexDesktop = store.ReadBoolean("AutoIndexDesktop", true);
  s.AutoIndexAdministrativeTools = store.ReadBoolean("AutoIndexAdministrativeTools", true);
  s.AutoIndexFavorites = store.ReadBoolean("AutoIndexFavorites", true);

  TServiceHosts& h = s.Hosts;
  const TServiceHosts defaults;
  h.GoogleHost = store.ReadString("GoogleHost", defaults.GoogleHost);
  h.GoogleChinaHost = store.ReadString("GoogleChinaHost", defaults.GoogleChinaHost);
  h.BaiduHost = store.ReadString("BaiduHost", defaults.BaiduHost);
  h.TranslatorHost = store.ReadString("TranslatorHost", defaults.TranslatorHost);
  h.DictionaryHost = store.ReadString("DictionaryHost", defaults.DictionaryHost);
  h.WeatherHost = store.ReadString("WeatherHost", defaults.WeatherHost);
  h.IpHost = store.ReadString("IpHost", defaults.IpHost);
  h.UpdateHost = store.ReadString("UpdateHost", defaults.UpdateHost);
  h.HelpHost = store.ReadString("HelpHost", defaults.HelpHost);
  h.SupportEmail = store.ReadString("SupportEmail", defaults.SupportEmail);
  return s;
}

void SaveConfig(const TSettings& s, TConfigStore& store, const platform::IKeyboardLayout& layout) {
  store.WriteString("IncludeExt", s.IncludeExt);
  store.WriteString("IncludeDir", s.IncludeDir);
  store.WriteShortCut("HotKey", s.HotKey, layout);
  store.WriteBoolean("AutoStart", s.AutoStart);
  store.WriteBoolean("SendTo", s.SendTo);
  store.WriteBoolean("ShowTrayIcon", s.ShowTrayIcon);
  store.WriteBoolean("CheckForUpdate", s.CheckForUpdate);
  store.WriteString("SearchEngine", s.SearchEngine);
  store.WriteInteger("LanguageId", s.LanguageId);
  store.WriteBoolean("Cached", s.Cached);
  store.WriteBoolean("AutoIndexWindowsAddressBook", s.AutoIndexWindowsAddressBook);
  store.WriteBoolean("AutoIndexOutlookContacts", s.AutoIndexOutlookContacts);
  store.WriteBoolean("AutoIndexAllPrograms", s.AutoIndexAllPrograms);
  store.WriteBoolean("AutoIndexDesktop", s.AutoIndexDesktop);
  store.WriteBoolean("AutoIndexAdministrativeTools", s.AutoIndexAdministrativeTools);
  store.WriteBoolean("AutoIndexFavorites", s.AutoIndexFavorites);
  store.Flush();
}

}  // namespace tindrel::settings
