// The statements of the index store, in one place so that tests can ask the
// engine how it runs them (every lookup by name or path must use an index).
//
// Lookups that also test FileType write it as +FileType: the unary plus keeps
// the engine from choosing the coarse CmdType index over CmdName or FilePath.
#pragma once

#include <string_view>

namespace tindrel::index::file_sql {

#define TINDREL_FILE_COLUMNS \
  "FileId, FileName, FullName, FilePath, FileExt, FileParam, FileType, VisitTime, VisitCount, Hot, HotKey"

// Every select and RETURNING clause of whole entries lists the columns in this order.
inline constexpr std::string_view kColumns = TINDREL_FILE_COLUMNS;

// The blank table: every column but HotKey (SyncDb adds it), FileExt and
// FileParam nullable as in the built-in rows. FileId is the rowid;
// AUTOINCREMENT keeps ids of deleted rows from coming back.
inline constexpr const char* kCreateBlankTable =
    "CREATE TABLE File("
    "FileId INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT, "
    "FileName TEXT NOT NULL COLLATE UNICODE_NOCASE, "
    "FullName TEXT NOT NULL COLLATE UNICODE_NOCASE, "
    "FilePath TEXT NOT NULL COLLATE UNICODE_NOCASE, "
    "FileExt TEXT COLLATE UNICODE_NOCASE, "
    "FileParam TEXT COLLATE UNICODE_NOCASE, "
    "FileType INTEGER NOT NULL DEFAULT 0, "
    "VisitTime TEXT NOT NULL, "
    "VisitCount INTEGER NOT NULL DEFAULT 0, "
    "Hot REAL NOT NULL DEFAULT 0);"
    "CREATE INDEX CmdName ON File(FileName);"
    "CREATE INDEX FilePath ON File(FilePath);"
    "CREATE INDEX FileExt ON File(FileExt);"
    "CREATE INDEX FileParam ON File(FileParam);"
    "CREATE INDEX CmdType ON File(FileType);"
    "CREATE INDEX VisitTime ON File(VisitTime);"
    "CREATE INDEX VisitCount ON File(VisitCount);"
    "CREATE INDEX Hot ON File(Hot);";

inline constexpr const char* kAddFullName =
    "ALTER TABLE File ADD COLUMN FullName TEXT NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE";
inline constexpr const char* kAddHotKey =
    "ALTER TABLE File ADD COLUMN HotKey TEXT NOT NULL DEFAULT '' COLLATE UNICODE_NOCASE";
// Only the few entries with a hot key are in this index, so it costs a write
// of an entry without one nothing, and a hot key press finds its entry at once
// instead of reading the whole table. Statements on HotKey add "HotKey <> ''"
// so that the engine knows the index holds every row they can match.
inline constexpr const char* kCreateHotKeyIndex =
    "CREATE INDEX IF NOT EXISTS HotKey ON File(HotKey) WHERE HotKey <> ''";

inline constexpr std::string_view kInsert =
    "INSERT INTO File(FileName, FullName, FilePath, FileExt, FileParam, FileType, VisitTime, VisitCount, Hot, "
    "HotKey) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
inline constexpr std::string_view kUpdate =
    "UPDATE File SET FileName = ?1, FullName = ?2, FilePath = ?3, FileExt = ?4, FileParam = ?5, FileType = ?6, "
    "VisitTime = ?7, VisitCount = ?8, Hot = ?9, HotKey = ?10 WHERE FileId = ?11 RETURNING " TINDREL_FILE_COLUMNS;
inline constexpr std::string_view kDelete = "DELETE FROM File WHERE FileId = ?1 RETURNING FileId";

inline constexpr std::string_view kSelectByPath =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE FilePath = ?1 AND +FileType = ?2 ORDER BY FileId LIMIT 1";
inline constexpr std::string_view kSelectByName =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE FileName = ?1 AND +FileType = ?2 ORDER BY FileId LIMIT 1";
inline constexpr std::string_view kIsExist = "SELECT 1 FROM File WHERE FilePath = ?1 LIMIT 1";
inline constexpr std::string_view kSelectByHotKey =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE HotKey = ?1 AND HotKey <> '' ORDER BY FileId LIMIT 1";
inline constexpr std::string_view kSelectHotKeys = "SELECT HotKey FROM File WHERE HotKey <> ''";
inline constexpr std::string_view kSelectById = "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE FileId = ?1";
inline constexpr std::string_view kSelectAll = "SELECT " TINDREL_FILE_COLUMNS " FROM File ORDER BY FileId";
inline constexpr std::string_view kSelectAfter =
    "SELECT " TINDREL_FILE_COLUMNS " FROM File WHERE FileId > ?1 ORDER BY FileId";
inline constexpr std::string_view kCountRows = "SELECT count(*) FROM File";

inline constexpr std::string_view kDeleteByType = "DELETE FROM File WHERE FileType = ?1 RETURNING FileId";
inline constexpr std::string_view kDeleteHotKey =
    "UPDATE File SET HotKey = '' WHERE HotKey = ?1 AND HotKey <> '' RETURNING " TINDREL_FILE_COLUMNS;
inline constexpr std::string_view kDeleteAFile = "DELETE FROM File WHERE FilePath = ?1 RETURNING FileId";

// Rows at or below a folder: ?1 the folder, ?2 the folder + "\", ?3 the
// folder + "]". The range [?1, ?3) holds, by the collation, the folder, the
// paths below it, and siblings whose names go on with a character below "\"
// (d:\tools2); the last test keeps the folder and what lies from ?2 on.
#define TINDREL_AT_OR_BELOW "FilePath >= ?1 AND FilePath < ?3 AND (FilePath = ?1 OR FilePath >= ?2)"
inline constexpr std::string_view kDeleteADir = "DELETE FROM File WHERE " TINDREL_AT_OR_BELOW " RETURNING FileId";
// ?4 the new folder; the rest of each path is kept by its count of characters.
inline constexpr std::string_view kUpdateADir =
    "UPDATE File SET FilePath = ?4 || substr(FilePath, length(?1) + 1) WHERE " TINDREL_AT_OR_BELOW
    " RETURNING " TINDREL_FILE_COLUMNS;
#undef TINDREL_AT_OR_BELOW

inline constexpr std::string_view kUpdateAFile =
    "UPDATE File SET FileName = ?1, FullName = ?2, FilePath = ?3, FileExt = ?4 WHERE FilePath = ?5 RETURNING "
    TINDREL_FILE_COLUMNS;

// A Hot of 0 stays 0, so those rows need no rewriting.
inline constexpr std::string_view kAdjustHot = "UPDATE File SET Hot = Hot / 3 WHERE Hot <> 0";
inline constexpr std::string_view kSeedExists = "SELECT 1 FROM File WHERE FileName = ?1 AND +FileType = 0 LIMIT 1";
inline constexpr std::string_view kSetFullName =
    "UPDATE File SET FullName = ?1 WHERE FileId = ?2 RETURNING " TINDREL_FILE_COLUMNS;
inline constexpr std::string_view kDataVersion = "PRAGMA data_version";

#undef TINDREL_FILE_COLUMNS

}  // namespace tindrel::index::file_sql
