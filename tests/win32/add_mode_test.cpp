// tindrel.exe PATH under Wine: a copy of the program in a folder of its own
// adds paths to the Tindrel.db beside it and ends with exit code 0.
#include "index/file_store.h"
#include "win32/handles.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"
#include "win32_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace tindrel::win32 {
namespace {

using index::TFileData;

// Gives each test a temporary folder with `program` for the copied program and its database, and
// `files` for the things to add. Without TINDREL_EXE nothing is copied, and the check at the start
// of each test stops it there.
class AddModeTest : public ::testing::Test {
 protected:
  AddModeTest() {
    std::filesystem::create_directories(folder_.path() / L"program");
    std::filesystem::create_directories(folder_.path() / L"files");
    const std::wstring exe = testing::ToWindowsPath(testing::EnvironmentValue("TINDREL_EXE"));
    // A copy per test, so that no two tests share a database.
    if (!exe.empty()) std::filesystem::copy_file(exe, program_);
  }

  std::filesystem::path File(const std::wstring& name) const { return folder_.path() / L"files" / name; }
  std::filesystem::path Database() const { return folder_.path() / L"program" / L"Tindrel.db"; }

  // Runs the program with `arguments` after its name; returns its exit code.
  DWORD Run(const std::wstring& arguments, const std::filesystem::path& working_folder = {}) {
    // The command line starts with the program's own path, quoted because the temporary folder may
    // have spaces in its name.
    const auto exit_code =
        testing::RunToEnd(program_, L"\"" + program_.wstring() + L"\" " + arguments, working_folder);
    if (!exit_code) ADD_FAILURE() << "the program did not start or did not end";
    // 99 stands for a run without an exit code, so the caller's comparison with 0 fails too.
    return exit_code.value_or(99);
  }

  std::wstring Quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

  // Opens the store afresh on each call and lets it go on return, so the rows show what the runs
  // so far have left in the file.
  std::vector<TFileData> Rows() {
    index::TFileStore store(Database(), clock_, shortcuts_);
    std::vector<TFileData> rows;
    store.ForEach([&rows](const TFileData& row) { rows.push_back(row); });
    return rows;
  }
  std::vector<TFileData> ManualRows() {
    std::vector<TFileData> rows;
    for (const auto& row : Rows()) {
      if (row.FileType == index::ftManual) rows.push_back(row);
    }
    return rows;
  }

  // Returns nothing because the ASSERT macros need a void function. A failure ends this function
  // but not the test that called it.
  void MakeLink(const std::filesystem::path& link_path, const std::filesystem::path& target) {
    ComPtr<IShellLinkW> link;
    ASSERT_HRESULT_SUCCEEDED(
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()));
    ASSERT_HRESULT_SUCCEEDED(link->SetPath(target.c_str()));
    ASSERT_HRESULT_SUCCEEDED(link.As<IPersistFile>()->Save(link_path.c_str(), TRUE));
  }

  TSystemClock clock_;
  TShortcutReader shortcuts_;
  testing::TempFolder folder_{L"tindrel-add"};
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::filesystem::path program_ = folder_.path() / L"program" / L"tindrel.exe";
};

TEST_F(AddModeTest, AMissingPathAddsNothingToANewDatabase) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  EXPECT_EQ(Run(Quoted(File(L"missing.txt"))), 0u);
  const auto rows = Rows();
  // A new database starts with 19 rows of its own, numbered 1 to 19. Their full names equal their
  // file names, with no spelling added.
  ASSERT_EQ(rows.size(), 19u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].FileId, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(rows[i].FullName, rows[i].FileName);
  }
}

TEST_F(AddModeTest, AddsFilesFoldersAndShortcutsOnce) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  std::ofstream(File(L"O'Brien.txt")) << "x";
  std::ofstream(File(L"notepad.exe")) << "MZ";
  std::filesystem::create_directories(File(L"Music"));
  MakeLink(File(L"记事本.lnk"), File(L"notepad.exe"));

  // The argument ends in a backslash and a quote, which the usual C rules would read as an escaped
  // quote. Here the quote must close the argument, and the path is stored without the backslash.
  const std::wstring folder_with_backslash = L"\"" + File(L"Music").wstring() + L"\\\"";
  // Five runs leave three rows: the second O'Brien.txt is a duplicate and missing.txt does not
  // exist. Both still end with exit code 0.
  for (const std::wstring& arguments :
       {Quoted(File(L"记事本.lnk")), folder_with_backslash, Quoted(File(L"O'Brien.txt")),
        Quoted(File(L"O'Brien.txt")), Quoted(File(L"missing.txt"))}) {
    EXPECT_EQ(Run(arguments), 0u) << Narrow(arguments);
  }

  const auto rows = ManualRows();
  ASSERT_EQ(rows.size(), 3u);
  // The first added row follows the 19 that a new database starts with.
  EXPECT_EQ(rows[0].FileId, 20);
  EXPECT_EQ(rows[0].FileName, "记事本.lnk - notepad.exe");
  // The full name is the file name, then the Chinese characters spelled out, then their initials:
  // 记事本 gives jishiben and jsb.
  EXPECT_EQ(rows[0].FullName, "记事本.lnk - notepad.exe jishiben jsb");
  EXPECT_EQ(rows[0].FilePath, Narrow(File(L"记事本.lnk").wstring()));
  EXPECT_EQ(rows[0].FileExt, ".lnk");
  EXPECT_EQ(rows[1].FileName, "Music");
  EXPECT_EQ(rows[1].FilePath, Narrow(File(L"Music").wstring()));
  EXPECT_EQ(rows[2].FileName, "O'Brien.txt");
  for (const auto& row : rows) {
    // The repeated add of O'Brien.txt must not count as a visit, so its row stays at 1 like the
    // others.
    EXPECT_EQ(row.VisitCount, 1);
    EXPECT_EQ(row.Hot, 1.0);
    EXPECT_GT(row.VisitTime, 0);
  }
}

