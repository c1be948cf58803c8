// The store's reads and writes: entries, queries, path maintenance, and what
// the listeners hear.
#include "index/file_sql.h"
#include "index/visit_time.h"
#include "text/case_fold.h"

#include "log_state.h"
#include "store_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <span>
#include <utility>

namespace tindrel::index::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Drives the file store against a real SQLite database: tests write rows, read them back by name,
// path, hot key or id, and compare whole entries. The store, its database file and the settable
// clock come from the StoreTest fixture, which this class only renames and ReplaceKindTest
// extends. Raw connections to the same file plant triggers, stale values or look at the schema,
// beside what the store itself can do. Listeners are checked by letting them build a copy of the
// table from reports alone, which must equal the table read afresh.
class FileStoreTest : public StoreTest {};

TEST_F(FileStoreTest, StoresAndFindsAwkwardTextExactly) {
  const std::string names[] = {"O'Brien.txt", "100% done_1.txt", "a\"b", "x\\y", "'; DROP TABLE File; --",
                               "记事本.txt", "tab\there", "ÉTÉ Ωmega"};
  // Each name goes in twice: as a keyword row without a path, looked up by name, and as an
  // automatic row, looked up by path. Quotes, backslashes and letters outside ASCII thus pass
  // through both ways of searching.
  for (const std::string& name : names) {
    const std::string path = "D:\\Docs\\" + name;
    AddNamed(name, ftGoogle);
    TFileData entry;
    entry.FileName = name;
    entry.FilePath = path;
    entry.FileType = ftAuto;
    store->Insert(entry);
    const auto by_name = store->GetOne(name, ftGoogle);
    ASSERT_TRUE(by_name) << name;
    EXPECT_EQ(by_name->FileName, name);
    EXPECT_TRUE(store->IsExist(path)) << name;
    const auto by_path = store->GetOne(path, ftAuto);
    ASSERT_TRUE(by_path) << name;
    EXPECT_EQ(by_path->FilePath, path);
  }
  EXPECT_FALSE(store->IsExist("D:\\Docs\\O_Brien.txt"));  // "_" is no wildcard
  // As a LIKE pattern, % would match any path of the folder; compared as plain text it matches
  // none, since no such file was stored.
  EXPECT_FALSE(store->IsExist("D:\\Docs\\%"));
}

TEST_F(FileStoreTest, RowReadsBackEveryFieldAsWritten) {
  TFileData entry;
  entry.FileName = "记事本.exe";
  entry.FilePath = "C:\\记事本.exe";
  entry.FileExt = ".exe";
  entry.FileParam = "-x";
  entry.FileType = ftManual;
  entry.VisitTime = MakeVisitTime(2008, 3, 3, 14, 5, 9);
  entry.VisitCount = 7;
  // Written as text with six decimals this weight would read back as zero, so the row comparison
  // below also checks that small values survive.
  entry.Hot = 2.5e-10;  // decayed to a tiny weight
  entry.HotKey = "Ctrl+Alt+N";
  entry.FileId = 12345;
  const std::int32_t id = store->Insert(entry);
  EXPECT_EQ(entry.FileId, 12345) << "the caller's id stays";
  EXPECT_EQ(entry.FullName, "记事本.exe jishiben jsb") << "FullName is recomputed in the caller's entry";

  const auto row = store->GetOne("C:\\记事本.exe", ftManual);
  ASSERT_TRUE(row);
  // Insert has already put the recomputed FullName into the entry, so the copy needs only the
  // store's id in place of 12345 to equal the row.
  TFileData expected = entry;
  expected.FileId = id;
  EXPECT_EQ(*row, expected);
  EXPECT_EQ(store->GetById(id), expected);
  store->Delete(id);
  EXPECT_FALSE(store->GetById(id));
}

TEST_F(FileStoreTest, VisitTimeKeepsWholeSecondsAndHotKeepsEveryBit) {
  TFileData entry;
  entry.FileName = "k";
  entry.FileType = ftGoogle;
  // Times count in days, so 0.4 / 86400 adds 0.4 seconds. The table keeps whole seconds, and
  // 14:05:09 comes back without the fraction.
  entry.VisitTime = MakeVisitTime(2008, 3, 3, 14, 5, 9) + 0.4 / 86400;
  // Repeated division gives about 0.000457, a value with no short decimal form. The exact
  // comparison below fails if even the last bit is lost on the way to the table and back.
  entry.Hot = 1.0 / 3 / 3 / 3 / 3 / 3 / 3 / 3;
  store->Insert(entry);
  const auto row = store->GetOne("k", ftGoogle);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->VisitTime, MakeVisitTime(2008, 3, 3, 14, 5, 9));
  EXPECT_EQ(row->Hot, entry.Hot);
}

TEST_F(FileStoreTest, IdsAreNeverReused) {
  const std::int32_t first = AddNamed("a", ftCommand);
  store->Delete(first);
  const std::int32_t second = AddNamed("b", ftCommand);
  EXPECT_GT(second, first);
  // By default SQLite gives a new row the highest id present plus one, which would hand out a
  // deleted top id again. The second row is deleted and the store reopened before the next insert,
  // so the highest id ever used has to be remembered in the database and not in memory.
  Reopen();
  store->Delete(second);
  Reopen();
  EXPECT_GT(AddNamed("c", ftCommand), second);
}

TEST_F(FileStoreTest, InsertPathAddsOnlyNewPaths) {
  // Insert with a path and a kind answers false when the path is stored under whatever kind, in
  // whatever letter case. Insert with a whole entry makes no such check and always adds a row.
  AddPath("D:\\Music\\a.mp3", ftAuto);
  EXPECT_FALSE(store->Insert("d:\\music\\A.MP3", ftManual)) << "stored under another kind and case";
  EXPECT_TRUE(store->Insert("D:\\Music\\", ftManual));
  EXPECT_FALSE(store->Insert("D:\\Music", ftManual)) << "same path without the backslash";

  // A manual path starts as visited once, now, with weight 1; the automatic path further down
  // starts with no visit, time 0 and weight 0. The trailing backslash of the inserted text is gone
  // from the stored path.
  const auto manual = store->GetOne("D:\\Music", ftManual);
  ASSERT_TRUE(manual);
  EXPECT_EQ(manual->FileName, "Music");
  EXPECT_EQ(manual->VisitTime, clock.now);
  EXPECT_EQ(manual->VisitCount, 1);
  EXPECT_EQ(manual->Hot, 1.0);

  EXPECT_TRUE(store->Insert("D:\\Other.txt", ftAuto));
  const auto automatic = store->GetOne("D:\\Other.txt", ftAuto);
  ASSERT_TRUE(automatic);
  EXPECT_EQ(automatic->VisitTime, 0);
  EXPECT_EQ(automatic->VisitCount, 0);
  EXPECT_EQ(automatic->Hot, 0);
}

