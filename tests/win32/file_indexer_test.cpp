// The file index on the real adapters, against real folders of the test
// prefix: the reindex on its worker, the watchers, shortcut files, links that
// loop, long paths, a folder that is missing, and a reindex killed halfway.
#include "indexing/file_indexer.h"

#include "index/file_store.h"
#include "indexing/fakes.h"
#include "indexing/folder_scan.h"
#include "indexing/shell_folders.h"
#include "win32/error.h"
#include "win32/file_system.h"
#include "win32/handles.h"
#include "win32/owner_queue.h"
#include "win32/shell_notify.h"
#include "win32/shortcut_reader.h"
#include "win32/shell_folders.h"
#include "win32/system_clock.h"
#include "win32/wide.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace tindrel::win32 {
namespace {

namespace fs = std::filesystem;
using tindrel::testing::PumpMessagesUntil;

// Missing parent folders are made first. The stream is a temporary, so the file is closed when the
// statement ends.
void WriteFile(const fs::path& path, std::string_view text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// COM must already be initialised on the calling thread; the fixture's apartment member sees to
// that. One object serves both interfaces.
void MakeLink(const fs::path& link_path, const std::wstring& target) {
  ComPtr<IShellLinkW> link;
  CheckHResult(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()),
               "CoCreateInstance");
  CheckHResult(link->SetPath(target.c_str()), "SetPath");
  CheckHResult(link.As<IPersistFile>()->Save(link_path.c_str(), TRUE), "Save");
}

class FileIndexerWindowsTest : public ::testing::Test {
 protected:
  FileIndexerWindowsTest() : folder(L"tindrel_indexer") {
    root = folder.path();
    for (const char* name : {"inc", "desk", "start"}) fs::create_directories(root / name);
    // The fake sends the desktop and programs folders into the temporary tree, so indexing them
    // reads none of the prefix's own files.
    special.paths = {{indexing::csidlDesktopDirectory, Narrow((root / "desk").wstring())},
                     {indexing::csidlPrograms, Narrow((root / "start").wstring())}};
    settings.IncludeExt = ".txt,.doc";
    settings.IncludeDir = Narrow((root / "inc").wstring()) + "," + Narrow((root / "missing").wstring());
    settings.AutoIndexAdministrativeTools = settings.AutoIndexFavorites = false;
    store.emplace(root / "Tindrel.db", clock, shortcuts);
    store->SyncDb();
    indexing::TFileIndexerServices services;
    services.files = &files;
    services.special = &special;
    services.watcher = &watcher;
    // The string key comes back as the start of the text, so a test can recognise a balloon by its
    // key.
    services.GetString = [](std::string_view key) { return std::string(key) + "%s"; };
    services.ShowBalloon = [this](const std::string& title, const std::string& text) {
      balloons.push_back(title + "|" + text);
    };
    services.PostToOwner = [this](std::function<void()> job) { queue.Post(std::move(job)); };
    // A separate store object on the same database file: what it commits reaches store through
    // that file.
    services.OpenStore = [this] { return std::make_unique<index::TFileStore>(root / "Tindrel.db", clock, shortcuts); };
    // COM is initialised per thread, so the apartment has to span the whole run for shortcut files
    // to be readable there.
    services.EnterWorker = [](const std::function<void()>& run) {
      ComApartment apartment;
      run();
    };
    services.ReportError = [this](std::exception_ptr) { ++errors; };
    indexer.emplace(*store, settings, std::move(services));
  }
  // The indexer was built on *store, so it must go first. Both go while the queue, the watcher and
  // the temporary folder still exist.
  ~FileIndexerWindowsTest() override {
    indexer.reset();
    store.reset();
  }

  std::string Path(const fs::path& relative) const { return Narrow((root / relative).wstring()); }
  bool Indexed(const fs::path& relative) { return store->IsExist(Path(relative)); }
  // Pass false to wait for a path to leave the index. Changes arrive while messages are pumped, so
  // a plain check right after a disk change could come too early.
  bool WaitIndexed(const fs::path& relative, bool wanted = true) {
    return PumpMessagesUntil([&] { return Indexed(relative) == wanted; });
  }
  // False means either that UpdateFilter refused or that the run was still going after 60 seconds.
  bool Reindex() {
    if (!indexer->UpdateFilter()) return false;
    return PumpMessagesUntil([&] { return !indexer->Reindexing(); }, std::chrono::seconds(60));
  }

