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
  const TSettings d;
  TSettings s;
  s.IncludeExt = store.ReadString("IncludeExt", d.IncludeExt);
  s.IncludeDir = store.ReadString("IncludeDir", GetDrives(system));
  s.HotKey = store.ReadShortCut("HotKey", d.HotKey, layout);
  s.AutoStart = store.ReadBoolean("AutoStart", d.AutoStart);
  s.SendTo = store.ReadBoolean("SendTo", d.SendTo);
  s.ShowTrayIcon = store.ReadBoolean("ShowTrayIcon", d.ShowTrayIcon);
  s.CheckForUpdate = store.ReadBoolean("CheckForUpdate", d.CheckForUpdate);
  s.SearchEngine = store.ReadString("SearchEngine", d.SearchEngine);
  s.LanguageId = store.ReadInteger("LanguageId", system.SystemDefaultLangId());
  s.Cached = store.ReadBoolean("Cached", d.Cached);
  s.AutoIndexWindowsAddressBook = store.ReadBoolean("AutoIndexWindowsAddressBook", d.AutoIndexWindowsAddressBook);
  s.AutoIndexOutlookContacts = store.ReadBoolean("AutoIndexOutlookContacts", d.AutoIndexOutlookContacts);
  s.AutoIndexAllPrograms = store.ReadBoolean("AutoIndexAllPrograms", d.AutoIndexAllPrograms);
  s.AutoIndexDesktop = store.ReadBoolean("AutoIndexDesktop", d.AutoIndexDesktop);
  s.AutoIndexAdministrativeTools = store.ReadBoolean("AutoIndexAdministrativeTools", d.AutoIndexAdministrativeTools);
  s.AutoIndexFavorites = store.ReadBoolean("AutoIndexFavorites", d.AutoIndexFavorites);

  const TServiceHosts& dh = d.Hosts;
  TServiceHosts& h = s.Hosts;
  h.GoogleHost = store.ReadString("GoogleHost", dh.GoogleHost);
  h.GoogleChinaHost = store.ReadString("GoogleChinaHost", dh.GoogleChinaHost);
  h.BaiduHost = store.ReadString("BaiduHost", dh.BaiduHost);
  h.TranslatorHost = store.ReadString("TranslatorHost", dh.TranslatorHost);
  h.DictionaryHost = store.ReadString("DictionaryHost", dh.DictionaryHost);
  h.WeatherHost = store.ReadString("WeatherHost", dh.WeatherHost);
  h.IpHost = store.ReadString("IpHost", dh.IpHost);
  h.UpdateHost = store.ReadString("UpdateHost", dh.UpdateHost);
  h.HelpHost = store.ReadString("HelpHost", dh.HelpHost);
  h.SupportEmail = store.ReadString("SupportEmail", dh.SupportEmail);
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