// A listener that keeps a copy of the table from the reports alone.
struct MirrorListener : IFileChangeListener {
  std::map<std::int32_t, TFileData> rows;
  // Assigning by id serves new and changed rows alike, so one kind of report is enough for both.
  void RowStored(const TFileData& entry) override { rows[entry.FileId] = entry; }
  void RowDeleted(std::int32_t file_id) override { rows.erase(file_id); }
  // A decay is reported once for the whole table and not row by row. The mirror must do the same
  // division on its own doubles, because the tests compare weights exactly.
  void HotDivided(double divisor) override {
    for (auto& [id, row] : rows) row.Hot /= divisor;
  }
};

// Entries for a batch: more than fit one statement of the batch insert, so
// that whole statements and the rest both run; paths out of order.
std::vector<TFileData> BatchEntries(int count) {
  std::vector<TFileData> entries;
  for (int i = 0; i < count; ++i) {
    TFileData entry;
    entry.FileName = i % 3 == 0 ? "记事本 " + std::to_string(i) : "O'Brien " + std::to_string(i);
    // Since 37 shares no factor with the counts used here, 150 and 1100, the folder numbers run
    // through each value once in mixed order: for 150 they begin 0, 37, 74, 111, 148, 35.
    entry.FilePath = "D:\\Docs\\" + std::to_string((i * 37) % count) + "\\" + entry.FileName + ".txt";
    entry.FileExt = ".txt";
    entry.FileType = i % 4 == 0 ? ftContact : ftAuto;
    entry.VisitTime = MakeVisitTime(2008, 3, 3, 14, 5, i % 60);
    entry.VisitCount = i;
    entry.Hot = i / 7.0;
    entry.HotKey = i == 5 ? "Ctrl+F5" : "";
    // A value the store would not hand out, so a test can tell that the caller's entry was left
    // alone.
    entry.FileId = -1;
    entries.push_back(std::move(entry));
  }
  // The byte FF occurs in no valid UTF-8. Only the name is spoiled, as the path was built from the
  // good name before. The fixed index means a batch needs at least 18 entries.
  entries[17].FileName = "bad\xFFname";  // stored as U+FFFD, reported so
  return entries;
}

TEST_F(FileStoreTest, ABatchStoresEveryEntryUnderTheIdItReturns) {
  const std::int32_t before = AddNamed("before", ftCommand);
  MirrorListener mirror;
  // The listener hears only changes made after it is added, so the rows already in the table have
  // to be copied into the mirror first.
  store->ForEach([&](const TFileData& row) { mirror.rows[row.FileId] = row; });
  store->AddListener(mirror);
  std::vector<TFileData> entries = BatchEntries(150);
  entries[40].FilePath = entries[41].FilePath;  // a batch adds every entry, repeated paths too
  const std::vector<std::int32_t> ids = store->Insert(entries);

  ASSERT_EQ(ids.size(), entries.size());
  EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "one id each";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_GT(ids[i], before);
    EXPECT_EQ(entries[i].FileId, -1) << "the caller's id stays";
    const auto row = store->GetById(ids[i]);
    ASSERT_TRUE(row) << i;
    TFileData expected = entries[i];
    expected.FileId = ids[i];
    // The caller's entry still holds the malformed byte, while the row holds U+FFFD. FullName
    // equals the name here because it has no Chinese characters whose spelling would be appended.
    if (i == 17) expected.FileName = expected.FullName = "bad\uFFFDname";
    EXPECT_EQ(*row, expected) << i;
  }
  EXPECT_EQ(entries[0].FullName, "记事本 0 jishiben jsb") << "FullName is recomputed in the caller's entries";
  std::map<std::int32_t, TFileData> table;
  store->ForEach([&](const TFileData& row) { table[row.FileId] = row; });
  EXPECT_EQ(mirror.rows, table) << "the listener hears every row as stored";
  // The id counter must have moved past the whole batch, or the next single insert would collide
  // with one of its rows.
  EXPECT_GT(AddNamed("after", ftCommand), *std::max_element(ids.begin(), ids.end()));
  EXPECT_TRUE(store->Insert(std::span<TFileData>()).empty());
}

TEST_F(FileStoreTest, TheLogOfALargeWriteIsCopiedBackAfterTheCommitOrWhenDeferredAtCheckpoint) {
  // Rows of about a page each, past the thousand frames of log that call
  // for a checkpoint.
  std::vector<TFileData> wide = BatchEntries(1100);
  for (TFileData& entry : wide) entry.FileParam.assign(3000, 'p');
  // The log is copied back some time after Insert returns, so the state is polled every 10 ms.
  // After 60 seconds the last state is returned as it is, and the expectations fail instead of the
  // test hanging.
  const auto wait_copied = [](const std::filesystem::path& database) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    TLogState log = ReadLogState(database);
    while (log.copied != log.frames && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      log = ReadLogState(database);
    }
    return log;
  };

  store->Insert(wide);
  const TLogState copied = wait_copied(file);
  EXPECT_GE(copied.frames, 1000u);
  EXPECT_EQ(copied.copied, copied.frames) << "no checkpoint without a call for one";

  const std::filesystem::path deferred_file = folder.path() / "Deferred.db";
  auto deferred = std::make_unique<TFileStore>(deferred_file, clock, shortcuts, FakeSpell);
  deferred->SyncDb();
  deferred->DeferCheckpoints();
  deferred->Insert(wide);
  // Read at once, without waiting: under DeferCheckpoints the log has to hold the whole write with
  // not one frame copied back until Checkpoint is called.
  const TLogState kept = ReadLogState(deferred_file);
  EXPECT_GE(kept.frames, 1000u);
  EXPECT_EQ(kept.copied, 0u);
  deferred->Checkpoint();
  const TLogState checkpointed = ReadLogState(deferred_file);
  // Checkpoint copies frames into the database and adds none, so the frame count stays while the
  // copied count catches up with it.
  EXPECT_EQ(checkpointed.frames, kept.frames);
  EXPECT_EQ(checkpointed.copied, checkpointed.frames);
  const std::int64_t rows = deferred->Count();
  // The old store is closed before the file is opened again, so the count that follows comes from
  // what is in the file.
  deferred.reset();
  EXPECT_EQ(TFileStore(deferred_file, clock, shortcuts, FakeSpell).Count(), rows);
}

