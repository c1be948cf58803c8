#include "settings/config_plan.h"

#include "text/case_fold.h"
#include "text/trim.h"

namespace tindrel::settings {
namespace {

std::string Filter(const std::string& text) { return text::ToLowerUtf8(text::Trim(text)); }

}  // namespace

TConfigInput ConfigInputOf(const TSettings& settings) {
  return TConfigInput{settings.IncludeExt,
                      settings.IncludeDir,
                      settings.HotKey,
                      settings.AutoIndexWindowsAddressBook,
                      settings.AutoIndexOutlookContacts,
                      settings.AutoIndexAllPrograms,
                      settings.AutoIndexDesktop,
                      settings.AutoIndexAdministrativeTools,
                      settings.AutoIndexFavorites};
}

TConfigPlan ApplyConfig(TSettings& settings, const TConfigInput& input) {
  const TConfigInput before = ConfigInputOf(settings);
  settings.HotKey = input.HotKey;
  settings.IncludeExt = Filter(input.IncludeExt);
  settings.IncludeDir = Filter(input.IncludeDir);
  settings.AutoIndexWindowsAddressBook = input.AutoIndexWindowsAddressBook;
  settings.AutoIndexOutlookContacts = input.AutoIndexOutlookContacts;
  settings.AutoIndexAllPrograms = input.AutoIndexAllPrograms;
  settings.AutoIndexDesktop = input.AutoIndexDesktop;
  settings.AutoIndexAdministrativeTools = input.AutoIndexAdministrativeTools;
  settings.AutoIndexFavorites = input.AutoIndexFavorites;

  const bool first = !settings.Cached;
  const auto turned_on = [](bool was, bool is) { return is && !was; };
  TConfigPlan plan;
  plan.ReregisterHotKey = settings.HotKey != before.HotKey;
  plan.SyncWab = first || turned_on(before.AutoIndexWindowsAddressBook, settings.AutoIndexWindowsAddressBook);
  plan.SyncOutlook = first || turned_on(before.AutoIndexOutlookContacts, settings.AutoIndexOutlookContacts);
  // Exact comparison: a change of letter case alone counts.
  plan.UpdateFilter = first || settings.IncludeExt != before.IncludeExt || settings.IncludeDir != before.IncludeDir;
  if (!plan.UpdateFilter) {
    const auto add = [&](bool was, bool is, int common, int own) {
      if (!turned_on(was, is)) return;
      plan.SpecialFolders.push_back(common);
      plan.SpecialFolders.push_back(own);
    };
    add(before.AutoIndexAllPrograms, settings.AutoIndexAllPrograms, kCommonPrograms, kPrograms);
    add(before.AutoIndexDesktop, settings.AutoIndexDesktop, kCommonDesktopDirectory, kDesktopDirectory);
    add(before.AutoIndexAdministrativeTools, settings.AutoIndexAdministrativeTools, kCommonAdminTools, kAdminTools);
    add(before.AutoIndexFavorites, settings.AutoIndexFavorites, kCommonFavorites, kFavorites);
  }
  return plan;
}

}  // namespace tindrel::settings
