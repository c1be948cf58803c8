// TShellNotify against real folders: changes made through the file system
// arrive as the owner's kinds of report, on this thread.
#include "win32/shell_notify.h"

#include "win32_test_support.h"
#include "win32/error.h"
#include "win32/file_paths.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tindrel::win32 {
namespace {

using namespace platform;
using tindrel::testing::PumpMessagesFor;
using tindrel::testing::PumpMessagesUntil;

struct Report {
  TShellNotifyEvent event;
  std::string path1;
  std::string path2;
  bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << int(r.event) << " " << r.path1 << " -> " << r.path2;
}

class ShellNotifyTest : public ::testing::Test {
 protected:
  ShellNotifyTest() : folder(L"tindrel_notify") {
    root = Narrow(folder.path().wstring());
    notify.OnNotify = [this](TShellNotifyEvent event, const std::string& p1, const std::string& p2) {
      EXPECT_EQ(::GetCurrentThreadId(), thread);  // delivered on the activating thread
      reports.push_back({event, p1, p2});
    };
    notify.PathListItems().push_back(root);
  }
  std::string Path(const std::string& relative) const { return root + "\\" + relative; }
  void Write(const std::string& relative) {
    UniqueFile file{::CreateFileW(ExtendedLengthPath(Widen(Path(relative))).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr)};
    ASSERT_TRUE(file) << relative;
  }
  void MakeDir(const std::string& relative) {
    ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(Widen(Path(relative))).c_str(), nullptr)) << relative;
  }
  ::testing::AssertionResult WaitFor(const Report& report) {
    if (PumpMessagesUntil([&] { return std::find(reports.begin(), reports.end(), report) != reports.end(); })) {
      return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure() << "no report " << report << "; reported:";
    for (const Report& r : reports) failure << "\n  " << r;
    return failure;
  }

  tindrel::testing::TempFolder folder;
  std::string root;
  DWORD thread = ::GetCurrentThreadId();
  TShellNotify notify;
  std::vector<Report> reports;
};

TEST_F(ShellNotifyTest, DefaultsAndTheSettersDeactivationRules) {
  TShellNotify fresh;
  EXPECT_EQ(fresh.NotifyEvents(), 29196u);
  EXPECT_TRUE(fresh.PathList().empty());
  EXPECT_FALSE(fresh.Active());

  notify.SetActive(true);
  notify.SetActive(true);  // once is enough
  EXPECT_TRUE(notify.Active());
  notify.SetShellNotifyEvents(29196);  // the same set: stays active
  EXPECT_TRUE(notify.Active());
  notify.SetShellNotifyEvents(kFileIndexNotifyEvents);
  EXPECT_FALSE(notify.Active());
  notify.SetActive(true);
  notify.PathListItems().push_back(root);  // direct additions keep it active
  EXPECT_TRUE(notify.Active());
  notify.SetPathList({root});
  EXPECT_FALSE(notify.Active());
}

TEST_F(ShellNotifyTest, AFolderThatDoesNotExistFailsAndStaysInactive) {
  notify.SetPathList({root, Path("missing")});
  EXPECT_THROW(notify.SetActive(true), Win32Error);
  EXPECT_FALSE(notify.Active());
  notify.SetPathList({});
  EXPECT_THROW(notify.SetActive(true), Win32Error);
  EXPECT_FALSE(notify.Active());
}