TEST_F(FileStoreTest, ABatchOfNewPathsSkipsPathsStoredOrRepeated) {
  AddPath("D:\\Docs\\0\\记事本 0.txt", ftManual);  // entry 0's path under another kind
  std::vector<TFileData> entries = BatchEntries(150);
  // Insert works out FullName by itself; for InsertBuiltNew the caller does so beforehand through
  // BuildEntryFullName.
  for (TFileData& entry : entries) store->BuildEntryFullName(entry);
  // Repeats in other letter case, before and after the entry they repeat.
  const struct {
    std::size_t repeat, of;
  } repeats[] = {{30, 120}, {121, 31}, {99, 1}};
  // In each pair the first entry takes the lower-cased path of the second. Entry 30 comes before
  // 120 and so wins, while 121 and 99 come after 31 and 1 and lose. The kind ftUrl, used by no
  // other entry, marks the three changed ones.
  for (const auto& r : repeats) {
    entries[r.repeat].FilePath = text::ToLowerUtf8(entries[r.of].FilePath);
    entries[r.repeat].FileType = ftUrl;
  }
  const std::vector<std::int32_t> ids = store->InsertBuiltNew(entries);

  ASSERT_EQ(ids.size(), entries.size());
  EXPECT_EQ(ids[0], 0) << "stored before";
  // The earlier of two entries of a path wins, whichever sorts first.
  for (const auto& r : repeats) {
    EXPECT_EQ(ids[std::max(r.repeat, r.of)], 0) << r.repeat;
    EXPECT_NE(ids[std::min(r.repeat, r.of)], 0) << r.repeat;
  }
  // The four zeros are entry 0, stored before the batch, and the later entry of each pair: 120,
  // 121 and 99. Of the three marked ftUrl only entry 30 was stored, which the next line checks.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 4);
  EXPECT_THAT(PathsOfType(ftUrl), ElementsAre(entries[30].FilePath));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (ids[i] != 0) {
      EXPECT_EQ(store->GetById(ids[i])->FilePath, entries[i].FilePath) << i;
    }
  }
}

TEST_F(FileStoreTest, AFailingBatchStoresNothing) {
  {
    sql::Connection raw(file, sql::OpenMode::kExisting);
    // RAISE(FAIL) stops the statement but keeps the rows it has already written and leaves the
    // transaction open. A batch that relied on SQLite to undo the failed statement would leave
    // rows behind, so the store has to roll back by itself.
    raw.Execute("CREATE TRIGGER Refuse BEFORE INSERT ON File WHEN NEW.FileName = 'refused' "
                "BEGIN SELECT RAISE(FAIL, 'refused'); END");
  }
  MirrorListener mirror;
  store->ForEach([&](const TFileData& row) { mirror.rows[row.FileId] = row; });
  store->AddListener(mirror);
  const std::int64_t before = store->Count();
  std::vector<TFileData> entries = BatchEntries(150);
  entries[100].FileName = "refused";  // in a whole statement, after others
  EXPECT_THROW(store->Insert(entries), sql::StoreError);
  entries[100].FileName = "fine";
  entries[149].FileName = "refused";  // in the rest
  EXPECT_THROW(store->InsertBuiltNew(entries), sql::StoreError);
  {
    // Inside an outer transaction the failing batch may undo only its own rows. The outer one
    // stays usable: it takes another row and commits, which accounts for the one row more in the
    // count below.
    TTransaction outer(*store);
    EXPECT_THROW(store->Insert(entries), sql::StoreError);
    AddNamed("kept", ftCommand);
    outer.Commit();
  }
  EXPECT_EQ(store->Count(), before + 1) << "only the row written beside the failed batch";
  std::map<std::int32_t, TFileData> table;
  store->ForEach([&](const TFileData& row) { table[row.FileId] = row; });
  EXPECT_EQ(mirror.rows, table) << "the listener heard that row alone";
}

// -- Replacing the rows of a kind --

// A row as a reader sees it, without its id.
std::string WithoutId(const TFileData& row) {
  std::string text;
  for (const std::string* field : {&row.FileName, &row.FullName, &row.FilePath, &row.FileExt, &row.FileParam,
                                   &row.HotKey}) {
    // The separator keeps neighbouring fields apart; without it the pairs ab, c and a, bc would
    // give the same text.
    text += *field + "|";
  }
  // std::to_string writes a double with six decimals. For a time in days that is a step of about
  // 0.09 seconds, finer than the whole seconds the table keeps.
  return text + std::to_string(row.FileType) + "|" + std::to_string(row.VisitTime) + "|" +
         std::to_string(row.VisitCount) + "|" + std::to_string(row.Hot);
}

// Compares a replacement of the ftAuto rows with a plain reference. Fill prepares the table and
// the entries, Expected carries out the delete and insert on a copy of the database, and Actual
// reads the store's own rows in the same shape. Expected copies the table as it stands, so it has
// to run after the last other write and before ReplaceBuilt.
class ReplaceKindTest : public FileStoreTest {
 protected:
  // A table with every kind of row a replacement meets; the entries of a
  // reindex of it. Returns the id of the row to stay.
  std::int32_t Fill() {
    // Takes the entry GetFileData makes from the path and sets its kind. It uses the Insert that
    // does not look for stored paths, so the same path can go in twice.
    const auto add = [&](std::string path, TFileType type) {
      TFileData entry = store->GetFileData(path);
      entry.FileType = type;
      return store->Insert(entry);
    };
    const std::int32_t same = add("D:\\Docs\\same.txt", ftAuto);
    add("D:\\Docs\\gone.txt", ftAuto);
    add("D:\\Docs\\twice.txt", ftAuto);
    add("d:\\docs\\TWICE.txt", ftAuto);  // one path, two rows of the kind
    add("D:\\Docs\\recased.txt", ftAuto);
    store->UpdateOne("D:\\Docs\\visited.txt", ftAuto);  // visits, which a reindex drops
    TFileData hot_key = store->GetFileData("D:\\Docs\\hotkey.txt");
    hot_key.FileType = ftAuto;
    hot_key.HotKey = "Ctrl+H";
    store->Insert(hot_key);
    add("D:\\Docs\\manual.txt", ftManual);  // its path is no entry of the kind
    AddNamed("typed words", ftGoogle);       // an empty path
    for (const char* name : {"D:\\Docs\\记事本.txt", "D:\\Docs\\null.txt"}) add(name, ftAuto);
    {
      // A FullName of an earlier spelling; a null extension as older rows hold.
      sql::Connection raw(file, sql::OpenMode::kExisting);
      // Insert and Update recompute FullName, so a stale spelling can only be planted past the
      // store, through a connection of its own. The same goes for the null, which a string field
      // of an entry cannot express.
      raw.Execute("UPDATE File SET FullName = 'old spelling' WHERE FileName = '记事本.txt'");
      raw.Execute("UPDATE File SET FileExt = NULL WHERE FileName = 'null.txt'");
    }
    // Not all of these end up as ftAuto rows: NEW.TXT repeats new.txt in other letters, and
    // manual.txt is already stored as ftManual. gone.txt is left out on purpose, so its row has to
    // disappear.
    for (const char* path : {"D:\\Docs\\same.txt", "D:\\Docs\\twice.txt", "D:\\Docs\\RECASED.txt",
                             "D:\\Docs\\visited.txt", "D:\\Docs\\hotkey.txt", "D:\\Docs\\记事本.txt",
                             "D:\\Docs\\null.txt", "D:\\Docs\\new.txt", "d:\\docs\\NEW.TXT", "D:\\Docs\\manual.txt",
                             "D:\\Docs\\bad\xFF.txt"}) {
      entries.push_back(store->GetFileData(path));
      entries.back().FileType = ftAuto;
      store->BuildEntryFullName(entries.back());
    }
    TFileData empty_path;
    empty_path.FileName = "no path";
    empty_path.FileType = ftAuto;
    entries.push_back(empty_path);
    return same;
  }