// The names are spelled as they are read: by the common reading of each
// character and the built-in words, and by the user's polyphone words first.
TEST_F(AddModeTest, ChineseNamesSpellAsTheyAreRead) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  const std::filesystem::path words_folder = folder_.path() / L"words";
  std::filesystem::create_directories(words_folder);
  // A UTF-8 byte order mark, then a line with the word, a bar and its syllables. Binary mode keeps
  // the \r\n as written; text mode on Windows would make it \r\r\n.
  std::ofstream(words_folder / L"polyphone.db", std::ios::binary) << "\xEF\xBB\xBF重庆|zhong qing\r\n";
  struct Name {
    std::wstring file;
    std::string full_name;
    bool with_user_words;
  };
  // 重庆 is chongqing by the built-in words but zhongqing once the user's file is found. 长城 is not
  // in that file and keeps its built-in reading although the file is there.
  const Name names[] = {
      {L"地图.pdf", "地图.pdf ditu dt", false},
      {L"调整计划.xls", "调整计划.xls tiaozhengjihua tzjh", false},
      {L"佛山照片", "佛山照片 foshanzhaopian fszp", false},
      {L"粘贴板.txt", "粘贴板.txt niantieban ntb", false},
      {L"音乐", "音乐 yinyue yy", false},
      {L"重庆.txt", "重庆.txt chongqing cq", false},
      {L"重庆火锅.txt", "重庆火锅.txt zhongqinghuoguo zqhg", true},
      {L"长城.txt", "长城.txt changcheng cc", true},
  };
  for (const Name& name : names) {
    std::ofstream(File(name.file)) << "x";
    // The working folder decides whether the program finds the user's words; an empty path leaves
    // it at the folder of the test itself.
    EXPECT_EQ(Run(Quoted(File(name.file)), name.with_user_words ? words_folder : std::filesystem::path()), 0u);
  }
  const auto rows = ManualRows();
  ASSERT_EQ(rows.size(), std::size(names));
  // Comparing by index relies on the rows coming back in the order in which the runs added them.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].FullName, names[i].full_name);
}

TEST_F(AddModeTest, OnlyTheFirstArgumentCountsAndRelativePathsBecomeFull) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  std::ofstream(File(L"first.txt")) << "x";
  std::ofstream(File(L"second.txt")) << "x";
  // Neither name is quoted, so the space splits them; first.txt is then resolved against the
  // working folder.
  EXPECT_EQ(Run(L"first.txt second.txt", folder_.path() / L"files"), 0u);
  const auto rows = ManualRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FilePath, Narrow(File(L"first.txt").wstring()));
}

TEST_F(AddModeTest, OneFileIsStoredOnceUnderItsPlainPathAndDevicesAddNothing) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  std::ofstream(File(L"plain.txt")) << "x";
  const std::wstring plain = File(L"plain.txt").wstring();
  // The prefixed forms run first, so a prefix kept by mistake would show in the stored path. The
  // last three arguments are device names, which Windows reserves even with a folder before them
  // or an extension after them.
  for (const std::wstring& arguments : {L"\"\\\\?\\" + plain + L"\"", L"\"\\\\.\\" + plain + L"\"", Quoted(plain),
                                        std::wstring(L"NUL"), Quoted(File(L"con")), Quoted(File(L"COM1.txt"))}) {
    EXPECT_EQ(Run(arguments), 0u) << Narrow(arguments);
  }
  const auto rows = ManualRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FilePath, Narrow(plain));
}

TEST_F(AddModeTest, WorksWhileAnotherProcessHoldsTheDatabase) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  // This run creates the database with its starting rows, so that the resident below does not see
  // their creation as a change.
  ASSERT_EQ(Run(Quoted(File(L"missing.txt"))), 0u);
  index::TFileStore resident(Database(), clock_, shortcuts_);
  resident.SyncDb();
  // Sets the baseline: the resident is up to date here, so a change reported later must come from
  // the run that adds late.txt.
  ASSERT_FALSE(resident.ChangedElsewhere());
  std::ofstream(File(L"late.txt")) << "x";
  EXPECT_EQ(Run(Quoted(File(L"late.txt"))), 0u);
  EXPECT_TRUE(resident.ChangedElsewhere());
  EXPECT_TRUE(resident.IsExist(Narrow(File(L"late.txt").wstring())));
}

}  // namespace
}  // namespace tindrel::win32