  // Members are destroyed in reverse order, so being first keeps COM initialised until the objects
  // below are gone.
  ComApartment apartment;
  tindrel::testing::TempFolder folder;
  fs::path root;
  TSystemClock clock;
  TShortcutReader shortcuts;
  TFileSystem files;
  indexing::testing::FakeSpecialFolders special;
  TFolderWatcher watcher;
  TOwnerQueue queue{[this](std::exception_ptr) { ++errors; }};
  settings::TSettings settings;
  std::optional<index::TFileStore> store;
  std::optional<indexing::TFileIndexer> indexer;
  std::vector<std::string> balloons;
  int errors = 0;
};

TEST_F(FileIndexerWindowsTest, ReindexThenFollowTheDisk) {
  WriteFile(root / "inc" / "a.txt");
  WriteFile(root / "inc" / "sub" / "deep" / "b.DOC");
  WriteFile(root / "inc" / "c.tmp");
  WriteFile(root / "desk" / "Site.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
  // .txt is in IncludeExt, yet this file must stay out: the desktop is not filtered by that list.
  WriteFile(root / "desk" / "notes.txt");
  MakeLink(root / "start" / "Notepad.lnk", L"C:\\windows\\notepad.exe");
  // A path beyond 260 characters.
  fs::path deep = root / "inc";
  while (deep.wstring().size() < 300) {
    deep /= std::wstring(40, L'q');
    ASSERT_TRUE(::CreateDirectoryW(std::wstring(L"\\\\?\\").append(deep.wstring()).c_str(), nullptr));
  }
  UniqueFile long_file{::CreateFileW(std::wstring(L"\\\\?\\").append(deep.wstring()).append(L"\\long.txt").c_str(),
                                     GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)};
  ASSERT_TRUE(long_file);
  long_file.reset();

  ASSERT_TRUE(Reindex());
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(Indexed("inc\\a.txt"));
  EXPECT_TRUE(Indexed("inc\\sub\\deep\\b.DOC"));
  EXPECT_FALSE(Indexed("inc\\c.tmp"));
  EXPECT_TRUE(Indexed("desk\\Site.url"));
  EXPECT_FALSE(Indexed("desk\\notes.txt"));
  EXPECT_TRUE(store->IsExist(Narrow((deep / L"long.txt").wstring())));
  const auto link = store->GetOne(Path("start\\Notepad.lnk"), index::ftAuto);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->FileName, "Notepad.lnk - notepad.exe");
  EXPECT_EQ(store->GetOne(Path("desk\\Site.url"), index::ftAuto)->FileName, "Site.url - https://example.org/");
  // The missing include folder is named once and the others are watched.
  ASSERT_EQ(std::count_if(balloons.begin(), balloons.end(),
                          [](const std::string& b) { return b.starts_with("WatchFailedBalloonTitle"); }),
            1);

  // No further Reindex call follows, so each change below must reach the index through the
  // watchers.
  WriteFile(root / "inc" / "new.txt");
  ASSERT_TRUE(WaitIndexed("inc\\new.txt"));
  fs::rename(root / "inc" / "new.txt", root / "inc" / "moved.txt");
  ASSERT_TRUE(WaitIndexed("inc\\moved.txt"));
  // Checked without a wait: once the new name is in, the old one must already be out.
  EXPECT_FALSE(Indexed("inc\\new.txt"));
  // Only the folder is renamed, so the entry of a file two levels down has to get its new path
  // from that one change.
  fs::rename(root / "inc" / "sub", root / "inc" / "renamed");
  ASSERT_TRUE(WaitIndexed("inc\\renamed\\deep\\b.DOC"));
  EXPECT_FALSE(Indexed("inc\\sub\\deep\\b.DOC"));
  fs::remove(root / "inc" / "moved.txt");
  ASSERT_TRUE(WaitIndexed("inc\\moved.txt", false));
  fs::remove_all(root / "inc" / "renamed");
  ASSERT_TRUE(WaitIndexed("inc\\renamed\\deep\\b.DOC", false));
  WriteFile(root / "desk" / "Other.url", "[InternetShortcut]\r\nURL=https://example.com/\r\n");
  ASSERT_TRUE(WaitIndexed("desk\\Other.url"));
}

TEST_F(FileIndexerWindowsTest, AScanDoesNotFollowALinkThatLoopsBack) {
  const std::string fixture = Narrow(tindrel::testing::ToWindowsPath(TINDREL_LINK_FIXTURE));
  // Going through the link would report files again under another path, such as loop\a.txt. A
  // vector keeps such extra entries, so the comparison would fail.
  std::vector<std::string> found;
  indexing::ScanFolder(files, fixture, indexing::TStringSet{".txt"},
                       [&](const std::string& path) { found.push_back(path); });
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{fixture + "\\a.txt", fixture + "\\sub\\b.txt"}));
}

