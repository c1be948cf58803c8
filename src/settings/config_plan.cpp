/*
 * Carries the dialog's values into the settings and works out which indexing work follows.
 * ApplyConfig compares the settings with a copy taken before its first assignment, so that copy
 * has to stay ahead of the assignments.
 */
#include "settings/config_plan.h"

#include "settings/shortcut_groups.h"

#include "text/case_fold.h"
#include "text/trim.h"

namespace tindrel::settings {
namespace {

std::string Filter(const std::string& text) { return text::ToLowerUtf8(text::Trim(text)); }

}  // namespace

TConfigInput ConfigInputOf(const TSettings& settings) {
  // Filled by position, so the order must follow the fields of TConfigInput; two swapped switches
  // would still compile.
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
  const TSettings before = settings;
  settings.HotKey = input.HotKey;
  // The comparison below sees the normalised form: " .EXE " typed over a stored ".exe" is no
  // change.
  settings.IncludeExt = Filter(input.IncludeExt);
  settings.IncludeDir = Filter(input.IncludeDir);
  settings.AutoIndexWindowsAddressBook = input.AutoIndexWindowsAddressBook;
  settings.AutoIndexOutlookContacts = input.AutoIndexOutlookContacts;
  settings.AutoIndexAllPrograms = input.AutoIndexAllPrograms;
  settings.AutoIndexDesktop = input.AutoIndexDesktop;
  settings.AutoIndexAdministrativeTools = input.AutoIndexAdministrativeTools;
  settings.AutoIndexFavorites = input.AutoIndexFavorites;

  const bool first = !settings.Cached;
  // Only switching an option on needs work; switching it off plans nothing.
  const auto turned_on = [](bool was, bool is) { return is && !was; };
  TConfigPlan plan;
  // Unlike the indexing steps, this is not forced on the first run.
  plan.ReregisterHotKey = settings.HotKey != before.HotKey;
  plan.SyncWab = first || turned_on(before.AutoIndexWindowsAddressBook, settings.AutoIndexWindowsAddressBook);
  plan.SyncOutlook = first || turned_on(before.AutoIndexOutlookContacts, settings.AutoIndexOutlookContacts);
  // Exact comparison: a change of letter case alone counts.
  plan.UpdateFilter = first || settings.IncludeExt != before.IncludeExt || settings.IncludeDir != before.IncludeDir;
  // The full reindex already covers these folders. It is also set on the first run, so single
  // folders are listed only once an index exists.
  if (!plan.UpdateFilter) {
    for (const TShortcutGroup& group : kShortcutGroups) {
      // Switch is a pointer to member, so one table entry reads the same option from both copies.
      if (!turned_on(before.*group.Switch, settings.*group.Switch)) continue;
      plan.SpecialFolders.push_back(group.Common);
      plan.SpecialFolders.push_back(group.User);
    }
  }
  return plan;
}

}  // namespace tindrel::settings
