// The statements of the index store, in one place so that tests can ask the
// engine how it runs them (every lookup by name or path must use an index).
//
// Lookups bind the case-folded name or path (NameKey, PathKey). Lookups that
// also test FileType write it as +FileType: the unary plus keeps the engine
// from choosing the coarse CmdType index over CmdName or FilePath. Lookups by
// name repeat the condition of the CmdName index, so the engine knows the
// index holds every row they can match.
#pragma once

#include <string>
#include <string_view>

namespace tindrel::index::file_sql {

#define TINDREL_FILE_COLUMNS \
  "FileId, FileName, FullName, FilePath, FileExt, FileParam, FileType, VisitTime, VisitCount, Hot, HotKey"

// Every select and RETURNING clause of whole entries lists the columns in this order.
inline constexpr std::string_view kColumns = TINDREL_FILE_COLUMNS;

// The blank table: every column but HotKey (SyncDb adds it), FileExt and
// FileParam nullable as in the built-in rows. FileId is the rowid;
// AUTOINCREMENT keeps ids of deleted rows from coming back.
//
// NameKey and PathKey hold FileName and FilePath case-folded over all of
// Unicode (text/case_fold.h); the store writes them with every row, and
// lookups by name or path compare the keys with the built-in binary
// collation. So the file needs nothing only this program registers: any
// SQLite tool can read, sort, check and vacuum it. The index on names holds
// only the kinds looked up by name (files are looked up by path), which
// spares a reindex one index of random keys.
#define TINDREL_FILE_TABLE_COLUMNS                                \
  "("                                                             \
  "FileId INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT, " \
  "FileName TEXT NOT NULL, "                                      \
  "FullName TEXT NOT NULL, "                                      \
  "FilePath TEXT NOT NULL, "                                      \
  "FileExt TEXT, "                                                \
  "FileParam TEXT, "                                              \
  "FileType INTEGER NOT NULL DEFAULT 0, "                         \
  "VisitTime TEXT NOT NULL, "                                     \
  "VisitCount INTEGER NOT NULL DEFAULT 0, "                       \
  "Hot REAL NOT NULL DEFAULT 0, "                                 \
  "NameKey TEXT NOT NULL DEFAULT '', "                            \
  "PathKey TEXT NOT NULL DEFAULT '')"
#define TINDREL_HOT_KEY_COLUMN "HotKey TEXT NOT NULL DEFAULT '' COLLATE NOCASE"
#define TINDREL_FILE_INDEXES                                         \
  "CREATE INDEX CmdName ON File(NameKey) WHERE FileType NOT IN (1, 2);" \
  "CREATE INDEX FilePath ON File(PathKey);"                          \
  "CREATE INDEX FileExt ON File(FileExt);"                           \
  "CREATE INDEX FileParam ON File(FileParam);"                       \
  "CREATE INDEX CmdType ON File(FileType);"                          \
  "CREATE INDEX VisitTime ON File(VisitTime);"                       \
  "CREATE INDEX VisitCount ON File(VisitCount);"                     \
  "CREATE INDEX Hot ON File(Hot);"

inline constexpr const char* kCreateBlankTable = "CREATE TABLE File" TINDREL_FILE_TABLE_COLUMNS ";" TINDREL_FILE_INDEXES;
// A table of the current layout under another name, with HotKey, for a
// rebuild that fills it before it takes the name File and its indexes.
inline constexpr const char* kCreateRebuiltTable =
    "CREATE TABLE FileRebuilt" TINDREL_FILE_TABLE_COLUMNS ";"
    "ALTER TABLE FileRebuilt ADD COLUMN " TINDREL_HOT_KEY_COLUMN;
inline constexpr const char* kCreateIndexes = TINDREL_FILE_INDEXES;
// Drops what kCreateIndexes creates, for a large write that builds them again
// after it.
inline constexpr const char* kDropIndexes =
    "DROP INDEX CmdName; DROP INDEX FilePath; DROP INDEX FileExt; DROP INDEX FileParam; DROP INDEX CmdType; "
    "DROP INDEX VisitTime; DROP INDEX VisitCount; DROP INDEX Hot;";

inline constexpr const char* kAddFullName = "ALTER TABLE File ADD COLUMN FullName TEXT NOT NULL DEFAULT ''";
// Hot key texts are ASCII key names; the built-in NOCASE suffices.
inline constexpr const char* kAddHotKey = "ALTER TABLE File ADD COLUMN " TINDREL_HOT_KEY_COLUMN;
#undef TINDREL_FILE_TABLE_COLUMNS
#undef TINDREL_FILE_INDEXES
#undef TINDREL_HOT_KEY_COLUMN
// Only the few entries with a hot key are in this index, so it costs a write
// of an entry without one nothing, and a hot key press finds its entry at once
// instead of reading the whole table. Statements on HotKey add "HotKey <> ''"
// so that the engine knows the index holds every row they can match.
inline constexpr const char* kCreateHotKeyIndex =
    "CREATE INDEX IF NOT EXISTS HotKey ON File(HotKey) WHERE HotKey <> ''";

// Named values of the store itself (versions, marks), beside the entries.
inline constexpr const char* kCreateMeta =
    "CREATE TABLE IF NOT EXISTS Meta(Name TEXT PRIMARY KEY NOT NULL, Value TEXT NOT NULL) WITHOUT ROWID";
inline constexpr std::string_view kSelectMeta = "SELECT Value FROM Meta WHERE Name = ?1";
inline constexpr std::string_view kUpsertMeta =
    "INSERT INTO Meta(Name, Value) VALUES(?1, ?2) ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value";

// The search's snapshot (file_store.h): the Meta name of its mark, and the
// journal of rows rewritten or removed while the mark stands. Triggers
// write it, so that every connection's and every tool's writes are in it.
// Rows added need no journal: their ids are above the mark's newest.
inline constexpr std::string_view kSearchSnapshotName = "SearchSnapshot";
inline constexpr const char* kCreateSearchJournal =
    "CREATE TABLE IF NOT EXISTS SearchJournal(FileId INTEGER PRIMARY KEY);"
    "CREATE TRIGGER IF NOT EXISTS SearchJournalUpdate AFTER UPDATE ON File "
    "WHEN EXISTS (SELECT 1 FROM Meta WHERE Name = 'SearchSnapshot') "
    "BEGIN INSERT OR IGNORE INTO SearchJournal(FileId) VALUES (OLD.FileId), (NEW.FileId); END;"
    "CREATE TRIGGER IF NOT EXISTS SearchJournalDelete AFTER DELETE ON File "
    "WHEN EXISTS (SELECT 1 FROM Meta WHERE Name = 'SearchSnapshot') "
    "BEGIN INSERT OR IGNORE INTO SearchJournal(FileId) VALUES (OLD.FileId); END;";
// Both triggers, on table File as it is now: a table rebuilt since the mark
// lost them, and with them the journal's worth.
inline constexpr std::string_view kCountSearchJournalTriggers =
    "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'File' "
    "AND name IN ('SearchJournalUpdate', 'SearchJournalDelete')";
inline constexpr std::string_view kDropSearchSnapshotMark = "DELETE FROM Meta WHERE Name = 'SearchSnapshot'";
inline constexpr std::string_view kSelectJournaled = "SELECT FileId FROM SearchJournal ORDER BY FileId LIMIT ?1";
inline constexpr std::string_view kSelectSearchedJournaled =
    "SELECT FileId, FileName, FullName, Hot FROM File WHERE FileId IN (SELECT FileId FROM SearchJournal) "
    "ORDER BY FileId";
inline constexpr std::string_view kCountJournaled = "SELECT count(*) FROM SearchJournal";
inline constexpr std::string_view kCountAfter = "SELECT count(*) FROM File WHERE FileId > ?1";

#define TINDREL_INSERT_INTO                                                                                    \
  " INTO File(FileName, FullName, FilePath, FileExt, FileParam, FileType, VisitTime, VisitCount, Hot, HotKey, " \
  "NameKey, PathKey) VALUES"
inline constexpr std::string_view kInsert =
    "INSERT" TINDREL_INSERT_INTO "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
// The values of one row of kInsert, in the order of its parameters.
inline constexpr int kInsertValues = 12;
// Rows of one statement of a batch insert. The work of a statement itself
// (reading and writing back the AUTOINCREMENT counter, starting and ending)
// is then paid once for this many rows; 64 rows of 12 values stay under the
// 999 parameters of the smallest SQLite builds.
inline constexpr int kInsertBlockRows = 64;
// kInsert with `rows` lists of values: ?1..?12 the first row, ?13..?24 the
// second, and so on.
//
// OR FAIL: a statement of many rows that may stop half-way with ABORT (the
// default) has the engine copy every page it changes aside first, to undo
// its own part alone; that doubles the writing. A failure ends the whole
// batch anyway, whose transaction or savepoint then undoes it all.
inline std::string InsertBlock(int rows) {
  std::string text = "INSERT OR FAIL" TINDREL_INSERT_INTO;
  for (int row = 0; row < rows; ++row) {
    text += row == 0 ? "(" : ", (";
    for (int value = 1; value <= kInsertValues; ++value) {
      if (value > 1) text += ", ";
      text += '?' + std::to_string(row * kInsertValues + value);
    }
    text += ')';
  }
  return text;
}
#undef TINDREL_INSERT_INTO
inline constexpr std::string_view kUpdate =
    "UPDATE File SET FileName = ?1, FullName = ?2, FilePath = ?3, FileExt = ?4, FileParam = ?5, FileType = ?6, "
    "VisitTime = ?7, VisitCount = ?8, Hot = ?9, HotKey = ?10, NameKey = ?11, PathKey = ?12 WHERE FileId = ?13 "
    "RETURNING " TINDREL_FILE_COLUMNS;
inline constexpr std::string_view kDelete = "DELETE FROM File WHERE FileId = ?1 RETURNING FileId";

inline constexpr std::string_view kSelectByPath =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE PathKey = ?1 AND +FileType = ?2 ORDER BY FileId LIMIT 1";
inline constexpr std::string_view kSelectByName =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE NameKey = ?1 AND FileType NOT IN (1, 2) AND +FileType = ?2 ORDER BY "
    "FileId LIMIT 1";
inline constexpr std::string_view kIsExist = "SELECT 1 FROM File WHERE PathKey = ?1 LIMIT 1";
inline constexpr std::string_view kSelectByHotKey =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE HotKey = ?1 AND HotKey <> '' ORDER BY FileId LIMIT 1";
inline constexpr std::string_view kSelectHotKeys = "SELECT HotKey FROM File WHERE HotKey <> ''";
inline constexpr std::string_view kSelectById = "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE FileId = ?1";
inline constexpr std::string_view kSelectAll = "SELECT " TINDREL_FILE_COLUMNS " FROM File ORDER BY FileId";
// What the in-memory search keeps of each row.
inline constexpr std::string_view kSelectSearched = "SELECT FileId, FileName, FullName, Hot FROM File ORDER BY FileId";
inline constexpr std::string_view kSelectAfter =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE FileId > ?1 AND FileId < ?2 ORDER BY FileId";
inline constexpr std::string_view kCountRows = "SELECT count(*) FROM File";

inline constexpr std::string_view kSelectByType =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE FileType = ?1 ORDER BY FileId";
inline constexpr std::string_view kDeleteByType = "DELETE FROM File WHERE FileType = ?1 RETURNING FileId";
// The rows of a kind as stored (the visit time as its text), with their keys.
inline constexpr std::string_view kSelectKindRows =
    "SELECT FileId, FileName, FullName, FilePath, FileExt, FileParam, VisitTime, VisitCount, Hot, HotKey, NameKey, "
    "PathKey FROM File WHERE FileType = ?1";
// The paths that rows of the other kinds hold. Two ranges of the kind's
// index, not a scan of the table.
inline constexpr std::string_view kSelectOtherKindKeys =
    "SELECT PathKey FROM File WHERE FileType < ?1 UNION ALL SELECT PathKey FROM File WHERE FileType > ?1";
inline constexpr std::string_view kDeleteHotKey =
    "UPDATE File SET HotKey = '' WHERE HotKey = ?1 AND HotKey <> '' RETURNING " TINDREL_FILE_COLUMNS;
inline constexpr std::string_view kDeleteAFile = "DELETE FROM File WHERE PathKey = ?1 RETURNING FileId";

// Rows at or below a folder, by the folded keys: ?1 the folder, ?2 the folder
// + "\", ?3 the folder + "]". In binary order the paths below the folder are
// exactly those from ?2 up to ?3 ("]" follows "\"), so d:\tools2 is not below
// d:\tools.
#define TINDREL_AT_OR_BELOW "(PathKey = ?1 OR (PathKey >= ?2 AND PathKey < ?3))"
inline constexpr std::string_view kDeleteADir = "DELETE FROM File WHERE " TINDREL_AT_OR_BELOW " RETURNING FileId";
// ?4 the new folder, ?5 its key. The rest of each path is kept by its count
// of characters; folding keeps that count, so path and key cut alike.
inline constexpr std::string_view kUpdateADir =
    "UPDATE File SET FilePath = ?4 || substr(FilePath, length(?1) + 1), "
    "PathKey = ?5 || substr(PathKey, length(?1) + 1) WHERE " TINDREL_AT_OR_BELOW " RETURNING " TINDREL_FILE_COLUMNS;
#undef TINDREL_AT_OR_BELOW
// The key, path, kind and id of the rows below a folder (?1 the folder + "\",
// ?2 the folder + "]"), in the order of their keys: what a reconcile holds
// against a listing of the disk.
inline constexpr std::string_view kSelectPathsBelow =
    "SELECT PathKey, FilePath, FileType, FileId FROM File WHERE PathKey >= ?1 AND PathKey < ?2 ORDER BY PathKey";

inline constexpr std::string_view kUpdateAFile =
    "UPDATE File SET FileName = ?1, FullName = ?2, FilePath = ?3, FileExt = ?4, NameKey = ?6, PathKey = ?7 "
    "WHERE PathKey = ?5 RETURNING " TINDREL_FILE_COLUMNS;

// A Hot of 0 stays 0, so those rows need no rewriting.
inline constexpr std::string_view kAdjustHot = "UPDATE File SET Hot = Hot / 3 WHERE Hot <> 0";
// One step of the decay in steps: the rows with ids in (?1, ?2].
inline constexpr std::string_view kDivideHotRange =
    "UPDATE File SET Hot = Hot / 3 WHERE FileId > ?1 AND FileId <= ?2 AND Hot <> 0";
// The id ?2 + 1 rows after ?1: where a step of that many rows ends.
inline constexpr std::string_view kNthIdAfter =
    "SELECT FileId FROM File WHERE FileId > ?1 ORDER BY FileId LIMIT 1 OFFSET ?2";
inline constexpr std::string_view kNewestId = "SELECT max(FileId) FROM File";
inline constexpr std::string_view kSelectHot = "SELECT Hot FROM File WHERE FileId = ?1";
inline constexpr std::string_view kSetHot = "UPDATE File SET Hot = ?2 WHERE FileId = ?1";
inline constexpr std::string_view kSeedExists =
    "SELECT 1 FROM File WHERE NameKey = ?1 AND FileType NOT IN (1, 2) AND +FileType = 0 LIMIT 1";
// The next ?2 named rows after the row ?1, for spelling their names anew.
inline constexpr std::string_view kSelectNamesAfter =
    "SELECT FileId, FileName, FullName FROM File WHERE FileId > ?1 AND FileName <> '' ORDER BY FileId LIMIT ?2";
inline constexpr std::string_view kSetFullName =
    "UPDATE File SET FullName = ?1 WHERE FileId = ?2 RETURNING " TINDREL_FILE_COLUMNS;
inline constexpr std::string_view kDataVersion = "PRAGMA data_version";

#undef TINDREL_FILE_COLUMNS

}  // namespace tindrel::index::file_sql
