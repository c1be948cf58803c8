// Creating, opening and upgrading the database; the daily decay; the
// shortcut registry repair.
#include "index/check_is_shortcut.h"
#include "index/visit_time.h"

#include "store_fixture.h"

#include <gmock/gmock.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>
#include <iterator>
#include <sstream>

namespace tindrel::index::testing {
namespace {

using ::testing::HasSubstr;

std::vector<std::string> Columns(const std::filesystem::path& file) {
  sql::Connection raw(file, sql::OpenMode::kExisting);
  sql::Statement info = raw.Prepare("PRAGMA table_info(File)");
  std::vector<std::string> columns;
  while (info.Step()) columns.emplace_back(info.Text(1));
  return columns;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BootstrapTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakeClock clock;
  FakeShortcutReader shortcuts;
  std::filesystem::path file = folder.path() / "Tindrel.db";
};

TEST_F(BootstrapTest, ANewDatabaseHoldsTheEightBuiltInRowsWithoutHotKey) {
  TFileStore store(file, clock, shortcuts, FakeSpell);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_THAT(Columns(file), ::testing::ElementsAre("FileId", "FileName", "FullName", "FilePath", "FileExt",
                                                     "FileParam", "FileType", "VisitTime", "VisitCount", "Hot"));
  sql::Connection raw(file, sql::OpenMode::kExisting);
  sql::Statement rows = raw.Prepare(
      "SELECT FileId, FileName, FullName, FilePath, FileExt IS NULL, FileParam, FileType, VisitTime, VisitCount, Hot "
      "FROM File ORDER BY FileId");
  const char* const names[] = {"Shutdown", "Restart", "Logoff", "Lock", "ControlPanel", "Appwiz", "Suspend",
                               "Hibernate"};
  int count = 0;
  while (rows.Step()) {
    ASSERT_LT(count, 8);
    EXPECT_EQ(rows.Int(0), count + 1);
    EXPECT_EQ(rows.Text(1), names[count]);
    EXPECT_EQ(rows.Text(2), names[count]);
    EXPECT_EQ(rows.Int(4), 1) << "FileExt is Null";
    EXPECT_EQ(rows.Int(6), 0);
    EXPECT_EQ(rows.Text(7), "2006-10-17 00:00:00");
    EXPECT_EQ(rows.Int(8), 0);
    EXPECT_EQ(rows.Real(9), 0);
    ++count;
  }
  EXPECT_EQ(count, 8);
}

TEST_F(BootstrapTest, FirstStartGivesTheControlPanelRowsIdsNineToNineteen) {
  clock.now = MakeVisitTime(2024, 3, 5, 14, 5, 9);
  TFileStore store(file, clock, shortcuts, FakeSpell);
  store.SyncDb();
  std::vector<TFileData> rows;
  store.ForEach([&](const TFileData& row) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows[3].FilePath, "rundll32.exe");
  EXPECT_EQ(rows[3].FileParam, "user32.dll,LockWorkStation");
  EXPECT_EQ(rows[0].FileExt, "") << "Null reads as empty";
  EXPECT_EQ(rows[0].VisitTime, MakeVisitTime(2006, 10, 17));
  const std::pair<const char*, const char*> seeded[] = {
      {"Display", "desk.cpl"},       {"Windows Firewall", "firewall.cpl"},
      {"Internet Options", "inetcpl.cpl"}, {"Mouse", "main.cpl"},
      {"Sound and Audio Devices", "mmsys.cpl"}, {"Network Connections", "ncpa.cpl"},
      {"Power Options", "powercfg.cpl"}, {"System", "sysdm.cpl"},
      {"Date and Time", "timedate.cpl"}, {"Security Center", "wscui.cpl"},
      {"Auto Update", "wuaucpl.cpl"}};
  for (std::size_t i = 0; i < std::size(seeded); ++i) {
    const TFileData& row = rows[8 + i];
    EXPECT_EQ(row.FileId, static_cast<std::int32_t>(9 + i));
    EXPECT_EQ(row.FileName, seeded[i].first);
    EXPECT_EQ(row.FullName, seeded[i].first);
    EXPECT_EQ(row.FilePath, "rundll32.exe");
    EXPECT_EQ(row.FileParam, std::string("shell32.dll,Control_RunDLL ") + seeded[i].second);
    EXPECT_EQ(row.FileType, ftInner);
    EXPECT_EQ(row.VisitTime, clock.now);
    EXPECT_EQ(row.Hot, 0);
  }
  for (const TFileData& row : rows) EXPECT_EQ(row.HotKey, "");
}

class SyncDbTest : public StoreTest {};

TEST_F(SyncDbTest, PutsBackADeletedSeededRowAndLeavesAnExistingOneAlone) {
  auto mouse = store->GetOne("Mouse", ftInner);
  ASSERT_TRUE(mouse);
  store->Delete(mouse->FileId);
  auto display = store->GetOne("Display", ftInner);
  display->Hot = 5;
  display->FileParam = "changed";
  store->Update(*display);
  const std::int32_t next = AddNamed("keyword", ftGoogle);

  Reopen();
  const auto back = store->GetOne("Mouse", ftInner);
  ASSERT_TRUE(back);
  EXPECT_GT(back->FileId, next);
  EXPECT_EQ(back->Hot, 0);
  EXPECT_EQ(*store->GetOne("Display", ftInner), *display);
  EXPECT_EQ(Rows().size(), 20u);

  store->SyncDb();
  EXPECT_EQ(Rows().size(), 20u) << "a second run adds nothing";
}

TEST_F(SyncDbTest, AddsAndFillsTheColumnsAnOlderTableLacks) {
  store.reset();
  std::filesystem::remove(file);
  {
    sql::Connection raw(file, sql::OpenMode::kCreate);
    raw.Execute(
        "CREATE TABLE File(FileId INTEGER PRIMARY KEY AUTOINCREMENT, FileName TEXT NOT NULL, FilePath TEXT NOT NULL,"
        " FileExt TEXT, FileParam TEXT, FileType INTEGER NOT NULL DEFAULT 0, VisitTime TEXT NOT NULL,"
        " VisitCount INTEGER NOT NULL DEFAULT 0, Hot REAL NOT NULL DEFAULT 0);"
        "INSERT INTO File(FileName, FilePath, FileType, VisitTime, Hot) VALUES"
        " ('记事本.exe', 'c:\\记事本.exe', 1, '2010-01-01 00:00:00', 1.5),"
        " ('', 'c:\\nameless', 1, '2010-01-01 00:00:00', 0),"
        " ('Notepad', 'c:\\np.exe', 1, '2010-01-01 00:00:00', 0);");
  }
  RecordingListener listener;
  store = Open();
  store->AddListener(listener);
  store->SyncDb();
  EXPECT_THAT(Columns(file), ::testing::IsSupersetOf({"FullName", "HotKey"}));
  const auto rows = RowsOfType(ftAuto);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].FullName, "记事本.exe jishiben jsb");
  EXPECT_EQ(rows[0].Hot, 1.5);
  EXPECT_EQ(rows[1].FullName, "");
  EXPECT_EQ(rows[2].FullName, "Notepad");
  for (const auto& row : Rows()) EXPECT_EQ(row.HotKey, "");
  EXPECT_EQ(RowsOfType(ftInner).size(), 11u);
  // Two filled rows and eleven seeded ones were reported.
  EXPECT_EQ(listener.events.size(), 13u);
}