  // The rows DeleteByType and InsertBuiltNew leave, read from a copy of the
  // database: the kind's without their ids, the others' with them.
  std::pair<std::multiset<std::string>, std::vector<TFileData>> Expected() {
    // VACUUM INTO refuses a target file that already has content, so the counter gives each call a
    // new name. A test may therefore ask for Expected more than once.
    const std::filesystem::path copy = folder.path() / ("Expected" + std::to_string(++copies) + ".db");
    {
      sql::Connection raw(file, sql::OpenMode::kExisting);
      // The copy is made through SQLite, so it also holds commits that still lie only in the log,
      // which a copy of the database file alone would miss. Ids stay the same, since they are the
      // table's integer primary key, and the rows of other kinds can be compared with them.
      raw.Execute(("VACUUM INTO '" + copy.string() + "'").c_str());
    }
    TFileStore reference(copy, clock, shortcuts, FakeSpell);
    reference.SyncDb();
    {
      TTransaction transaction(reference);
      // The delete comes first because InsertBuiltNew skips stored paths: with the old rows still
      // there, it would leave out the very entries that are to replace them.
      reference.DeleteByType(ftAuto);
      reference.InsertBuiltNew(entries);
      transaction.Commit();
    }
    std::pair<std::multiset<std::string>, std::vector<TFileData>> rows;
    reference.ForEach([&](const TFileData& row) {
      if (row.FileType == ftAuto) {
        rows.first.insert(WithoutId(row));
      } else {
        rows.second.push_back(row);
      }
    });
    return rows;
  }
  // The change set of a replacement, applied to the rows there were,
  // leaves the table's rows: ids and values as stored, the new rows' ids
  // ascending.
  static void ExpectChangeSetLeaves(std::map<std::int32_t, TFileData> rows, TFileStore::TReplaced replaced,
                                    const std::map<std::int32_t, TFileData>& table) {
    const TCommittedRows changes = TFileStore::ReplacedRows(std::move(replaced));
    // is_sorted lets equal neighbours pass, such as 5, 7, 7. Finding no equal pair as well makes
    // the ids strictly ascending.
    EXPECT_TRUE(std::ranges::is_sorted(changes.Inserted, std::less<>(), &TFileData::FileId) &&
                std::ranges::adjacent_find(changes.Inserted, std::equal_to<>(), &TFileData::FileId) ==
                    changes.Inserted.end())
        << "ids ascending";
    // Removals are applied before additions to this function's own copy of the rows. Each removed
    // id must have been there and each added id must be free, so a change set that names a row
    // twice or reuses a kept id fails even if the final rows agree.
    for (const std::int32_t id : changes.Removed) EXPECT_EQ(rows.erase(id), 1u) << id;
    for (const TFileData& row : changes.Inserted) EXPECT_TRUE(rows.emplace(row.FileId, row).second) << row.FileId;
    EXPECT_EQ(rows, table);
  }

  std::pair<std::multiset<std::string>, std::vector<TFileData>> Actual() {
    std::pair<std::multiset<std::string>, std::vector<TFileData>> rows;
    for (const TFileData& row : Rows()) {
      if (row.FileType == ftAuto) {
        rows.first.insert(WithoutId(row));
      } else {
        rows.second.push_back(row);
      }
    }
    return rows;
  }

  // Filled by Fill and extended by some tests before they plan. Expected and PlanReplace read the
  // same list, so both results rest on the same input.
  std::vector<TFileData> entries;
  int copies = 0;
};

TEST_F(ReplaceKindTest, LeavesWhatDeletingAndInsertingWouldAndKeepsTheRowsWrittenBackUnchanged) {
  const std::int32_t same = Fill();
  const auto expected = Expected();
  MirrorListener mirror;
  store->ForEach([&](const TFileData& row) { mirror.rows[row.FileId] = row; });
  store->AddListener(mirror);

  // The mirror changes as soon as the replacement is reported, so the earlier rows are copied now
  // for the check of the change set.
  const std::map<std::int32_t, TFileData> before = mirror.rows;
  // PlanReplace works out which rows to keep, delete and add; ReplaceBuilt writes that and returns
  // what it changed, or nothing if it was stopped.
  auto replaced = store->ReplaceBuilt(store->PlanReplace(ftAuto, entries));

  ASSERT_TRUE(replaced);
  EXPECT_EQ(Actual(), expected);
  const auto kept = store->GetOne("D:\\Docs\\same.txt", ftAuto);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->FileId, same) << "the unchanged row stays under its id";
  EXPECT_EQ(replaced->kept, 2);  // and the first of the two rows of one path
  // Gone, the other row of that path, another letter case, visits, a hot
  // key, an old spelling, a null: each such row goes; all but the first two
  // come back as new rows.
  EXPECT_EQ(replaced->removed.size(), 7u);
  // Whatever is expected of the kind beyond the two kept rows must have been written new.
  EXPECT_EQ(replaced->inserted.size(), expected.first.size() - 2);
  std::map<std::int32_t, TFileData> table;
  store->ForEach([&](const TFileData& row) { table[row.FileId] = row; });
  EXPECT_EQ(mirror.rows, table) << "listeners hear what changed";
  ExpectChangeSetLeaves(before, std::move(*replaced), table);

  // Once more: nothing to write.
  const auto again = store->ReplaceBuilt(store->PlanReplace(ftAuto, entries));
  ASSERT_TRUE(again);
  // Each row has to be recognised as unchanged, also the one from the path with the malformed
  // byte, whose stored text differs from the entry. Comparing the raw entry with the row would
  // write it again at each reindex.
  EXPECT_EQ(again->kept, static_cast<std::int64_t>(expected.first.size()));
  EXPECT_TRUE(again->removed.empty());
  EXPECT_TRUE(again->inserted.empty());
  EXPECT_EQ(Actual(), expected);
}

TEST_F(ReplaceKindTest, APlanOverTakenByAnotherWriterIsWorkedOutAgain) {
  Fill();
  TFileStore::TReplacePlan plan = store->PlanReplace(ftAuto, entries);
  {
    // Another process records a visit of a row the plan keeps and adds a
    // path the plan would insert.
    TFileStore other(file, clock, shortcuts, FakeSpell);
    // The visit makes the row of same.txt differ from its entry, so it can no longer be kept. With
    // new.txt now stored as ftManual, adding it under ftAuto would store a path twice. Carrying
    // out the old plan would get both wrong.
    other.UpdateOne("D:\\Docs\\same.txt", ftAuto);
    other.Insert("D:\\Docs\\new.txt", ftManual);
  }
  // Taken after the other store's writes, so it shows what a replacement starting from the present
  // table leaves.
  const auto expected = Expected();
  ASSERT_TRUE(store->ReplaceBuilt(std::move(plan)));
  EXPECT_EQ(Actual(), expected);

  // A write of this connection since the plan counts as well.
  plan = store->PlanReplace(ftAuto, entries);
  // The first replacement left one unvisited row of this path, which the new plan means to keep.
  // The visit puts that plan out of date, and a check for changes by other connections alone would
  // not notice it.
  store->UpdateOne("D:\\Docs\\twice.txt", ftAuto);
  const auto expected_again = Expected();
  ASSERT_TRUE(store->ReplaceBuilt(std::move(plan)));
  EXPECT_EQ(Actual(), expected_again);
}

