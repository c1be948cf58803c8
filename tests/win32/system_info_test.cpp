/*
 * Checks TWin32SystemInfo through properties expected of any machine, because drives, folders and
 * languages differ between them. The answers are also held against each other: the system folder's
 * drive must be among the drive roots and be fixed. The tests share one const instance and depend
 * on no order.
 */
#include "win32/system_info.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace tindrel::win32 {
namespace {

const TWin32SystemInfo kSystem;

TEST(Win32SystemInfoTest, SystemFolderIsAFolderOnADrive) {
  const std::string folder = kSystem.SystemFolder();
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
  const std::string root = folder.substr(0, 3);
  const std::vector<std::string> roots = kSystem.LogicalDriveRoots();
  EXPECT_NE(std::find(roots.begin(), roots.end(), root), roots.end()) << root;
  EXPECT_TRUE(kSystem.IsFixedDrive(root));
}

TEST(Win32SystemInfoTest, DriveRootsAreInLetterOrder) {
  const std::vector<std::string> roots = kSystem.LogicalDriveRoots();
  ASSERT_FALSE(roots.empty());
  EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
  for (const std::string& root : roots) {
    ASSERT_EQ(root.size(), 3u);
    EXPECT_TRUE(root[0] >= 'A' && root[0] <= 'Z') << root;
    EXPECT_EQ(root.substr(1), ":\\");
  }
}

TEST(Win32SystemInfoTest, AMissingDriveIsNotFixed) {
  const std::vector<std::string> roots = kSystem.LogicalDriveRoots();
  // Searches from Z downwards for the first letter without a drive and tests that one. If all
  // letters are taken, nothing is checked.
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    const std::string root = std::string(1, letter) + ":\\";
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) {
      EXPECT_FALSE(kSystem.IsFixedDrive(root)) << root;
      return;
    }
  }
}

TEST(Win32SystemInfoTest, SystemLanguageIsALanguage) { EXPECT_NE(kSystem.SystemDefaultLangId(), 0); }

}  // namespace
}  // namespace tindrel::win32
