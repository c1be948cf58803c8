// What confirming the configuration dialog changes: the dialog's values go
// into the settings (the filters trimmed and lower-cased), and the changes
// decide exactly which re-indexing runs. Before the first index exists
// (`Cached` false) everything is indexed, whatever changed.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"

namespace tindrel::settings {

// What the dialog shows and edits.
struct TConfigInput {
  std::string IncludeExt;
  std::string IncludeDir;
  TShortCut HotKey = 0;
  bool AutoIndexWindowsAddressBook = false;
  bool AutoIndexOutlookContacts = false;
  bool AutoIndexAllPrograms = false;
  bool AutoIndexDesktop = false;
  bool AutoIndexAdministrativeTools = false;
  bool AutoIndexFavorites = false;

  friend bool operator==(const TConfigInput&, const TConfigInput&) = default;
};

// The dialog's values as the settings hold them.
TConfigInput ConfigInputOf(const TSettings& settings);

// The work a confirmed dialog requires, in the order it runs.
struct TConfigPlan {
  bool ReregisterHotKey = false;
  bool SyncWab = false;
  bool SyncOutlook = false;
  // The full reindex, which covers the special folders and starts the watch.
  bool UpdateFilter = false;
  // Otherwise the special folders whose option was turned on, in pairs.
  std::vector<int> SpecialFolders;

  friend bool operator==(const TConfigPlan&, const TConfigPlan&) = default;
};

// Takes the confirmed dialog's values into `settings` and plans the work.
// `Cached` is left alone: it becomes true once the plan has run.
TConfigPlan ApplyConfig(TSettings& settings, const TConfigInput& input);

}  // namespace tindrel::settings
