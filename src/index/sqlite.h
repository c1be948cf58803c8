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
  explicit StoreError(const std::string& what) : std::runtime_error(what) {}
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

// The collation of every text column: equal and ordered as the texts' Unicode
// case folding (text/case_fold.h), so É = é and Ω = ω, and an index on the
// column serves = and ranges. Every connection registers it.
inline constexpr const char* kUnicodeNocase = "UNICODE_NOCASE";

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
