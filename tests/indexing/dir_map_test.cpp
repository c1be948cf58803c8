/*
 * Checks how the settings and the special folders become an ordered list of folders, each paired
 * with the set of extensions wanted there. Include folders point to the set built from the
 * settings, special folders to the shortcut set, and a lookup by folder gives the first match. The
 * tests change the settings first and build the map afterwards.
 */
#include "indexing/dir_map.h"

#include "indexing/fakes.h"
#include "indexing/shell_folders.h"

#include <gtest/gtest.h>

namespace tindrel::indexing {
namespace {

using testing::FakeSpecialFolders;

struct MapFixture : ::testing::Test {
  MapFixture() {
    special.paths = {{csidlCommonPrograms, "c:\\all\\programs"}, {csidlPrograms, "c:\\me\\programs"},
                     {csidlCommonDesktopDirectory, "c:\\all\\desktop"}, {csidlDesktopDirectory, "c:\\me\\desktop"},
                     {csidlAdminTools, "c:\\me\\admin"}, {csidlCommonFavorites, "c:\\all\\favorites"},
                     {csidlFavorites, "c:\\me\\favorites"}};
    settings.IncludeExt = " .txt,.DOC ,.pdf";
    // A comma and a line break both separate folders, and a bare drive gains its backslash. So
    // "d:" and "d:\" name the same root, which then stands twice in the map.
    settings.IncludeDir = "d:,e:\\Work\r\nd:\\";
  }
  // Keeps the address of each extension set, not its contents, so a comparison shows which of the
  // map's two sets an entry shares. The pointers hold only as long as the map lives.
  std::vector<std::pair<std::string, const TStringSet*>> Entries(const TDirMap& map) {
    std::vector<std::pair<std::string, const TStringSet*>> entries;
    for (const TDirMapEntry& e : map.Entries()) entries.emplace_back(e.Folder, e.ExtMap);
    return entries;
  }
  settings::TSettings settings;
  FakeSpecialFolders special;
};

TEST_F(MapFixture, IncludeFoldersFirstThenTheSwitchedOnGroupsInTheirOrder) {
  TDirMap map(settings, special);
  const TStringSet* ext = &map.ExtMap();
  const TStringSet* lnk = &map.LnkMap();
  // Common folder before the user's; a folder without a path (the common
  // administrative tools here) is left out; duplicates stay.
  EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, const TStringSet*>>{
                              {"d:\\", ext}, {"e:\\Work", ext}, {"d:\\", ext},
                              {"c:\\all\\programs", lnk}, {"c:\\me\\programs", lnk},
                              {"c:\\all\\desktop", lnk}, {"c:\\me\\desktop", lnk},
                              {"c:\\me\\admin", lnk},
                              {"c:\\all\\favorites", lnk}, {"c:\\me\\favorites", lnk}}));
  EXPECT_EQ(map.ExtMap().Items(), (std::vector<std::string>{".txt", ".DOC ", ".pdf"}));
  EXPECT_TRUE(map.ExtMap().Contains(".PDF"));
  EXPECT_FALSE(map.ExtMap().Contains(".doc"));  // the blank after it stays
  EXPECT_EQ(map.LnkMap().Items(), (std::vector<std::string>{".lnk", ".url"}));
}

TEST_F(MapFixture, SwitchesOffLeaveTheIncludeFoldersOnly) {
  settings.AutoIndexAllPrograms = settings.AutoIndexDesktop = settings.AutoIndexAdministrativeTools =
      settings.AutoIndexFavorites = false;
  settings.IncludeExt.clear();
  TDirMap map(settings, special);
  EXPECT_EQ(map.Entries().size(), 3u);
  EXPECT_TRUE(map.ExtMap().Empty());
}

TEST_F(MapFixture, FindIgnoresCaseAndGivesTheFirstEntry) {
  // The desktop stands as an include folder and as a special folder: both
  // find the include folder's entry.
  settings.IncludeDir = "C:\\Me\\Desktop";
  TDirMap map(settings, special);
  ASSERT_NE(map.Find("c:\\me\\desktop"), nullptr);
  // Compares addresses, as an equal folder name alone would not tell the include entry from the
  // later special one.
  EXPECT_EQ(map.Find("c:\\me\\desktop"), &map.Entries().front());
  EXPECT_EQ(map.Find("c:\\me\\desktop")->ExtMap, &map.ExtMap());
  EXPECT_EQ(map.Find("c:\\nowhere"), nullptr);
}

TEST(IsWantedTest, ExtensionFromTheLastDotOfTheNameIgnoringCase) {
  const TStringSet set{".txt", ".lnk"};
  EXPECT_TRUE(IsWanted(set, "d:\\a\\Report.TXT"));
  EXPECT_TRUE(IsWanted(set, "d:\\a.b\\x.Lnk"));
  EXPECT_FALSE(IsWanted(set, "d:\\a.txt\\readme"));  // a dot in a folder name is no extension
  EXPECT_FALSE(IsWanted(set, ""));
  // Folding reaches past ASCII: Ä becomes ä as well.
  EXPECT_EQ(LowerExt("d:\\x\\A.ÄB"), ".äb");
}

}  // namespace
}  // namespace tindrel::indexing