TEST_F(BootstrapTest, AnExistingFileIsNeverOverwritten) {
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"text_file",
       [&] { std::ofstream(file, std::ios::binary) << "not a database, but someone's notes\n"; },
       "file is not a database"},
      {"other_database",
       [&] {
         sql::Connection raw(file, sql::OpenMode::kCreate);
         raw.Execute("CREATE TABLE Notes(x); INSERT INTO Notes VALUES('keep me');");
       },
       "no table File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    c.make();
    const std::string before = ReadFile(file);
    try {
      TFileStore store(file, clock, shortcuts, FakeSpell);
      ADD_FAILURE() << "opened";
    } catch (const sql::StoreError& e) {
      EXPECT_THAT(e.what(), HasSubstr(file.string()));
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
    EXPECT_TRUE(ReadFile(file) == before) << "the file was changed";
  }
}

TEST_F(BootstrapTest, AnEmptyFileBecomesANewDatabase) {
  std::ofstream(file, std::ios::binary).close();
  TFileStore store(file, clock, shortcuts, FakeSpell);
  store.SyncDb();
  int rows = 0;
  store.ForEach([&](const TFileData&) { ++rows; });
  EXPECT_EQ(rows, 19);
}

TEST_F(BootstrapTest, AFolderThatCannotHoldTheFileIsReported) {
  const auto missing = folder.path() / "no such folder" / "Tindrel.db";
  try {
    TFileStore store(missing, clock, shortcuts, FakeSpell);
    ADD_FAILURE() << "opened";
  } catch (const sql::StoreError& e) {
    EXPECT_THAT(e.what(), HasSubstr(missing.string()));
  }
}

TEST_F(BootstrapTest, ASecondConnectionWritesWhileTheFirstIsOpen) {
  TFileStore resident(file, clock, shortcuts, FakeSpell);
  resident.SyncDb();
  EXPECT_FALSE(resident.ChangedElsewhere());
  {
    TFileStore adder(file, clock, shortcuts, FakeSpell);
    adder.SyncDb();
    EXPECT_TRUE(adder.Insert("D:\\added.txt", ftManual));
  }
  EXPECT_TRUE(resident.ChangedElsewhere());
  EXPECT_FALSE(resident.ChangedElsewhere());
  EXPECT_TRUE(resident.IsExist("D:\\added.txt"));
  sql::Connection raw(file, sql::OpenMode::kExisting);
  sql::Statement mode = raw.Prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.Step());
  EXPECT_EQ(mode.Text(0), "wal");
}

