/*
 * Wraps the SQLite calls of the index store and turns their failures into exceptions that name the
 * statement. A Connection registers its collation and folding function while it is constructed, so
 * both exist before a Statement can be prepared on it. A Statement is then bound, stepped, read
 * and reset in that order. Failed calls on a statement go through ThrowError to ThrowCoded, where
 * the primary result code picks the exception type.
 */
#include "index/sqlite.h"

#include "text/case_fold.h"
#include "text/utf.h"

#include <utility>

namespace tindrel::index::sql {
namespace {

// SQLite hands over byte counts and promises no terminating zero, so the views are built from
// pointer and length.
int CompareUnicodeNocase(void*, int a_size, const void* a, int b_size, const void* b) {
  return text::CompareFoldCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(a_size)),
                               std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(b_size)));
}

void FoldFunction(sqlite3_context* context, int, sqlite3_value** values) {
  // The text must be fetched before its byte count, as fetching may convert the value and change
  // its length. SQL NULL gives a null pointer here and stays NULL.
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  if (!data) {
    sqlite3_result_null(context);
    return;
  }
  const std::string folded = text::FoldCase(
      std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since `folded` is gone once this returns.
  sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A damaged file or one that is no database at all says so by these codes.
[[noreturn]] void ThrowCoded(const std::string& message, int code) {
  // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, is 2 * 256
  // + 5 and masks to 5, SQLITE_BUSY.
  const int primary = code & 0xFF;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) throw NotAnIndexError(message, primary);
  throw StoreError(message, primary);
}

}  // namespace

// With a connection, text and code come from its last error and `code` is ignored, so call this
// before another call on `db` replaces that error. With a null `db`, `code` supplies both.
void ThrowError(sqlite3* db, int code, std::string_view what) {
  std::string message(what);
  message += ": ";
  message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  message += " (SQLite code ";
  message += std::to_string(db ? sqlite3_extended_errcode(db) : code);
  message += ")";
  ThrowCoded(message, db ? sqlite3_extended_errcode(db) : code);
}

Statement::Statement(sqlite3* db, std::string_view sql) : sql_(sql) {
  // The length is passed because a view need not end in a zero. With no tail pointer asked for,
  // only the first statement in `sql` is compiled.
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement_, nullptr);
  if (rc != SQLITE_OK) {
    // A constructor that throws gets no destructor call, so the handle is released here;
    // finalizing a null one does nothing.
    sqlite3_finalize(statement_);
    ThrowError(db, rc, "preparing \"" + sql_ + "\"");
  }
}

// The source is left with a null handle, so its destructor cannot finalize the statement that
// moved here.
Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), sql_(std::move(other.sql_)) {}

Statement::~Statement() { sqlite3_finalize(statement_); }

std::string AsStoredText(std::string_view text) { return text::ToValidUtf8(text); }

Statement& Statement::Bind(int index, std::string_view text) {
  int rc = SQLITE_OK;
  if (text::IsValidUtf8(text)) {
    rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    // `valid` ends with this branch, so the binding has to be a copy.
    const std::string valid = AsStoredText(text);
    rc = sqlite3_bind_text64(statement_, index, valid.data(), valid.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) ThrowError(sqlite3_db_handle(statement_), rc, "binding a value of \"" + sql_ + "\"");
  return *this;
}

Statement& Statement::BindKept(int index, std::string_view text) {
  // Repaired text would be a temporary that nobody keeps alive, so malformed input takes the
  // copying path of Bind.
  if (!text::IsValidUtf8(text)) return Bind(index, text);
  return BindValid(index, text);
}

Statement& Statement::BindValid(int index, std::string_view text) {
  // SQLITE_STATIC stores only the pointer: the bytes are read during Step, and changing or freeing
  // them earlier would corrupt what is written.
  const int rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK) ThrowError(sqlite3_db_handle(statement_), rc, "binding a value of \"" + sql_ + "\"");
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(statement_, index, value);
  if (rc != SQLITE_OK) ThrowError(sqlite3_db_handle(statement_), rc, "binding a value of \"" + sql_ + "\"");
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  const int rc = sqlite3_bind_double(statement_, index, value);
  if (rc != SQLITE_OK) ThrowError(sqlite3_db_handle(statement_), rc, "binding a value of \"" + sql_ + "\"");
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  ThrowError(sqlite3_db_handle(statement_), rc, "running \"" + sql_ + "\"");
}

void Statement::Run() {
  // Resets even when Step throws. It also clears the bindings, so parameters must be bound again
  // before the next Run.
  ResetOnExit reset(*this);
  while (Step()) {
  }
}

void Statement::Reset() noexcept {
  // The result is ignored because sqlite3_reset repeats the error of the last step, which Step has
  // already thrown. A reset alone keeps the bindings, and with them the pointers of BindValid.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

// The view points into SQLite's own memory and lasts until the next Step or Reset, so copy what
// must live longer.
std::string_view Statement::Text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!data) return {};
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::Real(int column) const { return sqlite3_column_double(statement_, column); }

bool Statement::IsNumber(int column) const {
  // Ask for the type before reading the column as another type: after a conversion SQLite leaves
  // this answer undefined.
  const int type = sqlite3_column_type(statement_, column);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

bool Statement::IsInteger(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_INTEGER; }

bool Statement::IsText(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_TEXT; }

Connection::Connection(const std::filesystem::path& file, OpenMode mode) {
  const std::u8string name = file.u8string();
  // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it at the same
  // time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == OpenMode::kCreate) flags |= SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle that must be closed. The message belongs to that
    // handle, so it is copied first.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(std::exchange(db_, nullptr));
    ThrowCoded("cannot open the index database " + std::string(name.begin(), name.end()) + ": " + message, rc);
  }
  sqlite3_extended_result_codes(db_, 1);
  const int collation_rc =
      sqlite3_create_collation_v2(db_, kUnicodeNocase, SQLITE_UTF8, nullptr, CompareUnicodeNocase, nullptr);
  if (collation_rc != SQLITE_OK) {
    sqlite3_close_v2(std::exchange(db_, nullptr));
    throw StoreError("cannot register the collation " + std::string(kUnicodeNocase) + ": " +
                     sqlite3_errstr(collation_rc));
  }
  // DETERMINISTIC lets SQLite reuse a result for equal input; DIRECTONLY bars the function from
  // triggers, views and the schema.
  const int function_rc = sqlite3_create_function_v2(db_, kFoldFunction, 1,
                                                     SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                                     FoldFunction, nullptr, nullptr, nullptr);
  if (function_rc != SQLITE_OK) {
    sqlite3_close_v2(std::exchange(db_, nullptr));
    throw StoreError("cannot register the function " + std::string(kFoldFunction) + ": " +
                     sqlite3_errstr(function_rc));
  }
}

// With close_v2, statements still alive keep the connection's resources until the last of them is
// finalized.
Connection::~Connection() { sqlite3_close_v2(db_); }

// Several statements may be separated by semicolons. The run stops at the first failure, and
// outside a transaction the earlier ones stay in effect.
void Connection::Execute(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    ThrowCoded(std::string("running \"") + sql + "\": " + text + " (SQLite code " + std::to_string(rc) + ")", rc);
  }
}

std::int64_t Connection::LastInsertRowId() const noexcept { return sqlite3_last_insert_rowid(db_); }

}  // namespace tindrel::index::sql