TEST_F(ShellNotifyTest, ReportsFilesAndFoldersWithTheirKinds) {
  MakeDir("old");
  MakeDir("old\\deep");
  MakeDir("kept");
  MakeDir("kept\\deep");
  Write("kept\\deep\\a.txt");
  notify.SetActive(true);
  PumpMessagesFor(std::chrono::milliseconds(300));  // the reader lists the folders first

  Write("notes.txt");
  ASSERT_TRUE(WaitFor({neCreate, Path("notes.txt"), ""}));
  MakeDir("made");
  ASSERT_TRUE(WaitFor({neMkDir, Path("made"), ""}));
  ASSERT_TRUE(::MoveFileW(Widen(Path("notes.txt")).c_str(), Widen(Path("renamed.txt")).c_str()));
  ASSERT_TRUE(WaitFor({neRenameItem, Path("notes.txt"), Path("renamed.txt")}));
  // Retried: a folder the reader is still listing cannot be moved under Wine.
  ASSERT_TRUE(PumpMessagesUntil(
      [&] { return ::MoveFileW(Widen(Path("old")).c_str(), Widen(Path("new")).c_str()) != FALSE; }));
  ASSERT_TRUE(WaitFor({neRenameFolder, Path("old"), Path("new")}));
  ASSERT_TRUE(::DeleteFileW(Widen(Path("renamed.txt")).c_str()));
  ASSERT_TRUE(WaitFor({neDelete, Path("renamed.txt"), ""}));
  // A folder that was there before the watch began is known as a folder when
  // it goes. (Below a renamed folder Wine goes on reporting the old names.)
  ASSERT_TRUE(::DeleteFileW(Widen(Path("kept\\deep\\a.txt")).c_str()));
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::RemoveDirectoryW(Widen(Path("kept\\deep")).c_str()) != FALSE; }));
  ASSERT_TRUE(WaitFor({neRmDir, Path("kept\\deep"), ""}));
  ASSERT_TRUE(WaitFor({neDelete, Path("kept\\deep\\a.txt"), ""}));
}

TEST_F(ShellNotifyTest, ChangesMadeWhileAManyFolderTreeIsListedArrive) {
  // Enough folders that listing them takes a while, under Wine above all.
  for (int i = 0; i < 40; ++i) {
    std::string top = "t";
    top += std::to_string(i);
    MakeDir(top);
    for (int j = 0; j < 40; ++j) {
      std::string below = top;
      below.append("\\m").append(std::to_string(j));
      MakeDir(below);
    }
  }
  MakeDir("z");
  Write("gone.txt");
  notify.SetShellNotifyEvents(kFileIndexNotifyEvents);
  notify.SetActive(true);
  // In the watched folder itself: Wine watches the folders below only a
  // moment after activation.
  Write("early.txt");
  ASSERT_TRUE(::DeleteFileW(Widen(Path("gone.txt")).c_str()));
  // The reader may be listing the folder at this moment; under Wine a folder
  // being listed cannot be removed until its listing handle closes.
  ASSERT_TRUE(PumpMessagesUntil([&] { return ::RemoveDirectoryW(Widen(Path("z")).c_str()) != FALSE; }));
  ASSERT_TRUE(WaitFor({neCreate, Path("early.txt"), ""}));
  ASSERT_TRUE(WaitFor({neRmDir, Path("z"), ""}));
  // Removed perhaps before the listing was complete: as a folder then, which
  // takes a file's entry with it too.
  EXPECT_TRUE(PumpMessagesUntil([&] {
    return std::find(reports.begin(), reports.end(), Report{neDelete, Path("gone.txt"), ""}) != reports.end() ||
           std::find(reports.begin(), reports.end(), Report{neRmDir, Path("gone.txt"), ""}) != reports.end();
  }));
}

TEST_F(ShellNotifyTest, OnlyTheAskedKindsArriveAndNothingAfterDeactivation) {
  notify.SetShellNotifyEvents(kFileIndexNotifyEvents);  // no neMkDir
  notify.SetActive(true);
  MakeDir("made");
  Write("made\\x.txt");
  ASSERT_TRUE(WaitFor({neCreate, Path("made\\x.txt"), ""}));
  for (const Report& r : reports) EXPECT_NE(r.event, neMkDir) << r;
  notify.SetActive(false);
  reports.clear();
  Write("after.txt");
  PumpMessagesFor(std::chrono::milliseconds(500));
  EXPECT_TRUE(reports.empty());
}