TEST_F(FileIndexerWindowsTest, TheSpecialFoldersOfThePrefixResolve) {
  TSpecialFolders real;
  EXPECT_FALSE(real.GetSpecialFolderPath(indexing::csidlDesktopDirectory).empty());
  EXPECT_FALSE(real.GetSpecialFolderPath(indexing::csidlWindows).empty());
  // The Recycle Bin is a virtual folder with no path on disk, so empty text is the right answer.
  EXPECT_TRUE(real.GetSpecialFolderPath(indexing::csidlBitBucket).empty());
}

// The child of the next test: reindexes the tree it is given, and tells the
// parent through a marker file once the scan is under way.
TEST_F(FileIndexerWindowsTest, DISABLED_ReindexChild) {
  const std::string tree = tindrel::testing::EnvironmentValue("TINDREL_CHILD_TREE");
  const std::string marker = tindrel::testing::EnvironmentValue("TINDREL_CHILD_MARKER");
  ASSERT_FALSE(tree.empty());
  index::TFileStore child_store(Widen(tindrel::testing::EnvironmentValue("TINDREL_CHILD_DB")), clock, shortcuts);
  indexing::TReindexPlan plan;
  plan.Scans.push_back({tree, indexing::TStringSet{".txt"}});
  std::atomic<bool> cancelled{false};
  bool told = false;
  // The exchange returns the previous value: false on the first progress call, which writes the
  // marker, and true on later ones, which skip it.
  indexing::RunReindex(plan, files, child_store, cancelled, [&](std::int64_t) {
    if (!std::exchange(told, true)) WriteFile(Widen(marker));
  });
  // Written again so that the parent is not left waiting when no progress was reported.
  WriteFile(Widen(marker));
  // Killed before it got here, or else it finished.
  ::Sleep(60000);
}

TEST_F(FileIndexerWindowsTest, AReindexKilledHalfwayLeavesThePreviousIndex) {
  const fs::path tree = root / "big";
  // 80 folders of 100 empty files make 8,000 entries, enough work for the kill to have a chance of
  // landing inside the scan.
  for (int d = 0; d < 80; ++d) {
    for (int f = 0; f < 100; ++f) WriteFile(tree / std::to_wstring(d) / (std::to_wstring(f) + L".txt"), "");
  }
  // These rows are marked ftAuto and have no file on disk, so a reindex that completes drops them.
  for (const char* old : {"old1.txt", "old2.txt"}) {
    index::TFileData entry = store->GetFileData(Path(old));
    entry.FileType = index::ftAuto;
    store->Insert(entry);
  }
  const std::vector<std::string> before = [&] {
    std::vector<std::string> paths;
    store->ForEach([&](const index::TFileData& row) { paths.push_back(row.FilePath); });
    return paths;
  }();
  const fs::path marker = root / "marker";
  ::SetEnvironmentVariableW(L"TINDREL_CHILD_TREE", tree.wstring().c_str());
  ::SetEnvironmentVariableW(L"TINDREL_CHILD_MARKER", marker.wstring().c_str());
  ::SetEnvironmentVariableW(L"TINDREL_CHILD_DB", (root / "Tindrel.db").wstring().c_str());
  wchar_t self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  // The program path is quoted because it may contain spaces. CreateProcessW may write to its
  // command line, hence a modifiable string.
  std::wstring command = std::wstring(L"\"").append(self) +
                         L"\" --gtest_also_run_disabled_tests --gtest_filter=FileIndexerWindowsTest.DISABLED_ReindexChild";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The environment argument is null, so the child inherits the three variables set above.
  ASSERT_TRUE(::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  UniqueKernelHandle process_handle(process.hProcess);
  UniqueKernelHandle thread_handle(process.hThread);
  ASSERT_TRUE(PumpMessagesUntil([&] { return fs::exists(marker); }, std::chrono::seconds(60)));
  // TerminateProcess only starts the end of the process, hence the wait after it before the
  // database is read.
  ASSERT_TRUE(::TerminateProcess(process_handle.get(), 9));
  ::WaitForSingleObject(process_handle.get(), 10000);

  // Either the kill came before the commit and nothing changed, or after it
  // and everything did: never a half.
  std::vector<std::string> after;
  store->ForEach([&](const index::TFileData& row) { after.push_back(row.FilePath); });
  // With only the two seeded rows before, the expected size is 2 - 2 + 8000 = 8000.
  if (after != before) {
    // The two old automatic entries went, the 8,000 files came.
    EXPECT_EQ(after.size(), before.size() - 2 + 8000) << "a partly committed reindex";
    EXPECT_FALSE(store->IsExist(Path("old1.txt")));
  }
}

}  // namespace
}  // namespace tindrel::win32
