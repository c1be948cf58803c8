/*
 * Checks the file system adapter against a real temporary folder rather than a fake. For each test
 * the fixture builds a fresh tree of one folder and four files, which is removed when the test
 * ends. The tests then compare what the adapter reports with what was put on disk: kind, name,
 * hidden files, Unicode names and links. Paths are kept as narrow text and widened just before the
 * direct Win32 calls.
 */
#include "win32/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "win32_test_support.h"
#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

// A fresh folder under the temporary folder, removed with its contents.
class TempFolder {
 public:
  // The process id keeps test programs running side by side apart. GetTempPathW ends its result
  // with a backslash, so no separator is added, and the length it returns leaves out the closing
  // null.
  TempFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
    EXPECT_GT(n, 0u);
    path_ = Narrow(std::wstring(base, n)) + "tindrel_fs_" + std::to_string(::GetCurrentProcessId());
    EXPECT_TRUE(::CreateDirectoryW(Widen(path_).c_str(), nullptr));
  }
  // The error_code overload reports a failure without throwing, which a destructor must not do.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(Widen(path_)), ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

 private:
  std::string path_;
};

// CREATE_NEW fails if the file is already there, so a leftover cannot pass for a new one.
void MakeFile(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  const HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  ::CloseHandle(h);
}

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(::CreateDirectoryW(Widen(dir / "Windows Stuff").c_str(), nullptr));
    MakeFile(dir / "window.txt");
    MakeFile(dir / "winhidden.ini", FILE_ATTRIBUTE_HIDDEN);
    MakeFile(dir / "记事本.txt");
    MakeFile(dir / "other.doc");
  }
  TempFolder dir;
  TFileSystem fs;
};

TEST_F(FileSystemTest, TellsFilesFromFolders) {
  EXPECT_TRUE(fs.FileExists(dir / "window.txt"));
  EXPECT_FALSE(fs.DirectoryExists(dir / "window.txt"));
  EXPECT_TRUE(fs.DirectoryExists(dir / "Windows Stuff"));
  EXPECT_TRUE(fs.DirectoryExists(dir / "Windows Stuff\\"));
  EXPECT_FALSE(fs.FileExists(dir / "Windows Stuff"));
  EXPECT_TRUE(fs.FileExists(dir / "记事本.txt"));
  EXPECT_FALSE(fs.FileExists(dir / "missing.txt"));
  EXPECT_FALSE(fs.DirectoryExists(dir / "missing"));
  EXPECT_FALSE(fs.FileExists(""));
}

// The upper-case pattern has to find lower-case names, and a folder and a hidden file along with
// the plain one. The sort is by character code, so the capital W comes first.
TEST_F(FileSystemTest, ListsMatchingNamesOfEveryAttributeWithoutRegardToCase) {
  std::vector<platform::TDirEntry> found = fs.FindFiles(dir / "WIN*.*");
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  const std::vector<platform::TDirEntry> expected = {
      {"Windows Stuff", true}, {"window.txt", false}, {"winhidden.ini", false}};
  EXPECT_EQ(found, expected);
}

TEST_F(FileSystemTest, ListsAWholeFolderWithUnicodeNames) {
  const std::vector<platform::TDirEntry> found = fs.FindFiles(dir / "*.*");
  const auto has = [&](std::string_view name) {
    return std::any_of(found.begin(), found.end(), [&](const auto& e) { return e.Name == name; });
  };
  EXPECT_TRUE(has("记事本.txt"));
  EXPECT_TRUE(has("other.doc"));
  EXPECT_TRUE(has("Windows Stuff"));
}

TEST_F(FileSystemTest, ReachesPathsLongerThanTheClassicLimit) {
  std::string deep = dir.path();
  while (deep.size() < 400) {
    deep.append("\\").append(40, 'd');
    ASSERT_TRUE(::CreateDirectoryW(std::wstring(L"\\\\?\\").append(Widen(deep)).c_str(), nullptr)) << deep.size();
  }
  // MakeFile hands its path straight to CreateFileW and so needs the prefix. The adapter is given
  // the plain path below and has to cope with the length itself.
  MakeFile("\\\\?\\" + deep + "\\long.txt");
  EXPECT_TRUE(fs.DirectoryExists(deep));
  EXPECT_TRUE(fs.FileExists(deep + "\\long.txt"));
  const std::vector<platform::TDirEntry> found = fs.FindFiles(deep + "\\*.*");
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const auto& e) { return e.Name == "long.txt"; }));
  // The temporary folder's own removal cannot reach this deep.
  ::DeleteFileW(std::wstring(L"\\\\?\\").append(Widen(deep)).append(L"\\long.txt").c_str());
  // Works from the innermost folder outwards, since RemoveDirectoryW takes only empty ones,
  // cutting one name per round until the fixture's own folder is left.
  while (deep.size() > dir.path().size()) {
    ::RemoveDirectoryW(std::wstring(L"\\\\?\\").append(Widen(deep)).c_str());
    deep.resize(deep.rfind('\\'));
  }
}

TEST_F(FileSystemTest, MarksLinksToFolders) {
  // A folder link made on the Linux side of the prefix (CMake makes it):
  // Wine shows it as a folder with the reparse-point attribute, as Windows
  // shows a junction.
  const std::string fixture = Narrow(testing::ToWindowsPath(TINDREL_LINK_FIXTURE));
  const std::vector<platform::TDirEntry> found = fs.FindFiles(fixture + "\\*.*");
  const auto loop = std::find_if(found.begin(), found.end(), [](const auto& e) { return e.Name == "loop"; });
  ASSERT_NE(loop, found.end());
  EXPECT_TRUE(loop->IsFolder);
  EXPECT_TRUE(loop->IsLink);
  const auto plain = std::find_if(found.begin(), found.end(), [](const auto& e) { return e.Name == "sub"; });
  ASSERT_NE(plain, found.end());
  EXPECT_FALSE(plain->IsLink);
}

TEST_F(FileSystemTest, NothingToListGivesAnEmptyListing) {
  EXPECT_TRUE(fs.FindFiles(dir / "zzz*.*").empty());
  // A missing folder is treated like a pattern without matches: just an empty list.
  EXPECT_TRUE(fs.FindFiles(dir / "missing\\*.*").empty());
}

}  // namespace
}  // namespace tindrel::win32
