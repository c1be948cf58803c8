// The mark and journal of the search's snapshot (file_store.h).
#include "index/file_sql.h"
#include "index/file_store.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace tindrel::index {
namespace {

// The mark as Meta holds it: "<token> <newest id>".
std::optional<TFileStore::TSearchSnapshotMark> ParseMark(std::string_view text) {
  TFileStore::TSearchSnapshotMark mark;
  const char* const end = text.data() + text.size();
  const auto token = std::from_chars(text.data(), end, mark.token);
  // The end is tested before *token.ptr is read, so a text holding only a number, such as "17",
  // gives no mark and nothing past the text is touched.
  if (token.ec != std::errc() || token.ptr == end || *token.ptr != ' ') return std::nullopt;
  const auto newest = std::from_chars(token.ptr + 1, end, mark.newest_id);
  // The second number must reach the end of the text: "17 250" is a mark, "17 250x" is none.
  if (newest.ec != std::errc() || newest.ptr != end) return std::nullopt;
  return mark;
}

}  // namespace

TReadTransaction::TReadTransaction(TFileStore& store) : store_(store) {
  // A non-empty pending_ means a write transaction is open, and SQLite refuses a BEGIN inside
  // another one.
  if (!store_.pending_.empty()) throw std::logic_error("a read transaction inside a write transaction");
  store_.connection_.Execute("BEGIN");
}

TReadTransaction::~TReadTransaction() {
  // Nothing was written, so ending it either way loses nothing; a failed
  // end must not leave the connection inside it.
  if (sqlite3_exec(store_.connection_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(store_.connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

// The caller's transaction covers all the steps, so an emptied journal and the mark it belongs to
// become visible together. The journal restarts from nothing here, and the newest id is taken in
// the same transaction, so rows added later have to be told by their id.
TFileStore::TSearchSnapshotMark TFileStore::MarkSearchSnapshot(std::uint64_t token) {
  if (pending_.empty()) throw std::logic_error("the snapshot mark is set inside a transaction");
  connection_.Execute(file_sql::kCreateSearchJournal);
  connection_.Execute("DELETE FROM SearchJournal");
  const TSearchSnapshotMark mark{token, NewestId()};
  // Token 17 with newest id 250 is stored as "17 250", the one form ParseMark accepts.
  SetMeta(file_sql::kSearchSnapshotName, std::to_string(mark.token) + ' ' + std::to_string(mark.newest_id));
  return mark;
}

void TFileStore::DropSearchSnapshotMark() {
  // No table Meta (a file not yet brought up to date), no mark.
  sql::Statement meta = connection_.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Meta'");
  if (meta.Step()) connection_.Prepare(file_sql::kDropSearchSnapshotMark).Run();
}

std::optional<TFileStore::TSearchSnapshotMark> TFileStore::StandingSearchSnapshotMark() {
  sql::Statement triggers = connection_.Prepare(file_sql::kCountSearchJournalTriggers);
  // With either trigger gone, changes may have passed unjournaled, so a mark still in Meta is not
  // relied on.
  if (SingleNumber(triggers) != 2) return std::nullopt;
  const std::optional<std::string> text = GetMeta(file_sql::kSearchSnapshotName);
  return text ? ParseMark(*text) : std::nullopt;
}

std::optional<TFileStore::TSearchSnapshotChanges> TFileStore::SearchSnapshotChanges(std::size_t limit) {
  const std::optional<TSearchSnapshotMark> mark = StandingSearchSnapshotMark();
  if (!mark) return std::nullopt;
  TSearchSnapshotChanges changes{*mark, {}};
  sql::Statement journaled = connection_.Prepare(file_sql::kSelectJournaled);
  // One row beyond the limit is asked for, which is enough to tell "exactly the limit" from "too
  // many": with a limit of 100, a 101st row gives no answer.
  journaled.Bind(1, static_cast<std::int64_t>(limit) + 1);
  while (journaled.Step()) changes.changed.push_back(static_cast<std::int32_t>(journaled.Int(0)));
  if (changes.changed.size() > limit) return std::nullopt;
  return changes;
}

// Weighs journaled rows and rows newer than the mark together, whereas SearchSnapshotChanges holds
// its limit against the journaled ones alone. With a limit of 100, 60 changed and 40 added are not
// stale yet; one more is.
bool TFileStore::SearchSnapshotStale(std::size_t limit) {
  const std::optional<TSearchSnapshotMark> mark = StandingSearchSnapshotMark();
  if (!mark) return true;
  sql::Statement changed = connection_.Prepare(file_sql::kCountJournaled);
  sql::Statement added = connection_.Prepare(file_sql::kCountAfter);
  added.Bind(1, std::int64_t{mark->newest_id});
  return static_cast<std::size_t>(SingleNumber(changed) + SingleNumber(added)) > limit;
}

void TFileStore::ForEachSearchedJournaled(const std::function<void(const TFileData&)>& visit) {
  sql::Statement statement = connection_.Prepare(file_sql::kSelectSearchedJournaled);
  ReadSearched(statement, visit);
}

}  // namespace tindrel::index
