// The search as one SQL statement on an in-memory SQLite table, the
// reference that the in-memory search must answer exactly as:
//   select top 14 ... where 1 = 1 and InStr(1, LCase(FullName), LCase(word), 0) <> 0 ...
//   order by Hot desc, FileName (without case), FileId
// Shared by the search tests and the search benchmark.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/file_data.h"
#include "index/sqlite.h"
#include "text/case_fold.h"

namespace tindrel::search::testing {

class ReferenceTable {
 public:
  ReferenceTable() : connection_(":memory:", index::sql::OpenMode::kCreate) {
    const int rc = sqlite3_create_function(connection_.get(), "LCase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                           LowerFunction, nullptr, nullptr);
    if (rc != SQLITE_OK) index::sql::ThrowError(connection_.get(), rc, "registering LCase");
    connection_.Execute(
        "create table File(FileId integer primary key, FileName text not null, FullName text not null, "
        "Hot real not null)");
  }

  // For writing many rows in one transaction ("begin" ... "commit").
  index::sql::Connection& connection() { return connection_; }

  void Store(const index::TFileData& e) {
    if (!insert_) {
      insert_.emplace(connection_.Prepare("insert or replace into File(FileId, FileName, FullName, Hot) "
                                          "values(?1, ?2, ?3, ?4)"));
    }
    insert_->Bind(1, std::int64_t{e.FileId}).Bind(2, e.FileName).Bind(3, e.FullName).Bind(4, e.Hot);
    insert_->Run();
  }
  void Delete(std::int32_t id) {
    index::sql::Statement s = connection_.Prepare("delete from File where FileId = ?1");
    s.Bind(1, std::int64_t{id}).Run();
  }
  void DivideHot(double divisor) {
    index::sql::Statement s = connection_.Prepare("update File set Hot = Hot / ?1");
    s.Bind(1, divisor).Run();
  }

  std::vector<std::int32_t> Search(const std::vector<std::string>& words) {
    std::string sql = "select FileId from File where 1 = 1";
    for (std::size_t i = 0; i < words.size(); ++i) sql += " and instr(LCase(FullName), LCase(?)) <> 0";
    sql += " order by Hot desc, LCase(FileName), FileId limit 14";
    index::sql::Statement s = connection_.Prepare(sql);
    for (std::size_t i = 0; i < words.size(); ++i) s.Bind(static_cast<int>(i + 1), words[i]);
    std::vector<std::int32_t> ids;
    while (s.Step()) ids.push_back(static_cast<std::int32_t>(s.Int(0)));
    return ids;
  }

 private:
  static void LowerFunction(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string lowered = tindrel::text::ToLowerUtf8(
        text == nullptr ? "" : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
    sqlite3_result_text(context, lowered.data(), static_cast<int>(lowered.size()), SQLITE_TRANSIENT);
  }

  index::sql::Connection connection_;
  std::optional<index::sql::Statement> insert_;  // after connection_: finalized first
};

}  // namespace tindrel::search::testing
