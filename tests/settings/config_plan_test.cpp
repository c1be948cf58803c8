/*
 * Applies edited input to a set of settings and compares the returned plan of follow-up work with
 * the expected one. Each table case derives its input from the starting settings through
 * ConfigInputOf and then edits it, so the differences between the two are what the plan has to
 * reflect. With Cached true an unedited input must give an empty plan; with Cached false the plan
 * is the full one whatever was edited. A separate test looks at the values left in the settings.
 */
#include "settings/config_plan.h"

#include "platform/shell_folders.h"

#include <gtest/gtest.h>

namespace tindrel::settings {
namespace {

using enum platform::TCsidl;

// Later runs start from these settings: an index exists, the address book
// and the desktop are kept, the rest is off.
TSettings Later() {
  TSettings s;
  // Cached separates the two groups of cases: true compares old and new values, while FirstRun
  // turns it off to get the full plan.
  s.Cached = true;
  s.IncludeExt = ".txt,.doc";
  s.IncludeDir = "d:\\";
  s.HotKey = kDefaultHotKey;
  s.AutoIndexWindowsAddressBook = true;
  s.AutoIndexOutlookContacts = false;
  s.AutoIndexAllPrograms = false;
  s.AutoIndexDesktop = true;
  s.AutoIndexAdministrativeTools = false;
  s.AutoIndexFavorites = false;
  return s;
}

struct PlanCase {
  const char* name;
  TSettings before;
  // A captureless lambda converts to this plain function pointer, so a case can change a few
  // fields and inherit the rest from before.
  void (*edit)(TConfigInput&);
  TConfigPlan plan;
};

class ApplyConfigTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ApplyConfigTest, PlansExactlyTheWorkTheChangesRequire) {
  const PlanCase& c = GetParam();
  // ApplyConfig writes into its first argument, so it gets a copy and c.before stays intact for
  // the comparison below.
  TSettings settings = c.before;
  TConfigInput input = ConfigInputOf(settings);
  c.edit(input);
  EXPECT_EQ(ApplyConfig(settings, input), c.plan);
  EXPECT_EQ(settings.Cached, c.before.Cached) << "Cached changes only once the work has run";
}

TSettings FirstRun() {
  TSettings s = Later();
  s.Cached = false;
  return s;
}

// The cases show the order of the plan's flags: the first follows the hot key, the third the
// contacts and the fourth the filters, while the second is set here just for a first run. The list
// names folders to index on their own and stays empty when the fourth flag is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyConfigTest,
    ::testing::Values(
        PlanCase{"FirstRunOkIndexesEverythingWhateverTheBoxesSay", FirstRun(), [](TConfigInput&) {},
                 TConfigPlan{false, true, true, true, {}}},
        PlanCase{"FirstRunWithAFolderTurnedOnStillOnlyReindexes", FirstRun(),
                 [](TConfigInput& i) { i.AutoIndexFavorites = true; }, TConfigPlan{false, true, true, true, {}}},
        PlanCase{"NothingChangedNothingRuns", Later(), [](TConfigInput&) {}, TConfigPlan{}},
        PlanCase{"OnlyTheHotKey", Later(), [](TConfigInput& i) { i.HotKey = scCtrl | scAlt | 'K'; },
                 TConfigPlan{true, false, false, false, {}}},
        PlanCase{"FiltersWithBlanksAndCapitals", Later(), [](TConfigInput& i) { i.IncludeExt = " .TXT,.Pdf "; },
                 TConfigPlan{false, false, false, true, {}}},
        PlanCase{"AFolderListOnlyInCapitalsIsTheSameList", Later(), [](TConfigInput& i) { i.IncludeDir = "D:\\"; },
                 TConfigPlan{}},
        PlanCase{"AnotherFolderList", Later(), [](TConfigInput& i) { i.IncludeDir = "d:\\,e:\\"; },
                 TConfigPlan{false, false, false, true, {}}},
        PlanCase{"FiltersThatTrimToTheSameText", Later(), [](TConfigInput& i) { i.IncludeDir = "  d:\\ "; },
                 TConfigPlan{}},
        PlanCase{"TwoFolderSwitchesAtOnce", Later(),
                 [](TConfigInput& i) {
                   // Favorites is set first, yet the plan lists the programs first, and each
                   // common folder before the user's own.
                   i.AutoIndexFavorites = true;
                   i.AutoIndexAllPrograms = true;
                 },
                 TConfigPlan{false, false, false, false, {csidlCommonPrograms, csidlPrograms, csidlCommonFavorites, csidlFavorites}}},
        PlanCase{"AdministrativeToolsAlone", Later(), [](TConfigInput& i) { i.AutoIndexAdministrativeTools = true; },
                 TConfigPlan{false, false, false, false, {csidlCommonAdminTools, csidlAdminTools}}},
        PlanCase{"AFolderSwitchWithAFilterChangeOnlyReindexes", Later(),
                 [](TConfigInput& i) {
                   i.AutoIndexFavorites = true;
                   i.IncludeExt = ".pdf";
                 },
                 TConfigPlan{false, false, false, true, {}}},
        PlanCase{"TurningOffChangesOnlyTheFlags", Later(),
                 [](TConfigInput& i) {
                   i.AutoIndexDesktop = false;
                   i.AutoIndexWindowsAddressBook = false;
                 },
                 TConfigPlan{}},
        PlanCase{"TheContactsTurnedOnAreSynced", Later(),
                 [](TConfigInput& i) { i.AutoIndexOutlookContacts = true; }, TConfigPlan{false, false, true, false, {}}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(ApplyConfig, StoresTheFiltersTrimmedAndInLowerCaseAndTheRestAsGiven) {
  TSettings settings = Later();
  TConfigInput input = ConfigInputOf(settings);
  input.IncludeExt = "  .TXT,.Doc ";
  // The leading tab must be trimmed like a blank, and Ä must become ä, so lowering ASCII letters
  // alone would fail here.
  input.IncludeDir = "\tE:\\Docs,F:\\ÄRCHIV ";
  input.HotKey = scShift | scCtrl | 'Q';
  input.AutoIndexDesktop = false;
  input.AutoIndexOutlookContacts = true;
  ApplyConfig(settings, input);
  EXPECT_EQ(settings.IncludeExt, ".txt,.doc");
  EXPECT_EQ(settings.IncludeDir, "e:\\docs,f:\\ärchiv");
  EXPECT_EQ(settings.HotKey, scShift | scCtrl | 'Q');
  EXPECT_FALSE(settings.AutoIndexDesktop);
  EXPECT_TRUE(settings.AutoIndexOutlookContacts);
  EXPECT_TRUE(settings.AutoIndexWindowsAddressBook);
}

}  // namespace
}  // namespace tindrel::settings
