/*
 * Runs ScanFolder over an in-memory file tree and checks which paths it reports and in what order.
 * A test fills a FakeFileSystem, scans one folder, and compares the paths gathered by the
 * callback. The expected order follows the order of the AddFile and AddLink calls, so moving one
 * of those calls changes the result. Cancellation and the number of folder listings are checked as
 * well.
 */
#include "indexing/folder_scan.h"

#include "indexing/fakes.h"

#include <gtest/gtest.h>

namespace tindrel::indexing {
namespace {

using testing::FakeFileSystem;

// No cancel flag is passed, so the scan must report completion even when the folder is missing or
// nothing matches. EXPECT_TRUE doesn't stop the test, so the paths found are still returned and
// compared.
std::vector<std::string> Scan(const FakeFileSystem& files, const std::string& dir, const TStringSet& ext_map) {
  std::vector<std::string> found;
  EXPECT_TRUE(ScanFolder(files, dir, ext_map, [&](const std::string& path) { found.push_back(path); }));
  return found;
}

TEST(ScanFolderTest, WalksDepthFirstInListingOrderAndMatchesExtensionsWithoutCase) {
  FakeFileSystem files;
  files.AddFile("d:\\docs\\a.txt");
  files.AddFile("d:\\docs\\sub\\deep\\b.TXT");
  files.AddFile("d:\\docs\\sub\\c.doc");
  files.AddFile("d:\\docs\\Report.Txt");
  files.AddFile("d:\\docs\\README");         // no extension: never
  files.AddFile("d:\\docs\\notes.txt.bak");  // the last dot counts
  files.AddFile("d:\\docs\\.txt");           // a name that is only an extension
  // Case is ignored on both sides: ".DOC" in the set finds c.doc, and ".txt" finds b.TXT. The
  // folder sub first appears with the second AddFile, so its files come between a.txt and
  // Report.Txt.
  EXPECT_EQ(Scan(files, "d:\\docs", TStringSet{".txt", ".DOC"}),
            (std::vector<std::string>{"d:\\docs\\a.txt", "d:\\docs\\sub\\deep\\b.TXT", "d:\\docs\\sub\\c.doc",
                                      "d:\\docs\\Report.Txt", "d:\\docs\\.txt"}));
  // A trailing backslash is the same folder; a drive root scans too.
  EXPECT_EQ(Scan(files, "d:\\docs\\sub\\", TStringSet{".doc"}), std::vector<std::string>{"d:\\docs\\sub\\c.doc"});
  EXPECT_EQ(Scan(files, "d:", TStringSet{".doc"}), std::vector<std::string>{"d:\\docs\\sub\\c.doc"});
}

TEST(ScanFolderTest, LinksToFoldersAreNotWalkedIntoSoALoopEnds) {
  FakeFileSystem files;
  files.AddFile("d:\\a\\x.txt");
  // A junction back up to d:\a: listed, never entered.
  files.AddLink("d:\\a\\loop");
  files.AddFile("d:\\a\\y.txt");
  EXPECT_EQ(Scan(files, "d:\\a", TStringSet{".txt"}), (std::vector<std::string>{"d:\\a\\x.txt", "d:\\a\\y.txt"}));
}

TEST(ScanFolderTest, AMissingFolderOrAnEmptySetGivesNothing) {
  FakeFileSystem files;
  files.AddFile("d:\\a\\x.txt");
  EXPECT_TRUE(Scan(files, "d:\\missing", TStringSet{".txt"}).empty());
  EXPECT_TRUE(Scan(files, "d:\\a", TStringSet{}).empty());
  // A blank written after an extension stays part of it and matches nothing.
  EXPECT_TRUE(Scan(files, "d:\\a", TStringSet{".txt "}).empty());
}

TEST(ScanFolderTest, StopsWhenCancelled) {
  FakeFileSystem files;
  files.AddFile("d:\\a\\x.txt");
  files.AddFile("d:\\a\\b\\y.txt");
  std::atomic<bool> cancelled{false};
  std::vector<std::string> found;
  EXPECT_FALSE(ScanFolder(files, "d:\\a", TStringSet{".txt"},
                          [&](const std::string& path) {
                            // Setting the flag on the first match means y.txt in the subfolder is
                            // not reported, and the false result tells a cut-short scan from a
                            // finished one.
                            found.push_back(path);
                            cancelled = true;
                          },
                          &cancelled));
  EXPECT_EQ(found, std::vector<std::string>{"d:\\a\\x.txt"});
}

TEST(ScanFolderTest, ATreeOfManyFoldersIsWalkedDepthFirstListingEachFolderOnce) {
  FakeFileSystem files;
  std::vector<std::string> expected;
  // Wide and deep.
  for (int top = 0; top < 40; ++top) {
    for (int below = 0; below < 12; ++below) {
      const std::string folder = "d:\\t" + std::to_string(top) + "\\m" + std::to_string(below);
      files.AddFile(folder + "\\a.txt");
      files.AddFile(folder + "\\deep\\b.txt");
      files.AddFile(folder + "\\z.txt");
      expected.insert(expected.end(), {folder + "\\a.txt", folder + "\\deep\\b.txt", folder + "\\z.txt"});
    }
  }
  // Reset here so that the count below covers the scan alone.
  files.listings = 0;
  EXPECT_EQ(Scan(files, "d:", TStringSet{".txt"}), expected);
  // One listing for the root, 40 for the t folders, and 40 * 12 * 2 = 960 for the m folders and
  // their deep subfolders: 1001 in all.
  EXPECT_EQ(files.listings, 1 + 40 + 40 * 12 * 2);
}

}  // namespace
}  // namespace tindrel::indexing
