/*
 * Moves the settings between a TSettings and the config store, driven by two tables that pair a
 * key with a member pointer. LoadConfig fills in the defaults, two of them taken from the machine,
 * then lets the store replace them key by key; SaveConfig walks the same settings table in the
 * other direction and flushes. The type of the member pointer decides which typed read or write is
 * called. Hosts have their own table, which only LoadConfig uses.
 */
#include "settings/settings.h"

#include <array>
#include <variant>

#include "settings/ascii.h"
#include "text/case_fold.h"

namespace tindrel::settings {

std::string GetDrives(const platform::ISystemInfo& system) {
  const std::string system_folder = system.SystemFolder();
  // With an empty folder no root would match below, and the system drive would be listed with the
  // others.
  if (system_folder.empty()) return {};
  std::string drives;
  for (const std::string& root : system.LogicalDriveRoots()) {
    // With the system folder "C:\Windows\System32", the root "C:\" is its beginning and is
    // skipped; fixed drives "D:\" and "F:\" then give "d:\,f:\".
    if (StartsWithNoCase(system_folder, root) || !system.IsFixedDrive(root)) continue;
    if (!drives.empty()) drives += ',';
    drives += root;
  }
  return text::ToLowerUtf8(drives);
}

namespace {

// The sixteen settings in the order in which they are read and written.
using TSettingField = std::variant<std::string TSettings::*, TShortCut TSettings::*, bool TSettings::*,
                                   std::int32_t TSettings::*>;

struct TSettingKey {
  std::string_view key;
  TSettingField field;
};

// A new row is both loaded and saved. The array size must equal the number of rows: a spare slot
// would hold an empty key and a null member pointer, which the loops would use.
const std::array<TSettingKey, 16> kSettingKeys = {{
    {"IncludeExt", &TSettings::IncludeExt},
    {"IncludeDir", &TSettings::IncludeDir},
    {"HotKey", &TSettings::HotKey},
    {"AutoStart", &TSettings::AutoStart},
    {"SendTo", &TSettings::SendTo},
    {"ShowTrayIcon", &TSettings::ShowTrayIcon},
    {"CheckForUpdate", &TSettings::CheckForUpdate},
    {"SearchEngine", &TSettings::SearchEngine},
    {"LanguageId", &TSettings::LanguageId},
    {"Cached", &TSettings::Cached},
    {"AutoIndexWindowsAddressBook", &TSettings::AutoIndexWindowsAddressBook},
    {"AutoIndexOutlookContacts", &TSettings::AutoIndexOutlookContacts},
    {"AutoIndexAllPrograms", &TSettings::AutoIndexAllPrograms},
    {"AutoIndexDesktop", &TSettings::AutoIndexDesktop},
    {"AutoIndexAdministrativeTools", &TSettings::AutoIndexAdministrativeTools},
    {"AutoIndexFavorites", &TSettings::AutoIndexFavorites},
}};

struct THostKey {
  std::string_view key;
  std::string TServiceHosts::*field;
};

const std::array<THostKey, 10> kHostKeys = {{
    {"GoogleHost", &TServiceHosts::GoogleHost},
    {"GoogleChinaHost", &TServiceHosts::GoogleChinaHost},
    {"BaiduHost", &TServiceHosts::BaiduHost},
    {"TranslatorHost", &TServiceHosts::TranslatorHost},
    {"DictionaryHost", &TServiceHosts::DictionaryHost},
    {"WeatherHost", &TServiceHosts::WeatherHost},
    {"IpHost", &TServiceHosts::IpHost},
    {"UpdateHost", &TServiceHosts::UpdateHost},
    {"HelpHost", &TServiceHosts::HelpHost},
    {"SupportEmail", &TServiceHosts::SupportEmail},
}};

// Joins several lambdas into one object with an overload for each, as std::visit needs. A field
// type added to TSettingField without a matching lambda fails to compile.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

TSettings LoadConfig(const TConfigStore& store, const platform::ISystemInfo& system,
                     const platform::IKeyboardLayout& layout) {
  // Every field starts at its default, which a key in the file replaces.
  TSettings s;
  // These two must be set before the loop, which passes each field's present value to the store as
  // the default.
  s.IncludeDir = GetDrives(system);
  s.LanguageId = system.SystemDefaultLangId();
  for (const TSettingKey& setting : kSettingKeys) {
    const std::string_view key = setting.key;
    std::visit(Overloaded{
                   [&](std::string TSettings::*f) { s.*f = store.ReadString(key, s.*f); },
                   [&](TShortCut TSettings::*f) { s.*f = store.ReadShortCut(key, s.*f, layout); },
                   [&](bool TSettings::*f) { s.*f = store.ReadBoolean(key, s.*f); },
                   [&](std::int32_t TSettings::*f) { s.*f = store.ReadInteger(key, s.*f); },
               },
               setting.field);
  }
  for (const THostKey& host : kHostKeys) s.Hosts.*host.field = store.ReadString(host.key, s.Hosts.*host.field);
  return s;
}

void SaveConfig(const TSettings& s, TConfigStore& store, const platform::IKeyboardLayout& layout) {
  for (const TSettingKey& setting : kSettingKeys) {
    const std::string_view key = setting.key;
    std::visit(Overloaded{
                   [&](std::string TSettings::*f) { store.WriteString(key, s.*f); },
                   [&](TShortCut TSettings::*f) { store.WriteShortCut(key, s.*f, layout); },
                   [&](bool TSettings::*f) { store.WriteBoolean(key, s.*f); },
                   [&](std::int32_t TSettings::*f) { store.WriteInteger(key, s.*f); },
               },
               setting.field);
  }
  store.Flush();
}

}  // namespace tindrel::settings