#ifndef _WIN32
// A process killed in the middle of a batch leaves the table as before it.
TEST_F(BootstrapTest, AKilledBatchLeavesNoRowBehind) {
  {
    TFileStore store(file, clock, shortcuts, FakeSpell);
    store.SyncDb();
    TTransaction batch(store);
    for (int i = 0; i < 1000; ++i) store.Insert("d:\\committed\\" + std::to_string(i), ftAuto);
    batch.Commit();
  }
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    TFileStore store(file, clock, shortcuts, FakeSpell);
    TTransaction batch(store);
    for (int i = 0; i < 20000; ++i) {
      TFileData entry = store.GetFileData("d:\\batch\\" + std::to_string(i) + ".txt");
      entry.FileType = ftAuto;
      store.Insert(entry);
    }
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  TFileStore store(file, clock, shortcuts, FakeSpell);
  int committed = 0, batch = 0;
  store.ForEach([&](const TFileData& row) {
    committed += row.FilePath.starts_with("d:\\committed\\");
    batch += row.FilePath.starts_with("d:\\batch\\");
  });
  EXPECT_EQ(committed, 1000);
  EXPECT_EQ(batch, 0);
}
#endif

class AdjustHotTest : public StoreTest {
 protected:
  // The entry "hot", a command with Hot 9.
  void InsertHot() {
    TFileData entry;
    entry.FileName = "hot";
    entry.FileType = ftCommand;
    entry.Hot = 9;
    store->Insert(entry);
  }
};

TEST_F(AdjustHotTest, DividesOncePerCalendarDayOfUse) {
  InsertHot();
  RecordingListener listener;
  store->AddListener(listener);
  FakeDecayMark mark;
  const double day = MakeVisitTime(2024, 3, 5);
  const struct {
    double now;
    bool divides;
    double hot;
  } starts[] = {
      {day + 0.6, true, 3},       // first start ever: mark 0
      {day + 0.9, false, 3},      // same day
      {day + 1.01, true, 1},      // next day
      {day + 5.5, true, 1.0 / 3}, // days without a start bring nothing more
  };
  for (const auto& start : starts) {
    EXPECT_EQ(store->AdjustHot(mark, start.now), start.divides) << start.now;
    EXPECT_EQ(mark.mark, DateOf(start.now)) << "the mark is the date at midnight";
    EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, start.hot);
  }
  EXPECT_EQ(mark.writes, 3);
  EXPECT_EQ(listener.events.size(), 3u);
  EXPECT_EQ(listener.events[0], RecordingListener::Event(RecordingListener::Divided{3}));
}

TEST_F(AdjustHotTest, ACrashBetweenTheDecayAndItsMarkDoesNotDecayTwice) {
  InsertHot();
  FakeDecayMark mark;
  const double now = MakeVisitTime(2024, 3, 5, 8, 0, 0);
  ASSERT_EQ(store->CheckHotDecay(mark, now), TFileStore::THotDecay::kDue);
  store->DivideHot(now);  // committed; then the process dies before the mark is written
  EXPECT_EQ(mark.writes, 0);

  EXPECT_EQ(store->CheckHotDecay(mark, now + 0.1), TFileStore::THotDecay::kUnrecorded);
  EXPECT_FALSE(store->AdjustHot(mark, now + 0.1)) << "the next start that day only writes the mark";
  EXPECT_EQ(mark.mark, DateOf(now));
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, 3);

  // Next day the note of the day before does not stand in the way.
  EXPECT_TRUE(store->AdjustHot(mark, now + 1));
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, 1);
  // A mark set back by hand (the settings file edited) decays again.
  mark.mark = DateOf(now);
  EXPECT_TRUE(store->AdjustHot(mark, now + 1.2));
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, 1.0 / 3);
}

TEST_F(AdjustHotTest, ADecayRolledBackLeavesNoNote) {
  InsertHot();
  FakeDecayMark mark;
  const double now = MakeVisitTime(2024, 3, 5, 8, 0, 0);
  {
    TTransaction transaction(*store);
    store->DivideHot(now);
  }  // not committed
  EXPECT_EQ(store->CheckHotDecay(mark, now), TFileStore::THotDecay::kDue);
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, 9);
}

TEST(CheckIsShortcutTest, CreatesTheValueOnlyWhenMissing) {
  FakeRegistry registry;
  CheckIsShortcut(registry);
  EXPECT_EQ(registry.values.at("HKLM|SOFTWARE\\Classes\\lnkfile|IsShortcut"), "");
  registry.values["HKLM|SOFTWARE\\Classes\\lnkfile|IsShortcut"] = "kept";
  CheckIsShortcut(registry);
  EXPECT_EQ(registry.values.at("HKLM|SOFTWARE\\Classes\\lnkfile|IsShortcut"), "kept");
  registry.writable = false;
  EXPECT_NO_THROW(CheckIsShortcut(registry));
}

}  // namespace
}  // namespace tindrel::index::testing
