// Creating, opening and upgrading the database; the daily decay; the
// shortcut registry repair.
#include "index/check_is_shortcut.h"
#include "index/open_index.h"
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
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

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

// Reads in binary mode, so no line ending is translated and two results can be compared byte for
// byte.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Provides the collaborators and a path but opens no store, because these tests prepare the file
// themselves or check the constructor. The path is derived from the folder, so the folder has to
// be declared first.
class BootstrapTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakeClock clock;
  FakeShortcutReader shortcuts;
  std::filesystem::path file = folder.path() / "Tindrel.db";
};

// Runs the constructor without SyncDb. The table then has eight rows and no HotKey column; the
// column and the control panel rows come with SyncDb.
TEST_F(BootstrapTest, ANewDatabaseHoldsTheEightBuiltInRowsWithoutHotKey) {
  TFileStore store(file, clock, shortcuts, FakeSpell);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_THAT(Columns(file), ::testing::ElementsAre("FileId", "FileName", "FullName", "FilePath", "FileExt",
                                                     "FileParam", "FileType", "VisitTime", "VisitCount", "Hot",
                                                     "NameKey", "PathKey"));
  sql::Connection raw(file, sql::OpenMode::kExisting);
  // FileExt is asked for as IS NULL because reading a Null as text gives an empty string, which
  // would hide the difference.
  sql::Statement rows = raw.Prepare(
      "SELECT FileId, FileName, FullName, FilePath, FileExt IS NULL, FileParam, FileType, VisitTime, VisitCount, Hot "
      "FROM File ORDER BY FileId");
  const char* const names[] = {"Shutdown", "Restart", "Logoff", "Lock", "ControlPanel", "Appwiz", "Suspend",
                               "Hibernate"};
  int count = 0;
  while (rows.Step()) {
    // Stops the test before a ninth row could index past the end of names.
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
  // 8 rows from the constructor and 11 from SyncDb.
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
  // The seeded rows follow the eight built-in ones, so entry i is at index 8 + i and has id 9 + i.
  // For i = 0 that is row 8 with id 9, Display, whose parameter ends in desk.cpl. Their visit time
  // is the clock's, unlike the fixed 2006 date of the built-in rows.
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

// SyncDb has to recognise a seeded row by what identifies it and not by its contents. Mouse is
// deleted and must return, while Display has a changed Hot and parameter that must survive.
TEST_F(SyncDbTest, PutsBackADeletedSeededRowAndLeavesAnExistingOneAlone) {
  auto mouse = store->GetOne("Mouse", ftInner);
  ASSERT_TRUE(mouse);
  store->Delete(mouse->FileId);
  auto display = store->GetOne("Display", ftInner);
  display->Hot = 5;
  display->FileParam = "changed";
  store->Update(*display);
  // Takes an id after the deletion, to be compared with the id that the restored row gets.
  const std::int32_t next = AddNamed("keyword", ftGoogle);

  Reopen();
  const auto back = store->GetOne("Mouse", ftInner);
  ASSERT_TRUE(back);
  // The restored row gets a fresh id above that of the keyword row; its old id 12 is not used
  // again.
  EXPECT_GT(back->FileId, next);
  EXPECT_EQ(back->Hot, 0);
  EXPECT_EQ(*store->GetOne("Display", ftInner), *display);
  // 19 rows less Mouse, plus the keyword, plus Mouse put back make 20.
  EXPECT_EQ(Rows().size(), 20u);

  store->SyncDb();
  EXPECT_EQ(Rows().size(), 20u) << "a second run adds nothing";
}

// Starts from a table without FullName and HotKey and without any inner rows. SyncDb has to add
// both columns, compute FullName for the old rows and seed the control panel entries, leaving the
// other values as they were.
TEST_F(SyncDbTest, AddsAndFillsTheColumnsAnOlderTableLacks) {
  // Closes the fixture's connection before its file is removed and replaced.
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
  // Attached between opening and SyncDb, since the events counted below are raised by SyncDb.
  store->AddListener(listener);
  store->SyncDb();
  EXPECT_THAT(Columns(file), ::testing::IsSupersetOf({"FullName", "HotKey"}));
  const auto rows = RowsOfType(ftAuto);
  ASSERT_EQ(rows.size(), 3u);
  // FullName is the name, then the full spelling, then the initials, parted by spaces. Notepad
  // below has no character to spell, so its FullName is the bare name.
  EXPECT_EQ(rows[0].FullName, "记事本.exe jishiben jsb");
  EXPECT_EQ(rows[0].Hot, 1.5);
  EXPECT_EQ(rows[1].FullName, "");
  EXPECT_EQ(rows[2].FullName, "Notepad");
  for (const auto& row : Rows()) EXPECT_EQ(row.HotKey, "");
  // Eleven and not nineteen: the eight built-in rows belong to the making of a new table, and this
  // table already existed.
  EXPECT_EQ(RowsOfType(ftInner).size(), 11u);
  // Two filled rows and eleven seeded ones were reported.
  EXPECT_EQ(listener.events.size(), 13u);
}

// Tries five kinds of foreign file. For each one opening has to throw NotAnIndexError naming the
// file and the reason, and must leave the bytes as they were with no journal beside them.
TEST_F(BootstrapTest, AFileThatIsNoIndexIsRefusedUntouched) {
  const auto write_bytes = [&](std::string bytes) { std::ofstream(file, std::ios::binary) << bytes; };
  // The connection closes when the lambda returns, so the file is complete before its bytes are
  // read for comparison.
  const auto sql_file = [&](const char* statements) {
    sql::Connection raw(file, sql::OpenMode::kCreate);
    raw.Execute(statements);
  };
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"text_file", [&] { write_bytes("not a database, but someone's notes\n"); }, "file is not a database"},
      {"random_bytes",
       [&] {
         std::string bytes(8192, '\0');
         // Computed by a fixed formula and not drawn at random, so every run tests the same bytes.
         // The first byte is 0, so the file cannot start with SQLite's header text.
         for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
         write_bytes(bytes);
       },
       "file is not a database"},
      {"malformed_image",
       [&] {
         // The large blob makes the file span several pages. SQLite's header takes the first 100
         // bytes; with those intact the file still passes for a database and fails later, as
         // malformed, when the schema is read.
         sql_file("CREATE TABLE File(x); INSERT INTO File VALUES(randomblob(20000));");
         std::string bytes = ReadFile(file);
         // Keep the header, spoil the schema page.
         for (std::size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         write_bytes(bytes);
       },
       "malformed"},
      {"other_database", [&] { sql_file("CREATE TABLE Notes(x); INSERT INTO Notes VALUES('keep me');"); },
       "no table File"},
      {"file_table_lacking_columns",
       [&] {
         // FullName and HotKey are also absent from this table but not from the expected reason,
         // because SyncDb can add those two to an older index. The columns that are listed cannot
         // be supplied.
         sql_file("CREATE TABLE File(FileId INTEGER PRIMARY KEY, FileName TEXT, FilePath TEXT);"
                  "INSERT INTO File(FileName, FilePath) VALUES('mine', 'c:\\mine');");
       },
       "lacks the columns FileExt, FileParam, FileType, VisitTime, VisitCount, Hot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file of the previous case and any journal files beside it, which would otherwise
    // be taken as belonging to the next file.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    c.make();
    const std::string before = ReadFile(file);
    // Either the constructor or SyncDb may refuse the file. ADD_FAILURE records the failure
    // without throwing, so the remaining cases still run.
    try {
      TFileStore store(file, clock, shortcuts, FakeSpell);
      store.SyncDb();
      ADD_FAILURE() << "opened";
    } catch (const sql::NotAnIndexError& e) {
      EXPECT_THAT(e.what(), HasSubstr(file.string()));
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not kilobytes of
    // binary content.
    EXPECT_TRUE(ReadFile(file) == before) << "the file was changed";
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal")) << "a journal was started";
  }
}

// The resident program always comes up: a file that is no index is kept
// aside, whole, and a new index starts in its place.
TEST_F(BootstrapTest, TheResidentProgramPutsAFileThatIsNoIndexAside) {
  // Held as an optional because OpenIndex creates the store in it. The return value tells whether
  // a file had to be moved aside.
  std::optional<TFileStore> store;
  for (const char* bytes : {"first notes", "second notes"}) {
    SCOPED_TRACE(bytes);
    // Closes the index made in the previous round before the file under it is overwritten.
    store.reset();
    std::ofstream(file, std::ios::binary) << bytes;
    const std::optional<TKeptAside> kept = OpenIndex(store, file, clock, shortcuts, FakeSpell);
    ASSERT_TRUE(kept);
    EXPECT_THAT(kept->reason, HasSubstr("not a database"));
    EXPECT_EQ(ReadFile(kept->kept_as), bytes);
    ASSERT_TRUE(store);
    // 19 rows mean that OpenIndex has run SyncDb too, not just the constructor's 8 rows.
    EXPECT_EQ(store->Count(), 19);
  }
  EXPECT_EQ(ReadFile(folder.path() / "Tindrel.broken.db"), "first notes");
  // The second file gets a number because Tindrel.broken.db is taken; the first one kept must not
  // be overwritten.
  EXPECT_EQ(ReadFile(folder.path() / "Tindrel.broken.2.db"), "second notes");

  // The new index is an index: the next start opens it as it is.
  store->UpdateOne("kept", ftGoogle);
  store.reset();
  // No result means nothing was put aside, and the entry added before the restart is still found.
  EXPECT_FALSE(OpenIndex(store, file, clock, shortcuts, FakeSpell));
  EXPECT_TRUE(store->GetOne("kept", ftGoogle));
}

// The file needs nothing of this program: a plain connection, without the
// program's collation or functions, reads, compares, sorts, checks and
// vacuums it.
TEST_F(BootstrapTest, AnyToolCanCheckSortAndVacuumTheFile) {
  {
    // The store lives in its own block, so it has closed the file before the plain connection
    // opens it.
    TFileStore store(file, clock, shortcuts, FakeSpell);
    store.SyncDb();
    store.Insert("D:\\Ärger\\Plan.TXT", ftAuto);
    store.UpdateOne("Große Suche", ftGoogle);
    TFileData entry = *store.GetOne("Mouse", ftInner);
    entry.HotKey = "Ctrl+M";
    store.Update(entry);
    store.SetMeta("Example", "1");
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // Returns the first column of the first row as text. A Null or a missing row gives an empty
  // string. If preparing fails, the handle stays null; SQLite's step then returns an error and
  // finalize does nothing, so the helper still returns.
  const auto one = [raw](const char* statement) {
    sqlite3_stmt* prepared = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, statement, -1, &prepared, nullptr), SQLITE_OK)
        << statement << ": " << sqlite3_errmsg(raw);
    std::string first;
    if (sqlite3_step(prepared) == SQLITE_ROW && sqlite3_column_text(prepared, 0)) {
      first = reinterpret_cast<const char*>(sqlite3_column_text(prepared, 0));
    }
    sqlite3_finalize(prepared);
    return first;
  };
  EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(one("SELECT FileName FROM File WHERE FileName = 'Mouse'"), "Mouse");
  EXPECT_EQ(one("SELECT FileName FROM File ORDER BY FileName COLLATE NOCASE"), "Appwiz");
  // PathKey holds the path folded to lower case, beyond ASCII as well: D:\Ärger becomes d:\ärger.
  // Because the folding is stored as data, a plain equality test finds the row without any
  // function of the program.
  EXPECT_EQ(one("SELECT FileName FROM File WHERE PathKey = 'd:\\ärger\\plan.txt'"), "Plan.TXT");
  // The entry was given as Ctrl+M, yet lower case finds it, using nothing but what plain SQLite
  // knows.
  EXPECT_EQ(one("SELECT FileName FROM File WHERE HotKey = 'ctrl+m'"), "Mouse");
  EXPECT_EQ(one("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%UNICODE_NOCASE%'"), "0");
  const std::string backup = (folder.path() / "backup.db").string();
  // VACUUM INTO needs a target that does not exist yet, which the fresh folder provides. Both
  // forms of VACUUM rebuild the indexes, so a collation unknown to this connection would make them
  // fail.
  EXPECT_EQ(sqlite3_exec(raw, ("VACUUM INTO '" + backup + "'").c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(raw);
  EXPECT_EQ(sqlite3_exec(raw, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// The table as the previous version of the program made it: every text
// column declared with its own collation.
constexpr const char* kEarlierLayout =
    "CREATE TABLE File(FileId INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT, "
    "FileName TEXT NOT NULL COLLATE UNICODE_NOCASE, FullName TEXT NOT NULL COLLATE UNICODE_NOCASE, "
    "FilePath TEXT NOT NULL COLLATE UNICODE_NOCASE, FileExt TEXT COLLATE UNICODE_NOCASE, "
    "FileParam TEXT COLLATE UNICODE_NOCASE, FileType INTEGER NOT NULL DEFAULT 0, VisitTime TEXT NOT NULL, "
    "VisitCount INTEGER NOT NULL DEFAULT 0, Hot REAL NOT NULL DEFAULT 0, "
    "HotKey TEXT NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE);"
    "CREATE INDEX CmdName ON File(FileName); CREATE INDEX FilePath ON File(FilePath);"
    "CREATE INDEX FileExt ON File(FileExt); CREATE INDEX FileParam ON File(FileParam);"
    "CREATE INDEX CmdType ON File(FileType); CREATE INDEX VisitTime ON File(VisitTime);"
    "CREATE INDEX VisitCount ON File(VisitCount); CREATE INDEX Hot ON File(Hot);"
    "CREATE INDEX HotKey ON File(HotKey) WHERE HotKey <> '';"
    "PRAGMA journal_mode = WAL;";

// Writes a file in the earlier layout, reads its rows, lets the store convert it and compares. The
// rows cover a Null extension, a Chinese name with a hot key, accented capitals and a web address
// with an empty path. Ids have gaps, so a conversion that numbered the rows anew would show.
TEST_F(BootstrapTest, AnEarlierFileIsRebuiltKeepingEveryRow) {
  {
    sql::Connection raw(file, sql::OpenMode::kCreate);
    raw.Execute(kEarlierLayout);
    // The last statement raises the AUTOINCREMENT counter to 90, well above the highest row id of
    // 41, as if later rows had been deleted. The conversion has to carry the counter over as well
    // as the rows.
    raw.Execute(
        "INSERT INTO File(FileId, FileName, FullName, FilePath, FileExt, FileParam, FileType, VisitTime, VisitCount,"
        " Hot, HotKey) VALUES"
        " (1, 'Shutdown', 'Shutdown', 'shutdown.exe', NULL, '-s -f -t 0', 0, '2006-10-17 00:00:00', 0, 0, ''),"
        " (7, '记事本.lnk - notepad.exe', '记事本.lnk - notepad.exe jishiben jsb', 'C:\\Start\\记事本.lnk', '.lnk',"
        "  '', 1, '2024-03-01 10:00:00', 12, 2.5, 'Ctrl+F9'),"
        " (40, 'ÉTÉ.TXT', 'ÉTÉ.TXT', 'D:\\Été\\ÉTÉ.TXT', '.TXT', '', 2, '2024-03-02 11:00:00', 3, 0.125, ''),"
        " (41, 'https://example.org', 'https://example.org', '', '', 'firefox', 4, '2024-03-03 12:00:00', 1, 1,"
        "  'Alt+W');"
        "UPDATE sqlite_sequence SET seq = 90 WHERE name = 'File';");
  }
  std::vector<TFileData> before;
  {
    // Read as the earlier program did, with its collation registered.
    sql::Connection raw(file, sql::OpenMode::kExisting);
    // Ordered by id so that the list can be compared with the converted rows element by element.
    sql::Statement rows = raw.Prepare("SELECT FileId, FileName, FullName, FilePath, FileExt, FileParam, FileType,"
                                      " VisitTime, VisitCount, Hot, HotKey FROM File ORDER BY FileId");
    while (rows.Step()) {
      TFileData row;
      row.FileId = static_cast<std::int32_t>(rows.Int(0));
      row.FileName = rows.Text(1);
      row.FullName = rows.Text(2);
      row.FilePath = rows.Text(3);
      // The first row's extension is Null and comes out as an empty string, the same way the store
      // reads it, so the two lists agree.
      row.FileExt = rows.Text(4);
      row.FileParam = rows.Text(5);
      row.FileType = static_cast<TFileType>(rows.Int(6));
      row.VisitTime = VisitTimeFromText(rows.Text(7));
      row.VisitCount = static_cast<std::int32_t>(rows.Int(8));
      row.Hot = rows.Real(9);
      row.HotKey = rows.Text(10);
      before.push_back(row);
    }
  }

  TFileStore store(file, clock, shortcuts, FakeSpell);
  store.SyncDb();
  std::vector<TFileData> after;
  store.ForEach([&](const TFileData& row) {
    // Leaves out the rows SyncDb seeds, whose ids start at 91.
    if (row.FileId <= 41) after.push_back(row);
  });
  EXPECT_EQ(after, before);
  EXPECT_THAT(Columns(file), ::testing::IsSupersetOf({"NameKey", "PathKey", "HotKey"}));
  // Lookups by the folded keys find the rows of the earlier file.
  EXPECT_EQ(store.GetOne("d:\\été\\été.txt", ftManual)->FileId, 40);
  EXPECT_TRUE(store.IsExist("c:\\start\\记事本.LNK"));
  EXPECT_EQ(store.GetOne("HTTPS://EXAMPLE.ORG", ftUrl)->FileParam, "firefox");
  EXPECT_EQ(store.GetByHotKey("Ctrl+F9")->FileId, 7);
  // The seeded rows came after the highest id the earlier file ever gave.
  EXPECT_EQ(store.GetOne("Display", ftInner)->FileId, 91);

  sqlite3* plain = nullptr;
  // Opened with the bare SQLite interface, where the program's collation is unknown. The integrity
  // check walks the indexes too, so it would fail if one still used that collation.
  ASSERT_EQ(sqlite3_open_v2(file.string().c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(plain, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(plain);

  // A second start finds the current layout and leaves it alone.
  TFileStore again(file, clock, shortcuts, FakeSpell);
  again.SyncDb();
  EXPECT_EQ(again.Count(), store.Count());
}

// SQLite takes a file of zero bytes for an empty database, so this is not refused like a text file
// but gets the full 8 + 11 rows.
TEST_F(BootstrapTest, AnEmptyFileBecomesANewDatabase) {
  std::ofstream(file, std::ios::binary).close();
  TFileStore store(file, clock, shortcuts, FakeSpell);
  store.SyncDb();
  int rows = 0;
  store.ForEach([&](const TFileData&) { ++rows; });
  EXPECT_EQ(rows, 19);
}

// SQLite creates a missing file but not a missing folder. The error has to carry the whole path,
// so that the user can see which folder is meant.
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
  // SyncDb's own writes do not count as a change from elsewhere.
  EXPECT_FALSE(resident.ChangedElsewhere());
  {
    // The block closes the second connection before the first one is asked about changes.
    TFileStore adder(file, clock, shortcuts, FakeSpell);
    adder.SyncDb();
    EXPECT_TRUE(adder.Insert("D:\\added.txt", ftManual));
  }
  EXPECT_TRUE(resident.ChangedElsewhere());
  // Asking uses up the answer: one change by another connection is reported once, so a caller must
  // act on the first true.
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
    // These 20000 rows are written inside a transaction that is still open when the process ends.
    for (int i = 0; i < 20000; ++i) {
      TFileData entry = store.GetFileData("d:\\batch\\" + std::to_string(i) + ".txt");
      entry.FileType = ftAuto;
      store.Insert(entry);
    }
    // SIGKILL cannot be caught, so no destructor runs and nothing rolls the batch back. The
    // cleaning up is left to whichever connection opens the file next. It also keeps the child
    // from going on into the assertions below.
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Makes sure that the child was ended by the signal; a child that exited earlier, say on an
  // error, would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));

  TFileStore store(file, clock, shortcuts, FakeSpell);
  int committed = 0, batch = 0;
  store.ForEach([&](const TFileData& row) {
    // Each comparison adds 0 or 1. The committed rows guard against passing merely because the
    // table is empty.
    committed += row.FilePath.starts_with("d:\\committed\\");
    batch += row.FilePath.starts_with("d:\\batch\\");
  });
  EXPECT_EQ(committed, 1000);
  EXPECT_EQ(batch, 0);
}
#endif

// Tests the daily division of Hot by 3 with an entry starting at 9, which gives the easily
// followed values 3, 1 and 1/3.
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

// Follows one entry through four starts. The first divides 9 to 3, a second start that day does
// nothing, the next day gives 1, and a start four days later gives 1/3, divided once and not four
// times.
TEST_F(AdjustHotTest, DividesOncePerCalendarDayOfUse) {
  InsertHot();
  RecordingListener listener;
  store->AddListener(listener);
  FakeDecayMark mark;
  // A date is a number of days, with the time of day as the fraction, so day + 0.6 is the same
  // date and day + 1.01 the next one.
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
  // The second start of the first day neither divides nor rewrites the mark, so four starts make
  // three writes and three events.
  EXPECT_EQ(mark.writes, 3);
  EXPECT_EQ(listener.events.size(), 3u);
  EXPECT_EQ(listener.events[0], RecordingListener::Event(RecordingListener::Divided{3}));
}

// The division is in the database and the mark is kept elsewhere, so the two cannot be committed
// together. The store therefore leaves a note of the division's date in the database, and a check
// that finds the note without the mark answers kUnrecorded instead of kDue.
TEST_F(AdjustHotTest, ACrashBetweenTheDecayAndItsMarkDoesNotDecayTwice) {
  InsertHot();
  FakeDecayMark mark;
  const double now = MakeVisitTime(2024, 3, 5, 8, 0, 0);
  ASSERT_EQ(store->CheckHotDecay(mark, now), TFileStore::THotDecay::kDue);
  store->DivideHot(now);  // committed; then the process dies before the mark is written
  EXPECT_EQ(mark.writes, 0);

  EXPECT_EQ(store->CheckHotDecay(mark, now + 0.1), TFileStore::THotDecay::kUnrecorded);
  // Returns false because nothing was divided, although the mark was written.
  EXPECT_FALSE(store->AdjustHot(mark, now + 0.1)) << "the next start that day only writes the mark";
  EXPECT_EQ(mark.mark, DateOf(now));
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, 3);

  // Next day the note of the day before does not stand in the way.
  EXPECT_TRUE(store->AdjustHot(mark, now + 1));
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, 1);
  // A mark set back by hand (the settings file edited) decays again.
  mark.mark = DateOf(now);
  // The decay of this same day is complete and its mark had been written, so its note no longer
  // holds back another one. The older mark decides, and Hot goes from 1 to 1/3.
  EXPECT_TRUE(store->AdjustHot(mark, now + 1.2));
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftCommand)->Hot, 1.0 / 3);
}

// The note is written in the same transaction as the division. If it outlived the rollback, the
// check would answer kUnrecorded and that day's decay would be lost.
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

// The mark is pulled back to today without dividing. If it stayed 400 days ahead, there would be
// no decay until the clock caught up; this way the next day already divides, from 1 to 1/3.
TEST_F(AdjustHotTest, AMarkInTheFutureCountsAsToday) {
  store->UpdateOne("hot", ftGoogle);  // Hot 1
  FakeDecayMark mark;
  const double day = MakeVisitTime(2024, 3, 5);
  mark.mark = day + 400;  // written while the clock was a year ahead
  EXPECT_FALSE(store->AdjustHot(mark, day + 0.5));
  EXPECT_EQ(mark.mark, day);
  EXPECT_TRUE(store->AdjustHot(mark, day + 1.5));
  EXPECT_DOUBLE_EQ(store->GetOne("hot", ftGoogle)->Hot, 1.0 / 3);
}

// ---- the decay in steps, beside other writers ----

class HotDecayStepsTest : public StoreTest {
 protected:
  // Rows named "row N" with the given Hot values, ids 20 on (after the seeds).
  std::vector<std::int32_t> AddRows(const std::vector<double>& hots) {
    std::vector<std::int32_t> ids;
    // One transaction for all rows, so they are committed together and not one by one.
    TTransaction transaction(*store);
    for (std::size_t i = 0; i < hots.size(); ++i) {
      TFileData entry;
      entry.FileName = "row " + std::to_string(i);
      entry.FileType = ftCommand;
      entry.Hot = hots[i];
      ids.push_back(store->Insert(entry));
    }
    transaction.Commit();
    return ids;
  }
  // Reads Hot by id through the given store, so the result reflects whether that store is reading
  // through a decay.
  std::map<std::int32_t, double> Hots(TFileStore& from) {
    std::map<std::int32_t, double> hots;
    from.ForEach([&](const TFileData& row) { hots[row.FileId] = row.Hot; });
    return hots;
  }
  // What the search keeps of each row, in the order read: from every column
  // read, and from the search's own read.
  using TSearched = std::vector<std::tuple<std::int32_t, std::string, std::string, double>>;
  TSearched Searched(TFileStore& from, bool own_read) {
    TSearched rows;
    const auto keep = [&](const TFileData& row) { rows.emplace_back(row.FileId, row.FileName, row.FullName, row.Hot); };
    if (own_read) {
      from.ForEachSearched(keep);
    } else {
      from.ForEach(keep);
    }
    return rows;
  }
  // Whether another connection could take the write lock at once.
  bool WriteLockFree() {
    sql::Connection raw(file, sql::OpenMode::kExisting);
    // Without waiting time a held lock makes BEGIN IMMEDIATE fail at once instead of being waited
    // out, which would hide it. If the lock is obtained, the rollback gives it back immediately.
    sqlite3_busy_timeout(raw.get(), 0);
    if (sqlite3_exec(raw.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_exec(raw.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
  }
  const double now = MakeVisitTime(2024, 3, 5, 8, 0, 0);
};

// Compares, before every step, what a reading connection sees with a decay applied in one go: the
// values, the rows the search reads and the order of search results. The stored table changes
// between the comparisons, but what the reader sees must not.
TEST_F(HotDecayStepsTest, EveryRowIsDividedOnceAndReadsSeeTheWholeDecayAtEveryStep) {
  // Neighbours that divide to one value, so the names decide after the decay.
  const double high = 1.7500000000000002;
  // 1.7500000000000002 is the next double after 1.75. Before the decay it ranks higher, afterwards
  // both are equal, so an order taken from the undivided values would differ from the right one.
  ASSERT_EQ(high / 3, 1.75 / 3);
  std::vector<double> hots = {high, 1.75, 0, 9, 1.0 / 3, 27, 6, 0, 2.5, 7};
  for (int i = 0; i < 30; ++i) hots.push_back(i % 4 == 0 ? 0 : 0.5 + i);
  const std::vector<std::int32_t> ids = AddRows(hots);
  // Steps have to count rows and not id numbers, or a gap would upset the number of steps.
  store->Delete(ids[4]);  // ids with gaps
  std::map<std::int32_t, double> expected;
  for (const auto& [id, hot] : Hots(*store)) expected[id] = hot / 3;

  auto reader = Open();  // the window's connection reads through the decay
  auto decay = store->BeginHotDecay(now);
  // From here on the reader shows rows not yet divided as if they were, until it is given null.
  reader->ReadThrough(decay.get());
  // The whole decay as reads see it: the statement over a copy divided at once.
  std::vector<std::int32_t> empty_line;
  std::vector<std::int32_t> word;
  {
    auto copy = Open();
    // Divides everything within a transaction to record the expected order, then lets the end of
    // the block undo it. The block has to end before the loop, because the transaction holds the
    // write lock that the loop expects to be free.
    TTransaction transaction(*copy);
    copy->DivideHot(now);
    for (const TFileData& row : copy->SearchFile({})) empty_line.push_back(row.FileId);
    for (const TFileData& row : copy->SearchFile({"ROW 1"})) word.push_back(row.FileId);
  }  // rolled back
  int steps = 0;
  // The checks come before the step, so the first round tests the state in which no row has been
  // divided in the table.
  for (bool finished = false; !finished; ++steps) {
    EXPECT_TRUE(WriteLockFree()) << "no step holds the write lock beyond its own transaction";
    EXPECT_EQ(Hots(*reader), expected) << "step " << steps;
    EXPECT_EQ(Searched(*reader, true), Searched(*reader, false)) << "step " << steps;
    std::vector<std::int32_t> listed;
    for (const TFileData& row : reader->SearchFile({})) listed.push_back(row.FileId);
    EXPECT_EQ(listed, empty_line) << "step " << steps;
    listed.clear();
    for (const TFileData& row : reader->SearchFile({"ROW 1"})) listed.push_back(row.FileId);
    EXPECT_EQ(listed, word) << "step " << steps;
    finished = store->DivideHotStep(*decay, 7);
  }
  // Rounds up: 19 seeded rows and 40 added ones less the deleted one make 58, so (58 + 6) / 7 = 9
  // steps, the last with two rows.
  EXPECT_EQ(steps, (static_cast<int>(expected.size()) + 6) / 7) << "7 rows a step";
  // Ends the overlay before the table itself is compared, now that the stored values are the
  // divided ones.
  reader->ReadThrough(nullptr);
  EXPECT_EQ(Hots(*store), expected);
  FakeDecayMark mark;
  EXPECT_EQ(store->CheckHotDecay(mark, now), TFileStore::THotDecay::kUnrecorded) << "noted as DivideHot notes it";
  // Finishing the steps does not write the mark. The caller does it separately, and only then does
  // the check answer kNotDue for the rest of the day.
  store->RecordHotDecay(mark, now);
  EXPECT_EQ(store->CheckHotDecay(mark, now + 0.5), TFileStore::THotDecay::kNotDue);
}

// Mixes launches and insertions into a decay that is under way. A row changed or added in the
// meantime must keep exactly what was written, whether or not the steps had reached it.
TEST_F(HotDecayStepsTest, WritesBetweenStepsAreNeitherLostNorDividedAgain) {
  const std::vector<std::int32_t> ids = AddRows({9, 9, 9, 9, 9, 9});
  auto window = Open();
  auto other = Open();  // another process: the add mode
  auto decay = store->BeginHotDecay(now);
  window->ReadThrough(decay.get());
  // The built-in rows and the first two of ours.
  ASSERT_FALSE(store->DivideHotStep(*decay, static_cast<std::int32_t>(Rows().size()) - 4));
  // Reads, adds one and writes back, as a launch does. The value comes through the window's view
  // of the decay, so it is already divided even where the table still holds 9.
  const auto launch = [&](std::int32_t id) {
    TFileData entry = *window->GetById(id);
    entry.Hot += 1;
    window->Update(entry);
  };
  const std::int32_t first = ids.front();
  launch(first);               // divided already: 3 + 1
  launch(ids[4]);              // not yet: read as 3, written as 4, and left alone by the steps
  // Gives 3 + 1 + 1 = 5. Reading the stored 9 would have led to 11, and a later step dividing the
  // row again would leave 5/3.
  launch(ids[4]);              // twice
  TFileData added;
  added.FileName = "added";
  added.FileType = ftCommand;
  added.Hot = 1;
  const std::int32_t mine = window->Insert(added);       // begun after the decay: not divided
  // This connection was not told of the decay, and its new row must be left alone by the steps all
  // the same.
  const std::int32_t theirs = other->Insert(added);
  while (!store->DivideHotStep(*decay, 3)) {
  }
  window->ReadThrough(nullptr);
  const std::map<std::int32_t, double> hots = Hots(*store);
  EXPECT_DOUBLE_EQ(hots.at(first), 4);
  EXPECT_DOUBLE_EQ(hots.at(ids[4]), 5);
  // The untouched row shows that the remaining steps did run: 9 became 3.
  EXPECT_DOUBLE_EQ(hots.at(ids[5]), 3);
  EXPECT_DOUBLE_EQ(hots.at(mine), 1);
  EXPECT_DOUBLE_EQ(hots.at(theirs), 1);
}

// Interrupts a decay twice, once in the middle of a step and once overnight. Progress is kept in
// the database, so a new store goes on from the last committed step and divides no row twice.
TEST_F(HotDecayStepsTest, AStartAfterACrashGoesOnFromTheLastStep) {
  const std::vector<std::int32_t> ids = AddRows({9, 9, 9, 9, 9, 9, 9, 9});
  FakeDecayMark mark;
  {
    auto decay = store->BeginHotDecay(now);
    ASSERT_FALSE(store->DivideHotStep(*decay, 12));
    // The enclosing transaction is not committed, so leaving the block undoes the second step; the
    // 12 rows of the first step stay divided.
    TTransaction transaction(*store);
    ASSERT_FALSE(store->DivideHotStep(*decay, 3));
  }  // the process dies in the middle of a step: that step rolls back
  Reopen();
  // A decay that was begun but not finished still counts as due; kUnrecorded is the answer once
  // all steps are done.
  ASSERT_EQ(store->CheckHotDecay(mark, now + 0.1), TFileStore::THotDecay::kDue);
  auto decay = store->BeginHotDecay(now + 0.1);
  while (!store->DivideHotStep(*decay, 3)) {
  }
  for (const std::int32_t id : ids) EXPECT_DOUBLE_EQ(store->GetById(id)->Hot, 3) << id;
  store->RecordHotDecay(mark, now);

  // Left unfinished on one day, a decay is finished before the next day's begins.
  {
    auto unfinished = store->BeginHotDecay(now + 1);
    // 15 of the 27 rows are done when this decay is abandoned, and its mark is not written.
    ASSERT_FALSE(store->DivideHotStep(*unfinished, 15));
  }
  Reopen();
  ASSERT_EQ(store->CheckHotDecay(mark, now + 2), TFileStore::THotDecay::kDue);
  auto next = store->BeginHotDecay(now + 2);
  // When the loop ends, both days have been applied: the unfinished decay takes 3 to 1 and the new
  // one takes 1 to 1/3. Dropping the unfinished one would leave 1.
  while (!store->DivideHotStep(*next, 3)) {
  }
  for (const std::int32_t id : ids) EXPECT_DOUBLE_EQ(store->GetById(id)->Hot, 1.0 / 3) << id;
}

// Covers a missing value, one that exists with other contents and must be kept, and a registry
// that refuses the write, which must not be raised as an error.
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
