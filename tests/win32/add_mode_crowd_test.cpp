// Many tindrel.exe processes on one index under Wine: a crowd of add-mode
// processes beside a resident that reads and writes, and processes killed in
// the middle of their writes. Every path is stored once, nobody fails on the
// lock, and a kill never leaves a damaged file.
#include "index/file_store.h"
#include "index/sqlite.h"
#include "win32/handles.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tindrel::win32 {
namespace {

class AddModeCrowdTest : public ::testing::Test {
 protected:
  AddModeCrowdTest() {
    std::filesystem::create_directories(folder_.path() / L"program");
    std::filesystem::create_directories(folder_.path() / L"files");
    const std::wstring exe = testing::ToWindowsPath(testing::EnvironmentValue("TINDREL_EXE"));
    if (!exe.empty()) std::filesystem::copy_file(exe, program_);
  }

  std::filesystem::path File(int n) const {
    return folder_.path() / L"files" / (L"file " + std::to_wstring(n) + L".txt");
  }
  std::filesystem::path Database() const { return folder_.path() / L"program" / L"Tindrel.db"; }

  // Starts the program with `arguments` after its name, without waiting.
  UniqueKernelHandle Start(const std::wstring& arguments) {
    std::wstring command_line = L"\"" + program_.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Wine now and then fails to start one of thirty processes started at
    // once; a second try a moment later starts it.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      started = ::CreateProcessW(program_.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info) != FALSE;
      if (!started) {
        error = ::GetLastError();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    if (!started) {
      ADD_FAILURE() << "cannot start " << Narrow(command_line) << ": error " << error;
      return UniqueKernelHandle();
    }
    ::CloseHandle(info.hThread);
    return UniqueKernelHandle(info.hProcess);
  }

  // The exit code of a process that ends in time; none for one that does not
  // (it is ended).
  static std::optional<DWORD> WaitFor(const UniqueKernelHandle& process) {
    if (::WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.get(), 99);
      return std::nullopt;
    }
    DWORD exit_code = 1;
    if (!::GetExitCodeProcess(process.get(), &exit_code)) return std::nullopt;
    return exit_code;
  }

  // How many rows each path has, by its folded key.
  std::map<std::string, int> PathCounts() {
    index::sql::Connection raw(Database(), index::sql::OpenMode::kExisting);
    index::sql::Statement rows = raw.Prepare("SELECT FilePath, count(*) FROM File GROUP BY PathKey");
    std::map<std::string, int> counts;
    while (rows.Step()) counts[std::string(rows.Text(0))] = static_cast<int>(rows.Int(1));
    return counts;
  }

  std::string IntegrityCheck() {
    index::sql::Connection raw(Database(), index::sql::OpenMode::kExisting);
    index::sql::Statement check = raw.Prepare("PRAGMA integrity_check");
    std::string result;
    while (check.Step()) result += std::string(check.Text(0)) + ";";
    return result;
  }

  TSystemClock clock_;
  TShortcutReader shortcuts_;
  testing::TempFolder folder_{L"tindrel-crowd"};
  std::filesystem::path program_ = folder_.path() / L"program" / L"tindrel.exe";
};

TEST_F(AddModeCrowdTest, FiftyProcessesAtOnceAddEveryPathOnceWhileTheIndexIsInUse) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  constexpr int kFiles = 25;  // each sent by two processes at once
  for (int n = 0; n < kFiles; ++n) std::ofstream(File(n)) << n;
  // The index in use as the resident program uses it: it searches what
  // others stored and records launches, all through the crowd.
  index::TFileStore resident(Database(), clock_, shortcuts_);
  resident.SyncDb();

  std::vector<UniqueKernelHandle> crowd;
  for (int n = 0; n < 2 * kFiles; ++n) crowd.push_back(Start(L"\"" + File(n % kFiles).wstring() + L"\""));
  int visits = 0;
  std::int32_t newest = 0;
  const auto running = [&crowd] {
    for (const auto& process : crowd) {
      if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) return true;
    }
    return false;
  };
  while (running()) {
    resident.UpdateOne("launched while crowded", index::ftGoogle);
    ++visits;
    if (resident.ChangedElsewhere()) {
      resident.ForEachAfter(newest, [&newest](const index::TFileData& row) { newest = row.FileId; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& process : crowd) EXPECT_EQ(WaitFor(process), 0u) << "an add failed or hung";

  const std::map<std::string, int> counts = PathCounts();
  for (int n = 0; n < kFiles; ++n) {
    const auto found = counts.find(Narrow(File(n).wstring()));
    ASSERT_NE(found, counts.end()) << "file " << n << " was not added";
    EXPECT_EQ(found->second, 1) << "file " << n;
  }
  EXPECT_EQ(resident.GetOne("launched while crowded", index::ftGoogle)->VisitCount, visits);
  EXPECT_EQ(IntegrityCheck(), "ok;");
}

TEST_F(AddModeCrowdTest, KillsInTheMiddleOfWritingLeaveAWholeIndex) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << "TINDREL_EXE is not set";
  constexpr int kFiles = 30;
  for (int n = 0; n < kFiles; ++n) std::ofstream(File(n)) << n;
  std::mt19937 random(20261215);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The resident starts (creating, migrating, seeding, decaying) while a
    // crowd adds; the resident and every third adder are killed at random.
    UniqueKernelHandle resident = Start(L"");
    std::vector<UniqueKernelHandle> crowd;
    for (int n = 0; n < kFiles; ++n) crowd.push_back(Start(L"\"" + File(n).wstring() + L"\""));
    std::vector<bool> killed(kFiles, false);
    for (int n = 0; n < kFiles; n += 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
      killed[n] = ::TerminateProcess(crowd[n].get(), 9) != FALSE;
    }
    ::TerminateProcess(resident.get(), 9);
    ::WaitForSingleObject(resident.get(), 10000);
    for (int n = 0; n < kFiles; ++n) {
      const std::optional<DWORD> exit_code = WaitFor(crowd[n]);
      if (!killed[n]) {
        EXPECT_EQ(exit_code, 0u) << "file " << n;
      }
    }

    EXPECT_EQ(IntegrityCheck(), "ok;");
    const std::map<std::string, int> counts = PathCounts();
    for (int n = 0; n < kFiles; ++n) {
      const auto found = counts.find(Narrow(File(n).wstring()));
      if (found == counts.end()) {
        EXPECT_TRUE(killed[n]) << "file " << n << " was not added";
      } else {
        EXPECT_EQ(found->second, 1) << "file " << n;
      }
    }
  }
}

}  // namespace
}  // namespace tindrel::win32