TEST_F(ReplaceKindTest, AReplacementStoppedOrFailingHalfWayChangesNothing) {
  Fill();
  for (int i = 0; i < 150; ++i) {  // whole statements of the batch insert too
    entries.push_back(store->GetFileData("D:\\More\\" + std::to_string(i) + ".txt"));
    entries.back().FileType = ftAuto;
  }
  const std::vector<TFileData> before = Rows();
  RecordingListener listener;
  store->AddListener(listener);

  int asked = 0;
  // Asked first before the deletes, then before the inserts: stops after the deletes.
  EXPECT_FALSE(store->ReplaceBuilt(store->PlanReplace(ftAuto, entries), [&] { return ++asked == 2; }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Rows(), before);

  {
    sql::Connection raw(file, sql::OpenMode::kExisting);
    raw.Execute("CREATE TRIGGER Refuse BEFORE INSERT ON File WHEN NEW.FileName = '140.txt' "
                "BEGIN SELECT RAISE(FAIL, 'refused'); END");
  }
  EXPECT_THROW(store->ReplaceBuilt(store->PlanReplace(ftAuto, entries)), sql::StoreError);
  EXPECT_EQ(Rows(), before);
  // Reports wait for the commit, and neither the stopped nor the failed replacement gets that far.
  EXPECT_TRUE(listener.events.empty()) << "nothing is reported";
}

TEST_F(ReplaceKindTest, AReplacementOfMostlyNewRowsBuildsTheIndexesAgainAsTheyWere) {
  Fill();
  // Enough new rows that the indexes are built again after the writes.
  for (int i = 0; i < 12'000; ++i) {
    entries.push_back(store->GetFileData("D:\\Many\\" + std::to_string(i) + ".txt"));
    entries.back().FileType = ftAuto;
  }
  // Reads the definitions from the schema table, sorted by name so that two readings can be
  // compared. SQLite stores a null text for indexes it makes itself for a constraint, hence the
  // IsText check before the text is read.
  const auto index_definitions = [&] {
    sql::Connection raw(file, sql::OpenMode::kExisting);
    sql::Statement statement(raw.get(), "SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    std::vector<std::string> definitions;
    while (statement.Step()) {
      definitions.push_back(std::string(statement.Text(0)) + ": " +
                            (statement.IsText(1) ? std::string(statement.Text(1)) : std::string("(implicit)")));
    }
    return definitions;
  };
  const std::vector<std::string> indexes = index_definitions();
  const std::vector<TFileData> before = Rows();

  // Failing half way, it leaves the rows and the indexes as they were.
  {
    sql::Connection raw(file, sql::OpenMode::kExisting);
    // The refused row comes late among the 12,000, so thousands of rows have been written when the
    // insert fails. The rollback must then bring back the indexes along with the old rows.
    raw.Execute("CREATE TRIGGER Refuse BEFORE INSERT ON File WHEN NEW.FileName = '11000.txt' "
                "BEGIN SELECT RAISE(FAIL, 'refused'); END");
  }
  EXPECT_THROW(store->ReplaceBuilt(store->PlanReplace(ftAuto, entries)), sql::StoreError);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(index_definitions(), indexes);
  {
    sql::Connection raw(file, sql::OpenMode::kExisting);
    // The trigger is part of the schema and would refuse the row in the coming run too, as well as
    // in the copy made by Expected.
    raw.Execute("DROP TRIGGER Refuse");
  }

  const auto expected = Expected();
  std::map<std::int32_t, TFileData> previous;
  // Keyed by id, as the change set is applied to the old rows by their ids.
  for (const TFileData& row : before) previous[row.FileId] = row;
  auto replaced = store->ReplaceBuilt(store->PlanReplace(ftAuto, entries));
  ASSERT_TRUE(replaced);
  EXPECT_GE(replaced->inserted.size(), 12'000u);
  EXPECT_EQ(Actual(), expected);
  std::map<std::int32_t, TFileData> table;
  store->ForEach([&](const TFileData& row) { table[row.FileId] = row; });
  ExpectChangeSetLeaves(previous, std::move(*replaced), table);  // rows of whole statements of the batch insert too
  EXPECT_EQ(index_definitions(), indexes);
  // The rebuilt indexes answer look-ups.
  EXPECT_TRUE(store->IsExist("d:\\many\\11999.TXT"));
  // The path look-up above runs on the FilePath index and this one, by name, on CmdName, so both
  // are seen to hold rows: a new one and one that was there before.
  EXPECT_TRUE(store->GetOne("typed words", ftGoogle));
}

TEST_F(FileStoreTest, UpdateWritesEveryFieldOfTheRow) {
  const std::int32_t id = AddNamed("before", ftUrl);
  auto entry = store->GetOne("before", ftUrl);
  ASSERT_TRUE(entry);
  entry->FileName = "工具";
  entry->FilePath = "p";
  entry->FileExt = ".e";
  entry->FileParam = "Firefox";
  entry->FileType = ftEmail;
  entry->VisitTime = MakeVisitTime(2020, 1, 2, 3, 4, 5);
  entry->VisitCount = 3;
  entry->Hot = 4.25;
  entry->HotKey = "Shift+F1";
  // The entry still carries the FullName of the old name. Update recomputes it and writes it back
  // into the entry, which is why the entry can be compared whole with the row. The row is changed
  // in place under its id, and its old name and kind no longer find it.
  store->Update(*entry);
  EXPECT_EQ(entry->FullName, "工具 gongju gj");
  const auto row = store->GetOne("工具", ftEmail);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->FileId, id);
  EXPECT_EQ(*row, *entry);
  EXPECT_FALSE(store->GetOne("before", ftUrl));
}

TEST_F(FileStoreTest, GetOneFindsByPathOrNameIgnoringCase) {
  AddPath("c:\\games", ftManual);
  AddPath("C:\\Été\\Ärger.txt", ftAuto);
  AddNamed("HTTP://EXAMPLE.ORG/Ω", ftUrl);
  AddNamed("only a keyword", ftGoogle);
  const struct {
    std::string text;
    TFileType type;
    bool found;
  } cases[] = {
      {"c:\\games\\", ftManual, true},       // one trailing backslash removed for paths
      {"C:\\GAMES", ftManual, true},
      {"c:\\games\\\\", ftManual, false},    // only one
      {"c:\\games", ftAuto, false},          // kind must match
      {"c:\\été\\äRGER.TXT", ftAuto, true},  // all letters fold, not only ASCII
      {"http://example.org/ω", ftUrl, true},
      {"HTTP://EXAMPLE.ORG/Ω\\", ftUrl, false},  // names keep their backslash
      {"only a keyword", ftCommand, false},
  };
  for (const auto& c : cases) EXPECT_EQ(store->GetOne(c.text, c.type).has_value(), c.found) << c.text;
}

TEST_F(FileStoreTest, GetOneReturnsTheFirstOfSeveralRows) {
  const std::int32_t first = AddNamed("dup", ftCommand);
  // Both rows match when case is ignored; the one with the lower id has to be returned, not
  // whichever the index meets.
  AddNamed("DUP", ftCommand);
  const auto row = store->GetOne("Dup", ftCommand);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->FileId, first);
}

TEST_F(FileStoreTest, UpdateOneCountsVisitsOfOneRow) {
  store->UpdateOne("weather beijing", ftGoogle);
  // One day passes between the visits, yet the weight ends at exactly 2.0: a visit adds 1, and the
  // decay is a separate step that UpdateOne does not take.
  clock.now += 1;
  store->UpdateOne("Weather Beijing", ftGoogle);
  const auto rows = RowsOfType(ftGoogle);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FileName, "weather beijing");
  EXPECT_EQ(rows[0].VisitCount, 2);
  EXPECT_EQ(rows[0].Hot, 2.0);
  EXPECT_EQ(rows[0].VisitTime, clock.now);
}

