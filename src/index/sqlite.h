// A thin RAII layer over the SQLite C API for the index store: a connection,
// prepared statements with bound parameters, and errors that say which
// statement failed and why.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tindrel::index::sql {

// Text as the table holds it once bound: malformed UTF-8 sequences become
// U+FFFD, valid text stays as it is (callers skip the copy for text that
// text::IsValidUtf8 accepts).
std::string AsStoredText(std::string_view text);

// Every failure of the database: opening, preparing, running a statement.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
  // SQLite's primary result code (SQLITE_BUSY, SQLITE_CORRUPT...), 0 when the
  // failure is not the engine's.
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// The file is no index: not a database at all, a damaged one, or a database
// of something else. Unlike every other failure (locked, read-only, a full
// disk), this one does not go away by trying again.
class NotAnIndexError : public StoreError {
 public:
  using StoreError::StoreError;
};

// A prepared statement, kept for reuse. Bind, then Step until it returns
// false; Reset (or a ResetOnExit) makes it ready again and releases what it
// holds, so a finished read leaves no snapshot open.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Text must be UTF-8; malformed sequences are stored as U+FFFD.
  Statement& Bind(int index, std::string_view text);
  // The same without a copy: `text` must stay as it is until the statement
  // is reset (the many values of a batch insert).
  Statement& BindKept(int index, std::string_view text);
  // BindKept for text already known to be valid UTF-8 (text::IsValidUtf8):
  // a batch checks its rows once, before the write lock.
  Statement& BindValid(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, double value);

  // Runs one step: true when a row is ready to read, false when done.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();
  void Reset() noexcept;

  std::string_view Text(int column) const;  // "" for Null
  std::int64_t Int(int column) const;
  double Real(int column) const;
  bool IsNumber(int column) const;  // integer or real
  bool IsInteger(int column) const;
  bool IsText(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  std::string sql_;
};

// Resets a statement when the scope ends, on every path.
class ResetOnExit {
 public:
  explicit ResetOnExit(Statement& statement) noexcept : statement_(statement) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { statement_.Reset(); }

 private:
  Statement& statement_;
};

enum class OpenMode { kExisting, kCreate };

// The collation the text columns of earlier index files were declared with:
// equal and ordered as the texts' Unicode case folding (text/case_fold.h).
// Files made now do not use it; every connection registers it so that an
// earlier file can still be read and rebuilt.
inline constexpr const char* kUnicodeNocase = "UNICODE_NOCASE";
// A function giving a text's case folding, for statements that fill the
// key columns of many rows at once. Never used in the schema.
inline constexpr const char* kFoldFunction = "tindrel_fold";

class Connection {
 public:
  Connection(const std::filesystem::path& file, OpenMode mode);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  sqlite3* get() const noexcept { return db_; }

  // Runs statements without parameters (schema, pragmas, transaction control).
  void Execute(const char* sql);
  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }

  std::int64_t LastInsertRowId() const noexcept;

 private:
  sqlite3* db_ = nullptr;
};

// The message of a failed call: what was attempted, SQLite's text and code.
[[noreturn]] void ThrowError(sqlite3* db, int code, std::string_view what);

}  // namespace tindrel::index::sql
