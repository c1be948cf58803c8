// The user's settings: the sixteen keys of `Tindrel.xml` that the launcher
// reads at start-up and writes from its settings commands, and the network
// hosts and support address, which the user sets by editing the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard_layout.h"
#include "platform/system_info.h"
#include "settings/config_store.h"
#include "settings/hot_key_text.h"

namespace tindrel::settings {

// Ctrl with VK_OEM_3, the key left of 1 ("`" under a U.S. layout).
inline constexpr TShortCut kDefaultHotKey = scCtrl | 0xC0;
inline constexpr std::string_view kDefaultIncludeExt = ".txt,.doc,.xls,.ppt,.mdb,.pdf,.chm,.sln,.axx,.bdsgroup";

// Values of `SearchEngine` and `LanguageId`.
inline constexpr std::string_view kSearchEngineGoogle = "Google";
inline constexpr std::string_view kSearchEngineGoogleChina = "Google China";
inline constexpr std::string_view kSearchEngineBaidu = "Baidu";
inline constexpr std::int32_t kLanguageEnglish = 1033;
inline constexpr std::int32_t kLanguageSimplifiedChinese = 2052;

// The key of the index store's last daily decay, a date (kNeverDate when it
// never ran).
inline constexpr std::string_view kLastAdjustTimeKey = "LastAdjustTime";

// Where typed text and update checks may go. An empty lookup, update or help
// host switches that feature off, so nothing leaves the machine for a service
// the user did not choose. Only read: the file keeps them as the user wrote
// them.
struct TServiceHosts {
  std::string GoogleHost = "www.google.com";
  std::string GoogleChinaHost = "www.google.com.hk";
  std::string BaiduHost = "www.baidu.com";
  std::string TranslatorHost;  // the English-Chinese translator service
  std::string DictionaryHost;  // the online dictionary service
  std::string WeatherHost;     // the weather service
  std::string IpHost;          // the IP address location service
  std::string UpdateHost;      // the latest version and its download
  std::string HelpHost;        // the online user guide
  std::string SupportEmail;    // shown in the exception report and the About box
};

// Every setting, holding its default until LoadConfig reads it. The defaults
// of IncludeDir and LanguageId are facts of the machine (GetDrives, the
// system language), filled in by LoadConfig.
struct TSettings {
  std::string IncludeExt{kDefaultIncludeExt};
  std::string IncludeDir;
  TShortCut HotKey = kDefaultHotKey;
  bool AutoStart = true;
  bool SendTo = true;
  bool ShowTrayIcon = true;
  bool CheckForUpdate = true;
  std::string SearchEngine{kSearchEngineGoogle};
  std::int32_t LanguageId = kLanguageEnglish;
  bool Cached = false;
  bool AutoIndexWindowsAddressBook = true;
  bool AutoIndexOutlookContacts = false;
  bool AutoIndexAllPrograms = true;
  bool AutoIndexDesktop = true;
  bool AutoIndexAdministrativeTools = true;
  bool AutoIndexFavorites = true;
  TServiceHosts Hosts;
};

// The default include folders: every fixed drive's root except the one the
// system folder is on, lower case, joined by commas ("d:\,f:\"); empty when
// there is none or the system folder is unknown.
std::string GetDrives(const platform::ISystemInfo& system);

// Reads every setting, each with its default when its key is absent.
TSettings LoadConfig(const TConfigStore& store, const platform::ISystemInfo& system,
                     const platform::IKeyboardLayout& layout);

// Writes the sixteen settings in their order, then flushes the file. The
// hosts are not written.
void SaveConfig(const TSettings& settings, TConfigStore& store, const platform::IKeyboardLayout& layout);

}  // namespace tindrel::settings