TEST_F(FileStoreTest, UpdateOneAddsARowOfTheAskedKind) {
  AddPath("D:\\Tools\\a.exe", ftAuto);
  // Unlike Insert with a path, UpdateOne looks only at rows of the asked kind. The stored ftAuto
  // row does not stop it from adding a manual one, nor does it get the visit.
  store->UpdateOne("D:\\Tools\\a.exe", ftManual);
  store->UpdateOne("D:\\Tools\\", ftManual);
  const auto manual = RowsOfType(ftManual);
  ASSERT_EQ(manual.size(), 2u);
  EXPECT_EQ(manual[0].FilePath, "D:\\Tools\\a.exe");
  EXPECT_EQ(manual[0].VisitCount, 1);
  EXPECT_EQ(manual[0].Hot, 1.0);
  EXPECT_EQ(manual[1].FilePath, "D:\\Tools");
  EXPECT_EQ(manual[1].FileName, "Tools");
  EXPECT_EQ(RowsOfType(ftAuto)[0].VisitCount, 0) << "the automatic row is untouched";
}

TEST_F(FileStoreTest, IsExistComparesThePathAsGiven) {
  AddPath("d:\\music", ftManual);
  EXPECT_TRUE(store->IsExist("d:\\music"));
  EXPECT_TRUE(store->IsExist("D:\\MUSIC"));
  // Here the trailing backslash counts, whereas GetOne would drop it. A caller of IsExist has to
  // pass the path in the form it is stored in.
  EXPECT_FALSE(store->IsExist("d:\\music\\"));
  EXPECT_FALSE(store->IsExist("d:\\musi"));
}

TEST_F(FileStoreTest, DeleteByTypeRemovesThatKindOnly) {
  AddNamed("k1", ftGoogle);
  AddNamed("k2", ftGoogle);
  AddNamed("cmd", ftCommand);
  AddPath("d:\\a.txt", ftAuto);
  const std::size_t before = Rows().size();
  store->DeleteByType(ftGoogle);
  EXPECT_TRUE(RowsOfType(ftGoogle).empty());
  EXPECT_EQ(Rows().size(), before - 2);
}

TEST_F(FileStoreTest, HotKeysAreFoundAndTakenAway) {
  TFileData a;
  a.FileName = "a";
  a.FileType = ftCommand;
  a.HotKey = "Ctrl+Alt+A";
  const std::int32_t first = store->Insert(a);
  a.FileName = "b";
  store->Insert(a);
  a.FileName = "c";
  a.HotKey = "Ctrl+Alt+C";
  store->Insert(a);

  const auto found = store->GetByHotKey("Ctrl+Alt+A");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->FileId, first);
  // Rows without a hot key hold an empty text, so a plain comparison would return one of them.
  EXPECT_FALSE(store->GetByHotKey(""));

  EXPECT_THAT(store->GetHotKeys(), ElementsAre("Ctrl+Alt+A", "Ctrl+Alt+A", "Ctrl+Alt+C"));
  EXPECT_EQ(store->GetByHotKey("ctrl+alt+c")->FileName, "c") << "hot key texts compare without case";

  // Clears the key on both rows that share it and keeps the rows themselves, as the look-up of b
  // shows.
  store->DeleteHotKey("Ctrl+Alt+A");
  EXPECT_FALSE(store->GetByHotKey("Ctrl+Alt+A"));
  EXPECT_EQ(store->GetOne("b", ftCommand)->HotKey, "");
  EXPECT_EQ(store->GetOne("c", ftCommand)->HotKey, "Ctrl+Alt+C");
  EXPECT_THAT(store->GetHotKeys(), ElementsAre("Ctrl+Alt+C"));
}

TEST_F(FileStoreTest, RowsAfterAnIdAndTheRowCount) {
  const std::int64_t built_in = store->Count();
  ASSERT_EQ(built_in, static_cast<std::int64_t>(Rows().size()));
  const std::int32_t newest = Rows().back().FileId;
  const std::int32_t a = AddNamed("a", ftCommand);
  const std::int32_t b = AddNamed("b", ftCommand);
  store->Delete(a);

  std::vector<std::int32_t> after;
  // The given id itself is left out: after newest only b comes, as a is deleted, and after b
  // nothing does.
  store->ForEachAfter(newest, [&](const TFileData& row) { after.push_back(row.FileId); });
  EXPECT_THAT(after, ElementsAre(b));
  after.clear();
  store->ForEachAfter(b, [&](const TFileData& row) { after.push_back(row.FileId); });
  EXPECT_TRUE(after.empty());
  EXPECT_EQ(store->Count(), built_in + 1);
}

TEST_F(FileStoreTest, DeleteAFileRemovesEveryRowOfThePath) {
  AddPath("D:\\a.txt", ftAuto);
  AddPath("d:\\A.TXT", ftManual);
  AddPath("d:\\a.txt.bak", ftAuto);
  store->DeleteAFile("d:\\a.txt");
  // The kind plays no part in the delete, but the path must match as a whole, so a longer path
  // with the same beginning stays.
  EXPECT_THAT(PathsOfType(ftAuto), ElementsAre("d:\\a.txt.bak"));
  EXPECT_TRUE(PathsOfType(ftManual).empty());
}

