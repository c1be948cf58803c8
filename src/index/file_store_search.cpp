// The search's own statement run by the store, for the time before the
// in-memory search holds every row, and the text functions it needs.
#include "index/file_sql.h"
#include "index/file_store.h"
#include "text/case_fold.h"

#include <algorithm>
#include <string>

namespace tindrel::index {
namespace {

std::string_view ArgumentText(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// LCase(text): lower-cased as the search lower-cases.
void LowerCase(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  const std::string lowered = text::ToLowerUtf8(ArgumentText(argv[0]));
  sqlite3_result_text(context, lowered.data(), static_cast<int>(lowered.size()), SQLITE_TRANSIENT);
}

// LCaseHolds(text, word): whether LCase(text) holds `word` (already lower-
// cased); instr(LCase(text), word) <> 0 without handing the lowered text
// back to the engine for every row. Text of ASCII only (most names) is
// compared as it is, letter case aside, without lowering a copy.
void LowerCaseHolds(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  const std::string_view text = ArgumentText(argv[0]);
  const std::string_view word = ArgumentText(argv[1]);
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                   [&](char t, char w) { return lower(t) == w; });
    sqlite3_result_int(context, found != text.end() || word.empty() ? 1 : 0);
    return;
  }
  thread_local std::string lowered;
  lowered.clear();
  text::AppendToLower(lowered, text);
  sqlite3_result_int(context, lowered.find(word) != std::string::npos ? 1 : 0);
}

// PendingHot(FileId, Hot): Hot as the decay the statement reads through
// leaves it (the store's view of the moment; Hot itself when there is none).
void PendingHot(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  const auto* view = *static_cast<const TPendingHotDecay::TView* const*>(sqlite3_user_data(context));
  const double hot = sqlite3_value_double(argv[1]);
  const auto file_id = static_cast<std::int32_t>(sqlite3_value_int64(argv[0]));
  sqlite3_result_double(context, view == nullptr ? hot : hot / view->DivisorOf(file_id));
}

}  // namespace

void TFileStore::RegisterFunctions() {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int rc = sqlite3_create_function(connection_.get(), "LCase", 1, kFlags, nullptr, LowerCase, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function(connection_.get(), "LCaseHolds", 2, kFlags, nullptr, LowerCaseHolds, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    // Not deterministic: its answer follows the decay's progress.
    rc = sqlite3_create_function(connection_.get(), "PendingHot", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, &reading_view_,
                                 PendingHot, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) sql::ThrowError(connection_.get(), rc, "registering the search's text functions");
}

namespace {

// The words lower-cased, and the conditions of the statement on them (?1..?n).
std::string WordConditions(const std::vector<std::string>& words, std::vector<std::string>& lowered) {
  std::string conditions;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    lowered.push_back(text::ToLowerUtf8(word));
    conditions += " AND LCaseHolds(FullName, ?" + std::to_string(lowered.size()) + ")";
  }
  return conditions;
}

// The order of the results: Hot descending, then the lower-cased name, then the id.
bool Better(const TFileData& a, const TFileData& b) {
  if (a.Hot != b.Hot) return a.Hot > b.Hot;
  const int c = text::ToLowerUtf8(a.FileName).compare(text::ToLowerUtf8(b.FileName));
  return c != 0 ? c < 0 : a.FileId < b.FileId;
}

}  // namespace

std::vector<TFileData> TFileStore::SearchFile(const std::vector<std::string>& words) {
  std::vector<std::string> lowered;
  const std::string conditions = WordConditions(words, lowered);
  return Reading([&](const TDecayView* view) {
    if (view != nullptr && !(lowered.empty() && view->Untouched() && NewestId() <= view->Bound())) {
      return SearchThroughDecay(conditions, lowered, *view);
    }
    // The empty line reads the Hot index from the top; words read the table
    // in its order (+Hot keeps the engine from fetching every row through
    // that index, which is slower than a scan when few rows match).
    std::string text = "SELECT " + std::string(file_sql::kColumns) + " FROM File WHERE 1 = 1" + conditions;
    text += lowered.empty() ? " ORDER BY Hot DESC" : " ORDER BY +Hot DESC";
    text += ", LCase(FileName), FileId LIMIT ?" + std::to_string(lowered.size() + 1);
    sql::Statement statement = connection_.Prepare(text);
    for (std::size_t i = 0; i < lowered.size(); ++i) statement.Bind(static_cast<int>(i + 1), lowered[i]);
    // A decay that has divided no row yet divides every Hot alike, which
    // keeps their order but may make neighbours equal, and then the names
    // decide: read on past the 14th row while rows still divide to its
    // value, and sort again.
    std::int64_t limit = 14;
    std::vector<TFileData> rows;
    for (;;) {
      statement.Bind(static_cast<int>(lowered.size() + 1), view == nullptr ? limit : limit * 4);
      rows = ReadRows(statement, view);
      if (view == nullptr || rows.size() < static_cast<std::size_t>(limit * 4) || rows[13].Hot > rows.back().Hot) break;
      limit *= 4;
    }
    std::stable_sort(rows.begin(), rows.end(), Better);
    if (rows.size() > 14) rows.resize(14);
    return rows;
  });
}

std::vector<TFileData> TFileStore::SearchThroughDecay(const std::string& conditions,
                                                      const std::vector<std::string>& lowered, const TDecayView& view) {
  // Rows divided and rows not yet divided side by side: the order is that of
  // Hot as the decay leaves each row, so every row is read (words read them
  // all anyway).
  sql::Statement statement = connection_.Prepare("SELECT " + std::string(file_sql::kColumns) +
                                                 " FROM File WHERE 1 = 1" + conditions +
                                                 " ORDER BY PendingHot(FileId, Hot) DESC, LCase(FileName), FileId LIMIT 14");
  for (std::size_t i = 0; i < lowered.size(); ++i) statement.Bind(static_cast<int>(i + 1), lowered[i]);
  std::vector<TFileData> rows = ReadRows(statement, &view);
  std::stable_sort(rows.begin(), rows.end(), Better);
  return rows;
}

}  // namespace tindrel::index
