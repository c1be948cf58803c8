/*
 * Tests both sources of search results. SearchDir lists a typed path by splitting it, checking the
 * folder and enumerating a pattern, while SearchFile looks words up in the in-memory index and
 * fetches the rows it finds through IFileRows. Fakes stand in for the disk and the store, so each
 * test sets up exactly what can be found. The helpers IncSyncId and SplitPath are checked on their
 * own.
 */
#include "search/incremental_search.h"

#include <gtest/gtest.h>

#include <map>

#include "fakes.h"

namespace tindrel::search {
namespace {

using platform::TDirEntry;

// 2147483647 is the largest 32-bit signed value; adding one to it would overflow, which is
// undefined in C++, so the id starts again at 0.
TEST(IncSyncId, WrapsToZero) {
  EXPECT_EQ(IncSyncId(0), 1);
  EXPECT_EQ(IncSyncId(41), 42);
  EXPECT_EQ(IncSyncId(2147483646), 2147483647);
  EXPECT_EQ(IncSyncId(2147483647), 0);
}

struct SplitCase {
  const char* path;
  const char* dir;
  const char* name;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsAtTheLastBackslash) {
  // The old contents show that both outputs are overwritten, even when one of them ends up empty.
  std::string dir = "junk";
  std::string name = "junk";
  SplitPath(GetParam().path, dir, name);
  EXPECT_EQ(dir, GetParam().dir);
  EXPECT_EQ(name, GetParam().name);
}

// The last backslash stays with the folder. Without a backslash the whole text becomes the folder
// and the name is empty, so "noslash" is not taken for a file name.
INSTANTIATE_TEST_SUITE_P(Cases, SplitPathTest,
                         ::testing::Values(SplitCase{"c:\\win\\sys", "c:\\win\\", "sys"}, SplitCase{"c:\\win", "c:\\", "win"},
                                           SplitCase{"c:\\", "c:\\", ""}, SplitCase{"c:\\win\\", "c:\\win\\", ""},
                                           SplitCase{"noslash", "noslash", ""}, SplitCase{"", "", ""}));

class SearchDirTest : public ::testing::Test {
 protected:
  testing::FakeFileSystem files;
};

TEST_F(SearchDirTest, ListsFoldersFirstThenFilesInEnumerationOrder) {
  files.folders = {"c:\\"};
  // "c:\win" splits into "c:\" and "win", and the typed name followed by *.* is the pattern. The
  // entries mix files and folders on purpose, and "." and ".." must be left out of the rows.
  files.listings["c:\\win*.*"] = {{".", true},          {"..", true},          {"win.ini", false},
                                  {"Windows", true},     {"winhlp32.exe", false}, {"WinSxS", true},
                                  {".winrc", false}};
  const auto rows = SearchDir("c:\\win", files);
  ASSERT_TRUE(rows.has_value());
  std::vector<std::string> names, paths, exts;
  for (const auto& r : *rows) {
    names.push_back(r.FileName);
    paths.push_back(r.FilePath);
    exts.push_back(r.FileExt);
    EXPECT_EQ(r.FileType, index::ftManual);
    EXPECT_EQ(r.FileId, 0);
    EXPECT_EQ(r.VisitCount, 0);
    EXPECT_EQ(r.Hot, 0.0);
    EXPECT_EQ(r.FullName, "");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Windows", "WinSxS", "win.ini", "winhlp32.exe", ".winrc"}));
  EXPECT_EQ(paths, (std::vector<std::string>{"c:\\Windows", "c:\\WinSxS", "c:\\win.ini", "c:\\winhlp32.exe",
                                             "c:\\.winrc"}));
  // Folders get no extension. It starts at the last dot, dot included, so ".winrc" is all
  // extension.
  EXPECT_EQ(exts, (std::vector<std::string>{"", "", ".ini", ".exe", ".winrc"}));
}

TEST_F(SearchDirTest, RootListsEverything) {
  files.folders = {"c:\\"};
  // With nothing after the backslash the name is empty and the pattern is just *.* in that folder.
  files.listings["c:\\*.*"] = {{"a.txt", false}};
  const auto rows = SearchDir("c:\\", files);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].FilePath, "c:\\a.txt");
}

TEST_F(SearchDirTest, UnknownFolderKeepsThePreviousList) {
  files.folders = {"c:\\"};
  // No value tells the caller to keep its rows, which an empty list would not. The folder is
  // checked before any enumeration, so no pattern is recorded.
  EXPECT_FALSE(SearchDir("c:\\nosuchfolder\\x", files).has_value());
  EXPECT_TRUE(files.patterns.empty());
}

TEST_F(SearchDirTest, EmptyFolderGivesAnEmptyList) {
  files.folders = {"d:\\empty\\"};
  const auto rows = SearchDir("d:\\empty\\", files);
  // Here the folder exists, so the result has a value and the caller's list is replaced by an
  // empty one.
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
  EXPECT_EQ(files.patterns, std::vector<std::string>{"d:\\empty\\*.*"});
}

// Rows by id, as the store would give them.
class MapRows final : public IFileRows {
 public:
  std::optional<index::TFileData> GetById(std::int32_t id) override {
    const auto it = rows.find(id);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::int32_t, index::TFileData> rows;
};

TEST(SearchFile, ReturnsTheStoredRowsInResultOrder) {
  TSearchIndex index;
  MapRows rows;
  // Puts the same entry into the index and the store, which know nothing of each other; SearchFile
  // joins them by FileId.
  const auto add = [&](std::int32_t id, std::string name, double hot) {
    index::TFileData e;
    e.FileId = id;
    e.FileName = name;
    e.FullName = name;
    e.FilePath = "c:\\" + name;
    e.Hot = hot;
    index.RowStored(e);
    rows.rows[id] = e;
  };
  add(1, "alpha notes", 1);
  add(2, "beta notes", 5);
  add(3, "gamma", 9);
  add(4, "Notes", 5);
  std::vector<std::string> names;
  // Blanks around the word and its case do not matter. Rows with a higher Hot come first; at 5
  // each, "beta notes", stored earlier, stays ahead of "Notes". "gamma" has the highest Hot but
  // does not match.
  for (const auto& row : SearchFile("  NOTES  ", index, rows)) names.push_back(row.FileName);
  EXPECT_EQ(names, (std::vector<std::string>{"beta notes", "Notes", "alpha notes"}));

  // a row the store no longer has is left out
  rows.rows.erase(2);
  names.clear();
  // The index still finds id 2, but GetById returns nullopt for it, so SearchFile skips it and
  // keeps the order of the rest.
  for (const auto& row : SearchFile("notes", index, rows)) names.push_back(row.FilePath);
  EXPECT_EQ(names, (std::vector<std::string>{"c:\\Notes", "c:\\alpha notes"}));
}

}  // namespace
}  // namespace tindrel::search