// The threads of this process now.
int ThreadCount() { return tindrel::testing::ThreadCount(::GetCurrentProcessId()); }

TEST_F(ShellNotifyTest, WatchersShareOneReaderThreadAndEachHearsOnlyItsOwnFolder) {
  // A thread costs about a megabyte under Wine: every watcher reads on the same one.
  for (const char* name : {"a", "b", "c"}) MakeDir(name);
  const int before = ThreadCount();
  std::vector<std::unique_ptr<TShellNotify>> watchers;
  std::vector<std::vector<std::string>> heard(3);
  for (int i = 0; i < 3; ++i) {
    auto watcher = std::make_unique<TShellNotify>();
    watcher->PathListItems().push_back(Path(std::string(1, static_cast<char>('a' + i))));
    watcher->OnNotify = [&heard, i](TShellNotifyEvent, const std::string& p1, const std::string&) {
      heard[static_cast<std::size_t>(i)].push_back(p1);
    };
    watcher->SetActive(true);
    watchers.push_back(std::move(watcher));
  }
  EXPECT_EQ(ThreadCount(), before + 1);
  PumpMessagesFor(std::chrono::milliseconds(300));

  Write("b\\one.txt");
  ASSERT_TRUE(PumpMessagesUntil([&] { return !heard[1].empty(); }));
  // The first watcher goes; the others keep hearing their folders.
  watchers[0].reset();
  Write("a\\gone.txt");
  Write("c\\two.txt");
  ASSERT_TRUE(PumpMessagesUntil([&] { return !heard[2].empty(); }));
  PumpMessagesFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(heard[0].empty());
  EXPECT_EQ(heard[1], std::vector<std::string>{Path("b\\one.txt")});
  EXPECT_EQ(heard[2], std::vector<std::string>{Path("c\\two.txt")});

  // The thread ends with the last watcher, and a new watcher starts one again.
  watchers.clear();
  EXPECT_TRUE(PumpMessagesUntil([&] { return ThreadCount() == before; }));
  notify.SetActive(true);
  Write("again.txt");
  ASSERT_TRUE(WaitFor({neCreate, Path("again.txt"), ""}));
}

TEST_F(ShellNotifyTest, ReportsWithinADeepLongPath) {
  std::string relative;
  std::vector<std::string> levels;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) relative += '\\';
    relative.append(100, static_cast<char>('a' + i));
    MakeDir(relative);
    levels.push_back(relative);
  }
  ASSERT_GT(Path(relative).size(), 300u);
  notify.SetActive(true);
  // Wine sets up its watches of the folders below a moment after activation.
  PumpMessagesFor(std::chrono::milliseconds(300));
  Write(relative + "\\long.txt");
  EXPECT_TRUE(WaitFor({neCreate, Path(relative + "\\long.txt"), ""}));
  notify.SetActive(false);
  // The temporary folder's own removal cannot reach this deep.
  ::DeleteFileW(ExtendedLengthPath(Widen(Path(relative + "\\long.txt"))).c_str());
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    ::RemoveDirectoryW(ExtendedLengthPath(Widen(Path(*level))).c_str());
  }
}

TEST_F(ShellNotifyTest, AHandlerThatPumpsMessagesGetsTheNextReportAfterItReturns) {
  int depth = 0;
  int deepest = 0;
  int handled = 0;
  notify.OnNotify = [&](TShellNotifyEvent, const std::string&, const std::string&) {
    deepest = std::max(deepest, ++depth);
    PumpMessagesFor(std::chrono::milliseconds(20));
    --depth;
    ++handled;
  };
  notify.SetActive(true);
  for (int i = 0; i < 20; ++i) Write(std::to_string(i) + "f.txt");
  ASSERT_TRUE(PumpMessagesUntil([&] { return handled >= 20; }));
  EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace tindrel::win32