TEST_F(FileStoreTest, EmptyPathsTouchNoTypedEntry) {
  AddNamed("ipconfig", ftCommand);
  AddNamed("keyword", ftGoogle);
  const auto before = Rows();
  // Typed entries such as commands and keywords have an empty path. Compared plainly, an empty
  // argument would delete or rename all of them at once.
  store->DeleteAFile("");
  store->DeleteADir("");
  store->UpdateAFile("", "d:\\x");
  store->UpdateADir("", "d:\\x");
  store->DeleteHotKey("");
  EXPECT_EQ(Rows(), before);
}

const std::vector<std::string> kFolderRows = {
    "d:\\tools",      "d:\\tools\\a.exe", "D:\\TOOLS\\Sub\\B.txt", "d:\\tools2\\c.exe", "d:\\toolsold\\b.exe",
    "d:\\tool",       "d:\\tools!\\x",    "d:\\tools[\\x",         "d:\\tools]\\x",     "d:\\音乐\\歌\\a.mp3",
    "d:\\音乐",       "d:\\音乐2\\b.mp3", "e:\\tools\\a.exe"};

TEST_F(FileStoreTest, DeleteADirRemovesTheFolderAndWhatLiesBelowOnly) {
  for (const auto& path : kFolderRows) AddPath(path, ftAuto);
  store->DeleteADir("D:\\Tools");
  store->DeleteADir("d:\\音乐");
  EXPECT_THAT(PathsOfType(ftAuto),
              UnorderedElementsAre("d:\\tools2\\c.exe", "d:\\toolsold\\b.exe", "d:\\tool", "d:\\tools!\\x",
                                   "d:\\tools[\\x", "d:\\tools]\\x", "d:\\音乐2\\b.mp3", "e:\\tools\\a.exe"));
}

TEST_F(FileStoreTest, ForEachPathBelowListsWhatLiesBelowTheFolderByKey) {
  for (const auto& path : kFolderRows) AddPath(path, ftAuto);
  AddPath("d:\\tools\\z.doc", ftManual);
  const auto below = [&](std::string_view folder) {
    std::vector<std::string> rows;
    store->ForEachPathBelow(folder, [&](std::string_view key, std::string_view path, TFileType type) {
      rows.push_back(std::string(key) + "=" + std::string(path) + "/" + std::to_string(type));
    });
    return rows;
  };
  // The order is that of the lower-case key, across kinds: by its stored spelling,
  // D:\TOOLS\Sub\B.txt would sort before a.exe. The folder's own row is not listed.
  EXPECT_THAT(below("D:\\Tools"), ElementsAre("d:\\tools\\a.exe=d:\\tools\\a.exe/1",
                                              "d:\\tools\\sub\\b.txt=D:\\TOOLS\\Sub\\B.txt/1",
                                              "d:\\tools\\z.doc=d:\\tools\\z.doc/2"));
  // The folder already ends with a backslash here, and a second one must not be added, or nothing
  // would match.
  EXPECT_THAT(below("e:\\"), ElementsAre("e:\\tools\\a.exe=e:\\tools\\a.exe/1"));
  EXPECT_THAT(below("d:\\音乐"), ElementsAre("d:\\音乐\\歌\\a.mp3=d:\\音乐\\歌\\a.mp3/1"));
}

TEST_F(FileStoreTest, UpdateADirMovesTheFolderAndWhatLiesBelowOnly) {
  for (const auto& path : kFolderRows) AddPath(path, ftAuto);
  store->UpdateADir("D:\\Tools", "d:\\bin");
  // The old prefix is 5 characters but 9 bytes in UTF-8. Cutting the stored path by the wrong
  // measure would spoil the part that is kept, so the row below this folder tests it.
  store->UpdateADir("d:\\音乐", "d:\\Music");
  // This folder has no row of its own, only a file below it. That file must have stayed in place
  // during the move before, although its path begins with the same characters.
  store->UpdateADir("d:\\音乐2", "d:\\歌曲");
  EXPECT_THAT(PathsOfType(ftAuto),
              UnorderedElementsAre("d:\\bin", "d:\\bin\\a.exe", "d:\\bin\\Sub\\B.txt", "d:\\tools2\\c.exe",
                                   "d:\\toolsold\\b.exe", "d:\\tool", "d:\\tools!\\x", "d:\\tools[\\x",
                                   "d:\\tools]\\x", "d:\\Music\\歌\\a.mp3", "d:\\Music", "d:\\歌曲\\b.mp3",
                                   "e:\\tools\\a.exe"));
  const auto moved = store->GetOne("d:\\bin\\sub\\b.txt", ftAuto);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->FileName, "B.txt") << "names stay";
  const auto folder = store->GetOne("d:\\bin", ftAuto);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->FileName, "tools") << "also the folder's own name";
}

TEST_F(FileStoreTest, UpdateAFileRenamesEveryRowOfThePathKeepingTheRest) {
  TFileData entry = store->GetFileData("d:\\old.txt");
  entry.FileType = ftManual;
  entry.VisitCount = 4;
  entry.Hot = 3.5;
  entry.FileParam = "p";
  entry.HotKey = "Ctrl+F9";
  store->Insert(entry);
  AddPath("D:\\OLD.TXT", ftAuto);
  AddPath("d:\\old.txt2", ftAuto);

  // Finds the path in each kind and letter case, and derives name, FullName and extension from the
  // new path. UpdateADir, by contrast, leaves the names as they are. Visits, weight, parameter and
  // hot key stay.
  store->UpdateAFile("d:\\old.txt", "d:\\记事本.md");
  const auto renamed = store->GetOne("d:\\记事本.md", ftManual);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->FileName, "记事本.md");
  EXPECT_EQ(renamed->FullName, "记事本.md jishiben jsb");
  EXPECT_EQ(renamed->FileExt, ".md");
  EXPECT_EQ(renamed->VisitCount, 4);
  EXPECT_EQ(renamed->Hot, 3.5);
  EXPECT_EQ(renamed->FileParam, "p");
  EXPECT_EQ(renamed->HotKey, "Ctrl+F9");
  EXPECT_THAT(PathsOfType(ftAuto), UnorderedElementsAre("d:\\记事本.md", "d:\\old.txt2"));
}

