// TShellNotify against real folders: changes made through the file system
// arrive as the owner's kinds of report, on this thread.
#include "win32/shell_notify.h"

#include "win32_test_support.h"
#include "win32/error.h"
#include "win32/wide.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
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
  void Write(const std::string& relative) { std::ofstream(std::filesystem::path(Widen(Path(relative)))) << "x"; }
  void MakeDir(const std::string& relative) { ASSERT_TRUE(::CreateDirectoryW(Widen(Path(relative)).c_str(), nullptr)); }
  bool WaitFor(const Report& report) {
    return PumpMessagesUntil([&] { return std::find(reports.begin(), reports.end(), report) != reports.end(); });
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
  Write("old\\deep\\a.txt");
  notify.SetActive(true);
  PumpMessagesFor(std::chrono::milliseconds(300));  // the reader lists the folders first

  Write("notes.txt");
  ASSERT_TRUE(WaitFor({neCreate, Path("notes.txt"), ""}));
  MakeDir("made");
  ASSERT_TRUE(WaitFor({neMkDir, Path("made"), ""}));
  ASSERT_TRUE(::MoveFileW(Widen(Path("notes.txt")).c_str(), Widen(Path("renamed.txt")).c_str()));
  ASSERT_TRUE(WaitFor({neRenameItem, Path("notes.txt"), Path("renamed.txt")}));
  ASSERT_TRUE(::MoveFileW(Widen(Path("old")).c_str(), Widen(Path("new")).c_str()));
  ASSERT_TRUE(WaitFor({neRenameFolder, Path("old"), Path("new")}));
  ASSERT_TRUE(::DeleteFileW(Widen(Path("renamed.txt")).c_str()));
  ASSERT_TRUE(WaitFor({neDelete, Path("renamed.txt"), ""}));
  // A folder below a renamed one is still known as a folder when it goes.
  ASSERT_TRUE(::DeleteFileW(Widen(Path("new\\deep\\a.txt")).c_str()));
  ASSERT_TRUE(::RemoveDirectoryW(Widen(Path("new\\deep")).c_str()));
  ASSERT_TRUE(WaitFor({neRmDir, Path("new\\deep"), ""}));
  ASSERT_TRUE(WaitFor({neDelete, Path("new\\deep\\a.txt"), ""}));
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

TEST_F(ShellNotifyTest, ReportsWithinADeepLongPath) {
  std::string relative;
  for (int i = 0; i < 12; ++i) relative += (i ? "\\" : "") + std::string(30, static_cast<char>('a' + i));
  ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(Widen(Path(relative)))));
  ASSERT_GT(Path(relative).size(), 300u);
  notify.SetActive(true);
  Write(relative + "\\long.txt");
  ASSERT_TRUE(WaitFor({neCreate, Path(relative + "\\long.txt"), ""}));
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
  for (int i = 0; i < 20; ++i) Write("f" + std::to_string(i) + ".txt");
  ASSERT_TRUE(PumpMessagesUntil([&] { return handled >= 20; }));
  EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace tindrel::win32