// Every lookup by path, name or hot key must run on an index.
TEST_F(FileStoreTest, LookupsByPathNameOrHotKeyUseAnIndex) {
  sql::Connection raw(file, sql::OpenMode::kExisting);
  // Each text is a piece of SQLite's plan for the statement. kSelectOtherKindKeys appears twice
  // because it has to search the kinds below and above the given one as two index ranges.
  const struct {
    std::string_view statement;
    std::string index;
  } cases[] = {
      {file_sql::kSelectByPath, "INDEX FilePath (PathKey=?)"},
      {file_sql::kSelectByName, "INDEX CmdName (NameKey=?)"},
      {file_sql::kIsExist, "COVERING INDEX FilePath (PathKey=?)"},
      {file_sql::kSeedExists, "INDEX CmdName (NameKey=?)"},
      {file_sql::kDeleteAFile, "INDEX FilePath (PathKey=?)"},
      {file_sql::kUpdateAFile, "INDEX FilePath (PathKey=?)"},
      {file_sql::kDeleteADir, "INDEX FilePath (PathKey>? AND PathKey<?)"},
      {file_sql::kUpdateADir, "INDEX FilePath (PathKey>? AND PathKey<?)"},
      {file_sql::kSelectPathsBelow, "INDEX FilePath (PathKey>? AND PathKey<?)"},
      {file_sql::kDeleteByType, "INDEX CmdType (FileType=?)"},
      {file_sql::kSelectByType, "INDEX CmdType (FileType=?)"},
      {file_sql::kSelectKindRows, "INDEX CmdType (FileType=?)"},
      {file_sql::kSelectOtherKindKeys, "INDEX CmdType (FileType<?)"},
      {file_sql::kSelectOtherKindKeys, "INDEX CmdType (FileType>?)"},
      {file_sql::kSelectByHotKey, "INDEX HotKey (HotKey=?)"},
      {file_sql::kDeleteHotKey, "INDEX HotKey (HotKey=?)"},
      {file_sql::kSelectHotKeys, "INDEX HotKey"},
      {file_sql::kSelectAfter, "INTEGER PRIMARY KEY (rowid>? AND rowid<?)"},
  };
  for (const auto& c : cases) {
    // EXPLAIN QUERY PLAN runs nothing, so the parameters can stay unbound. The fourth column of
    // each result row holds the readable step, and the steps are joined to be searched together.
    sql::Statement plan = raw.Prepare("EXPLAIN QUERY PLAN " + std::string(c.statement));
    std::string details;
    while (plan.Step()) details += std::string(plan.Text(3)) + "; ";
    EXPECT_THAT(details, ::testing::HasSubstr(c.index)) << c.statement;
    // This text marks a sort done outside an index, which would mean that the index finds the rows
    // but does not deliver them in the wanted order.
    EXPECT_THAT(details, ::testing::Not(::testing::HasSubstr("TEMP B-TREE"))) << c.statement;
  }
}

TEST_F(FileStoreTest, AListenerMirrorsTheTableThroughEveryWrite) {
  MirrorListener mirror;
  store->ForEach([&](const TFileData& row) { mirror.rows[row.FileId] = row; });
  store->AddListener(mirror);
  // Reads the table afresh and compares it with the mirror after each group of writes, so a
  // failure names the step that reported wrongly.
  const auto check = [&](const char* step) {
    std::map<std::int32_t, TFileData> table;
    store->ForEach([&](const TFileData& row) { table[row.FileId] = row; });
    EXPECT_EQ(mirror.rows, table) << "after " << step;
  };

  for (const auto& path : kFolderRows) AddPath(path, ftAuto);
  check("inserts");
  clock.now += 0.3 / 86400;  // a fraction of a second that the table drops
  store->Insert("d:\\new\\", ftManual);
  TFileData invalid;
  // Like the fraction of a second above, the malformed byte is changed on storing. The report has
  // to carry the row as stored, not as passed in, or the mirror would differ.
  invalid.FileName = "bad\xFFname";
  invalid.FileType = ftCommand;
  store->Insert(invalid);
  check("insert of a path and of malformed text");
  store->UpdateOne("d:\\new", ftManual);
  store->UpdateOne("keyword", ftGoogle);
  check("visits");
  auto entry = store->GetOne("d:\\tools\\a.exe", ftAuto);
  entry->HotKey = "Ctrl+A";
  entry->Hot = 7;
  store->Update(*entry);
  check("update");
  store->UpdateADir("d:\\tools", "d:\\bin");
  store->UpdateAFile("d:\\bin\\a.exe", "d:\\bin\\b.exe");
  check("renames");
  FakeDecayMark mark;
  // The decay reaches the listener as one divisor, so this step tests the mirror's own division
  // against the table's.
  ASSERT_TRUE(store->AdjustHot(mark, clock.now));
  check("decay");
  // The row with this hot key now lies in d:\bin, so the key is taken away before the folder is
  // deleted; the other way round there would be nothing left to change.
  store->DeleteHotKey("Ctrl+A");
  store->DeleteADir("d:\\bin");
  store->DeleteAFile("d:\\tool");
  store->Delete(1);
  store->DeleteByType(ftGoogle);
  check("deletes");
}

TEST_F(FileStoreTest, ReportsWaitForTheCommitAndVanishWithARollback) {
  RecordingListener listener;
  store->AddListener(listener);
  std::int32_t kept = 0;
  {
    TTransaction outer(*store);
    kept = AddNamed("kept", ftCommand);
    {
      TTransaction inner(*store);
      AddNamed("dropped", ftCommand);
      store->Delete(1);
    }  // rolled back
    {
      TTransaction inner(*store);
      AddNamed("kept too", ftCommand);
      inner.Commit();
    }
    EXPECT_TRUE(listener.events.empty()) << "nothing is reported before the commit";
    outer.Commit();
  }
  // Two reports remain, in the order of the writes. Those of the inner block that was rolled back,
  // an insert and a delete, are gone, while those of the committed inner one waited for the outer
  // commit.
  ASSERT_EQ(listener.events.size(), 2u);
  EXPECT_EQ(std::get<RecordingListener::Stored>(listener.events[0]).entry.FileId, kept);
  EXPECT_EQ(std::get<RecordingListener::Stored>(listener.events[1]).entry.FileName, "kept too");
  // The rolled back block also deleted row 1; the built-in row is expected to be there still.
  EXPECT_TRUE(store->GetOne("ShutDown", ftInner));
  EXPECT_FALSE(store->GetOne("dropped", ftCommand));

  listener.events.clear();
  {
    // Leaving the block without Commit rolls back, even when nothing has failed.
    TTransaction abandoned(*store);
    AddNamed("never", ftCommand);
  }
  EXPECT_TRUE(listener.events.empty());
  EXPECT_FALSE(store->GetOne("never", ftCommand));
}

TEST_F(FileStoreTest, TransactionsEndInReverseOrder) {
  TTransaction outer(*store);
  TTransaction inner(*store);
  // The refused commit must leave both transactions usable, as they are committed in the right
  // order afterwards. A second commit of the same transaction is refused as well.
  EXPECT_THROW(outer.Commit(), std::logic_error);
  inner.Commit();
  outer.Commit();
  EXPECT_THROW(outer.Commit(), std::logic_error);
}

TEST_F(FileStoreTest, EveryListenerHearsUntilRemoved) {
  RecordingListener first, second;
  store->AddListener(first);
  store->AddListener(second);
  const std::int32_t id = AddNamed("x", ftCommand);
  store->RemoveListener(first);
  store->Delete(id);
  // Only the insert was heard: the first listener was removed before the delete, which reached the
  // second one alone.
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_THAT(second.events.back(), ::testing::VariantWith<RecordingListener::Deleted>(RecordingListener::Deleted{id}));
}

}  // namespace
}  // namespace tindrel::index::testing
