#include "index/file_store.h"

#include "index/file_entry.h"
#include "index/file_sql.h"
#include "index/path_parts.h"
#include "index/visit_time.h"
#include "text/case_fold.h"
#include "text/utf.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace tindrel::index {
namespace {

// In the order of TFileStore::Sql.
constexpr std::string_view kStatementText[] = {
    file_sql::kInsert,        file_sql::kUpdate,       file_sql::kDelete,       file_sql::kSelectByPath,
    file_sql::kSelectByName,  file_sql::kIsExist,      file_sql::kDeleteByType, file_sql::kDeleteHotKey,
    file_sql::kDeleteAFile,   file_sql::kDeleteADir,   file_sql::kUpdateAFile,  file_sql::kUpdateADir,
    file_sql::kSelectByHotKey, file_sql::kSelectAll,   file_sql::kAdjustHot,    file_sql::kSeedExists,
    file_sql::kSetFullName,   file_sql::kDataVersion,  file_sql::kSelectById,  file_sql::kSelectHotKeys,
    file_sql::kSelectAfter,   file_sql::kCountRows,    file_sql::kSelectMeta,   file_sql::kUpsertMeta,
    file_sql::kDivideHotRange, file_sql::kNthIdAfter,  file_sql::kNewestId,     file_sql::kSelectHot,
    file_sql::kSetHot, file_sql::kSelectByType, file_sql::kSelectPathsBelow, file_sql::kSelectKindRows,
    file_sql::kSelectOtherKindKeys, file_sql::kSelectSearched,
};

std::string Utf8Path(const std::filesystem::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

sql::OpenMode OpenModeFor(const std::filesystem::path& file) {
  std::error_code error;
  const bool exists = std::filesystem::exists(file, error);
  // Only a file known to be absent may be created; when in doubt, opening
  // fails rather than writing over something.
  return !exists && !error ? sql::OpenMode::kCreate : sql::OpenMode::kExisting;
}

TFileType ToFileType(std::int64_t value, std::int32_t file_id) {
  if (value < 0 || value > std::numeric_limits<std::uint8_t>::max()) {
    throw sql::StoreError("row " + std::to_string(file_id) + " of table File has the unknown FileType " +
                          std::to_string(value));
  }
  return static_cast<TFileType>(value);
}

// Reads a row selected in the order of file_sql::kColumns.
TFileData ReadEntry(const sql::Statement& row) {
  TFileData entry;
  entry.FileId = static_cast<std::int32_t>(row.Int(0));
  entry.FileName = row.Text(1);
  entry.FullName = row.Text(2);
  entry.FilePath = row.Text(3);
  entry.FileExt = row.Text(4);
  entry.FileParam = row.Text(5);
  entry.FileType = ToFileType(row.Int(6), entry.FileId);
  // Stored as text; a number (a table filled by other means) is taken as is.
  entry.VisitTime = row.IsNumber(7) ? row.Real(7) : VisitTimeFromText(row.Text(7));
  entry.VisitCount = static_cast<std::int32_t>(row.Int(8));
  entry.Hot = row.Real(9);
  entry.HotKey = row.Text(10);
  return entry;
}

// The first row of a bound select, as an entry; the statement is reset.
std::optional<TFileData> FirstEntry(sql::Statement& statement) {
  sql::ResetOnExit reset(statement);
  if (!statement.Step()) return std::nullopt;
  return ReadEntry(statement);
}

// The values of a row that are no fields of its entry, kept while a
// statement holds them.
struct TRowValues {
  explicit TRowValues(const TFileData& entry)
      : name_key(text::FoldCase(entry.FileName)),
        path_key(text::FoldCase(entry.FilePath)),
        visit_time(VisitTimeToText(entry.VisitTime)) {}
  std::string name_key;
  std::string path_key;
  std::string visit_time;
};

// Binds ?1..?12 of an insert or full update, each moved on by `offset` (the
// row of a batch insert): the ten columns, then the keys. The texts are not
// copied: the entry and the other texts must stay until the statement has run.
// `valid`: every text is known to be valid UTF-8 (a batch checks its rows
// before the write lock; the visit time is digits, the keys are folded from
// the valid texts), so none is checked again.
void BindEntry(sql::Statement& statement, const TFileData& entry, std::string_view visit_time,
               std::string_view name_key, std::string_view path_key, int offset = 0, bool valid = false) {
  const auto text = [&](int index, std::string_view value) {
    if (valid) {
      statement.BindValid(offset + index, value);
    } else {
      statement.BindKept(offset + index, value);
    }
  };
  text(1, entry.FileName);
  text(2, entry.FullName);
  text(3, entry.FilePath);
  text(4, entry.FileExt);
  text(5, entry.FileParam);
  statement.Bind(offset + 6, std::int64_t{entry.FileType});
  text(7, visit_time);
  statement.Bind(offset + 8, std::int64_t{entry.VisitCount}).Bind(offset + 9, entry.Hot);
  text(10, entry.HotKey);
  text(11, name_key);
  text(12, path_key);
}

void BindEntry(sql::Statement& statement, const TFileData& entry, const TRowValues& values) {
  BindEntry(statement, entry, values.visit_time, values.name_key, values.path_key);
}

// Binds ?1..?3 of a statement on the rows at or below a folder.
void BindFolderRange(sql::Statement& statement, std::string_view folder) {
  const TFolderKeys keys = FolderKeys(folder);
  statement.Bind(1, keys.key).Bind(2, keys.below).Bind(3, keys.past);
}

}  // namespace

// -- Transactions --

TTransaction::TTransaction(TFileStore& store) : store_(store), depth_(store.BeginTransaction()) {}

TTransaction::~TTransaction() {
  if (open_) store_.RollbackTransaction(depth_);
}

void TTransaction::Commit() {
  if (!open_) throw std::logic_error("the transaction has ended already");
  store_.CommitTransaction(depth_);
  open_ = false;
}

std::size_t TFileStore::BeginTransaction() {
  const std::size_t depth = pending_.size() + 1;
  connection_.Execute(depth == 1 ? "BEGIN IMMEDIATE" : ("SAVEPOINT level" + std::to_string(depth)).c_str());
  pending_.emplace_back();
  return depth;
}

void TFileStore::CommitTransaction(std::size_t depth) {
  if (depth != pending_.size()) throw std::logic_error("transactions must end in reverse order");
  if (depth == 1) {
    connection_.Execute("COMMIT");
    const std::vector<Change> changes = std::move(pending_.back());
    pending_.pop_back();
    for (const Change& change : changes) Deliver(change);
    return;
  }
  connection_.Execute(("RELEASE level" + std::to_string(depth)).c_str());
  std::vector<Change> changes = std::move(pending_.back());
  pending_.pop_back();
  auto& outer = pending_.back();
  outer.insert(outer.end(), std::make_move_iterator(changes.begin()), std::make_move_iterator(changes.end()));
}

void TFileStore::RollbackTransaction(std::size_t depth) noexcept {
  if (depth != pending_.size()) return;
  // Errors are ignored: the engine may have rolled back already (a full
  // disk, for one), which leaves nothing to undo.
  const std::string sql = depth == 1 ? std::string("ROLLBACK")
                                     : "ROLLBACK TO level" + std::to_string(depth) + "; RELEASE level" +
                                           std::to_string(depth);
  sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, nullptr);
  pending_.pop_back();
}

// -- Opening --

TFileStore::TFileStore(const std::filesystem::path& file, const platform::IClock& clock,
                       const platform::IShortcutReader& shortcuts, SpellCoder spell)
    : file_(file),
      clock_(clock),
      shortcuts_(shortcuts),
      spell_(std::move(spell)),
      connection_(file, OpenModeFor(file)) {
  try {
    sqlite3_busy_timeout(connection_.get(), kBusyTimeoutMs);
    if (sqlite3_db_readonly(connection_.get(), "main") == 1) throw sql::StoreError("the file is read-only");
    RegisterFunctions();
    Bootstrap();
    data_version_ = DataVersion();
    checkpointer_.emplace(connection_, file_);
  } catch (const sql::NotAnIndexError& e) {
    throw sql::NotAnIndexError("the file " + Utf8Path(file_) + " is no index database: " + e.what(), e.code());
  } catch (const sql::StoreError& e) {
    throw sql::StoreError("cannot open the index database " + Utf8Path(file_) + ": " + e.what(), e.code());
  }
}

TFileStore::~TFileStore() = default;

sql::Statement& TFileStore::Cached(Sql which) {
  static_assert(std::size(kStatementText) == static_cast<std::size_t>(Sql::kCount));
  auto& slot = statements_[static_cast<std::size_t>(which)];
  if (!slot) slot.emplace(connection_.get(), kStatementText[static_cast<std::size_t>(which)]);
  return *slot;
}

// -- Listeners --

void TFileStore::AddListener(IFileChangeListener& listener) { listeners_.push_back(&listener); }

void TFileStore::RemoveListener(IFileChangeListener& listener) { std::erase(listeners_, &listener); }

void TFileStore::Report(Change change) {
  if (listeners_.empty() && !std::holds_alternative<KeptFromDecay>(change)) return;
  if (pending_.empty()) {
    Deliver(change);
  } else {
    pending_.back().push_back(std::move(change));
  }
}

void TFileStore::Deliver(const Change& change) {
  if (const auto* kept = std::get_if<KeptFromDecay>(&change)) {
    if (pending_decay_ != nullptr) pending_decay_->Keep(kept->file_id);
    return;
  }
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    IFileChangeListener& listener = *listeners_[i];
    if (const auto* entry = std::get_if<TFileData>(&change)) {
      listener.RowStored(*entry);
    } else if (const auto* deleted = std::get_if<Deleted>(&change)) {
      listener.RowDeleted(deleted->file_id);
    } else if (const auto* divided = std::get_if<HotDivided>(&change)) {
      listener.HotDivided(divided->divisor);
    }
  }
}

void TFileStore::ReportStoredRows(sql::Statement& statement) {
  sql::ResetOnExit reset(statement);
  std::vector<TFileData> rows;
  while (statement.Step()) {
    if (!listeners_.empty()) rows.push_back(ReadEntry(statement));
  }
  for (TFileData& row : rows) Report(std::move(row));
}

void TFileStore::ReportDeletedRows(sql::Statement& statement) {
  sql::ResetOnExit reset(statement);
  std::vector<std::int32_t> ids;
  while (statement.Step()) {
    if (!listeners_.empty()) ids.push_back(static_cast<std::int32_t>(statement.Int(0)));
  }
  for (const std::int32_t id : ids) Report(Deleted{id});
}

// -- Entries and basic writes --

TFileData TFileStore::GetFileData(std::string_view APath) const { return index::GetFileData(APath, shortcuts_); }

bool TFileStore::Insert(std::string_view APath, TFileType AFileType) {
  TFileData entry = GetFileData(APath);
  entry.FileType = AFileType;
  if (AFileType == ftManual) {
    entry.VisitTime = clock_.Now();
    entry.VisitCount = 1;
    entry.Hot = 1.0;
  }
  // The test and the insert hold the write lock together, so two processes
  // adding the same path store it once.
  TTransaction transaction(*this);
  if (IsExist(entry.FilePath)) return false;
  Insert(entry);
  transaction.Commit();
  return true;
}

std::int32_t TFileStore::Insert(TFileData& AFileData) {
  AFileData.FullName = BuildFullName(AFileData.FileName, spell_);
  return InsertRow(AFileData);
}

void TFileStore::BuildEntryFullName(TFileData& entry) const { entry.FullName = BuildFullName(entry.FileName, spell_); }

std::int32_t TFileStore::InsertRow(const TFileData& entry) {
  return InsertRow(entry, text::FoldCase(entry.FilePath), text::FoldCase(entry.FileName));
}

std::int32_t TFileStore::InsertRow(const TFileData& entry, std::string_view path_key, std::string_view name_key) {
  sql::Statement& statement = Cached(Sql::kInsert);
  const std::string visit_time = VisitTimeToText(entry.VisitTime);  // bound without a copy
  BindEntry(statement, entry, visit_time, name_key, path_key);
  statement.Run();
  const auto id = static_cast<std::int32_t>(connection_.LastInsertRowId());
  ReportInserted(entry, id);
  return id;
}

void TFileStore::ReportInserted(const TFileData& entry, std::int32_t id, bool valid) {
  if (listeners_.empty()) return;
  Report(AsInserted(entry, id, valid));
}

TFileData TFileStore::AsInserted(TFileData stored, std::int32_t id, bool valid) {
  stored.FileId = id;
  stored.VisitTime = StoredVisitTime(stored.VisitTime);
  for (std::string* s : {&stored.FileName, &stored.FullName, &stored.FilePath, &stored.FileExt, &stored.FileParam,
                         &stored.HotKey}) {
    if (!valid && !text::IsValidUtf8(*s)) *s = sql::AsStoredText(*s);
  }
  return stored;
}

std::vector<std::int32_t> TFileStore::Insert(std::span<TFileData> entries) {
  for (TFileData& entry : entries) entry.FullName = BuildFullName(entry.FileName, spell_);
  return InsertBatch(entries, false);
}

std::vector<std::int32_t> TFileStore::InsertBuilt(std::span<const TFileData> entries) {
  return InsertBatch(entries, false);
}

std::vector<std::int32_t> TFileStore::InsertBuiltNew(std::span<const TFileData> entries) {
  return InsertBatch(entries, true);
}

TFileStore::TBlockRow TFileStore::BlockRow(const TFileData& entry, std::int32_t* id) {
  const bool valid = text::IsValidUtf8(entry.FileName) && text::IsValidUtf8(entry.FullName) &&
                     text::IsValidUtf8(entry.FilePath) && text::IsValidUtf8(entry.FileExt) &&
                     text::IsValidUtf8(entry.FileParam) && text::IsValidUtf8(entry.HotKey);
  return {&entry, text::FoldCase(entry.FilePath), text::FoldCase(entry.FileName), id, valid};
}

void TFileStore::SortByPath(std::vector<TBlockRow>& rows) {
  // Stable: of two entries of one path the earlier stays first.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TBlockRow& a, const TBlockRow& b) { return a.path_key < b.path_key; });
}

std::vector<std::int32_t> TFileStore::InsertBatch(std::span<const TFileData> entries, bool only_new) {
  std::vector<std::int32_t> ids(entries.size(), 0);
  if (entries.empty()) return ids;
  // The keys are folded and the rows sorted before the write lock is taken.
  std::vector<TBlockRow> rows;
  rows.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) rows.push_back(BlockRow(entries[i], &ids[i]));
  SortByPath(rows);
  TTransaction transaction(*this);
  std::vector<const TBlockRow*> block;
  block.reserve(file_sql::kInsertBlockRows);
  const std::string* previous_key = nullptr;
  for (const TBlockRow& row : rows) {
    if (only_new) {
      // Next to an entry of the same path, which is stored or was so before.
      const bool repeated = previous_key != nullptr && *previous_key == row.path_key;
      previous_key = &row.path_key;
      if (repeated || IsExistKey(row.path_key)) continue;
    }
    block.push_back(&row);
    if (block.size() == file_sql::kInsertBlockRows) InsertBlock(block);
  }
  InsertBlock(block);
  transaction.Commit();
  return ids;
}

void TFileStore::InsertBlock(std::vector<const TBlockRow*>& block) {
  if (block.size() < file_sql::kInsertBlockRows) {
    // The rest of a batch: too few rows for a statement of their own.
    for (const TBlockRow* row : block) {
      const std::int32_t id = InsertRow(*row->entry, row->path_key, row->name_key);
      if (row->id != nullptr) *row->id = id;
    }
    block.clear();
    return;
  }
  if (!insert_block_) insert_block_.emplace(connection_.get(), file_sql::InsertBlock(file_sql::kInsertBlockRows));
  sql::Statement& statement = *insert_block_;
  // Rows of a batch mostly share their visit time (none, for found files):
  // its text is written once for a run of them.
  std::array<std::string, file_sql::kInsertBlockRows> visit_texts;
  std::size_t visit_count = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const TFileData& entry = *block[i]->entry;
    if (visit_count == 0 || entry.VisitTime != block[i - 1]->entry->VisitTime) {
      visit_texts[visit_count++] = VisitTimeToText(entry.VisitTime);
    }
    BindEntry(statement, entry, visit_texts[visit_count - 1], block[i]->name_key, block[i]->path_key,
              static_cast<int>(i) * file_sql::kInsertValues, block[i]->valid);
  }
  statement.Run();
  // AUTOINCREMENT gives each row one more than the largest id so far, so the
  // rows of one statement have consecutive ids, the last one's the
  // connection's last.
  const std::int64_t first = connection_.LastInsertRowId() - static_cast<std::int64_t>(block.size()) + 1;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const auto id = static_cast<std::int32_t>(first + static_cast<std::int64_t>(i));
    if (block[i]->id != nullptr) *block[i]->id = id;
    ReportInserted(*block[i]->entry, id, block[i]->valid);
  }
  block.clear();
}

// -- Replacing the rows of a kind --

namespace {

// Whether a column read holds `text` as binding it stores it: as text
// (not null), malformed sequences as U+FFFD. `valid`: `text` is known to be
// valid UTF-8.
bool HoldsStored(const sql::Statement& row, int column, std::string_view text, bool valid) {
  if (!row.IsText(column)) return false;
  if (valid || text::IsValidUtf8(text)) return row.Text(column) == text;
  return row.Text(column) == sql::AsStoredText(text);
}

}  // namespace

bool TFileStore::StoredAs(const sql::Statement& row, TFileType kind, const TBlockRow& wanted,
                          std::string& visit_text) {
  // Columns as file_sql::kSelectKindRows lists them.
  const TFileData& entry = *wanted.entry;
  if (entry.FileType != kind) return false;
  visit_text = VisitTimeToText(entry.VisitTime);
  const bool valid = wanted.valid;
  return HoldsStored(row, 1, entry.FileName, valid) && HoldsStored(row, 2, entry.FullName, valid) &&
         HoldsStored(row, 3, entry.FilePath, valid) && HoldsStored(row, 4, entry.FileExt, valid) &&
         HoldsStored(row, 5, entry.FileParam, valid) && HoldsStored(row, 6, visit_text, true) &&
         row.IsInteger(7) && row.Int(7) == entry.VisitCount && row.IsNumber(8) && row.Real(8) == entry.Hot &&
         HoldsStored(row, 9, entry.HotKey, valid) && HoldsStored(row, 10, wanted.name_key, valid);
}

TFileStore::TReplacePlan TFileStore::PlanReplace(TFileType kind, std::vector<TFileData> entries) {
  TReplacePlan plan;
  plan.kind = kind;
  plan.entries = std::make_unique<std::vector<TFileData>>(std::move(entries));
  // One read of the table: what the plan saw is one state of it, and its
  // version tells whether another connection wrote since.
  const bool own_read = pending_.empty();
  if (own_read) connection_.Execute("BEGIN");
  struct EndRead {
    sqlite3* db;
    bool own;
    ~EndRead() {
      if (own) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
  } end_read{connection_.get(), own_read};

  // The paths that rows of other kinds hold: an entry of one of them is not
  // added, as InsertBuiltNew does not add it.
  std::unordered_set<std::string> taken;
  {
    sql::Statement& others = Cached(Sql::kSelectOtherKindKeys);
    sql::ResetOnExit reset(others);
    others.Bind(1, std::int64_t{kind});
    while (others.Step()) {
      taken.emplace(others.Text(0));
      ++plan.others;
    }
  }
  // Once the read has begun, so that the version is that of what it reads.
  plan.data_version = DataVersion();
  plan.own_changes = sqlite3_total_changes64(connection_.get());
  // The rows the kind is to have: the first entry of each path.
  std::vector<TBlockRow> wanted;
  wanted.reserve(plan.entries->size());
  for (const TFileData& entry : *plan.entries) wanted.push_back(BlockRow(entry, nullptr));
  SortByPath(wanted);
  std::vector<TBlockRow> unique;
  unique.reserve(wanted.size());
  for (TBlockRow& row : wanted) {
    if (!unique.empty() && unique.back().path_key == row.path_key) continue;
    if (taken.contains(row.path_key)) continue;
    unique.push_back(std::move(row));
  }
  wanted.clear();
  wanted.shrink_to_fit();

  // Each row of the kind that holds a wanted entry exactly as storing it
  // would stays; every other row of the kind goes.
  std::vector<bool> matched(unique.size(), false);
  std::string visit_text;
  {
    sql::Statement& rows = Cached(Sql::kSelectKindRows);
    sql::ResetOnExit reset(rows);
    rows.Bind(1, std::int64_t{kind});
    while (rows.Step()) {
      const auto id = static_cast<std::int32_t>(rows.Int(0));
      const std::string_view key = rows.Text(11);
      const auto at = std::lower_bound(unique.begin(), unique.end(), key,
                                       [](const TBlockRow& row, std::string_view k) { return row.path_key < k; });
      const auto index = static_cast<std::size_t>(at - unique.begin());
      if (at != unique.end() && at->path_key == key && !matched[index] && StoredAs(rows, kind, *at, visit_text)) {
        matched[index] = true;
        ++plan.kept;
      } else {
        plan.remove.push_back(id);
      }
    }
  }
  for (std::size_t i = 0; i < unique.size(); ++i) {
    if (!matched[i]) plan.insert.push_back(std::move(unique[i]));
  }
  return plan;
}

std::optional<TFileStore::TReplaced> TFileStore::ReplaceBuilt(TReplacePlan plan,
                                                              const std::function<bool()>& stop) {
  TTransaction transaction(*this);
  // Planned on the table as it stands, or planned again: another connection
  // (a visit recorded, an add) or this one wrote since.
  if (DataVersion() != plan.data_version || sqlite3_total_changes64(connection_.get()) != plan.own_changes) {
    plan = PlanReplace(plan.kind, std::move(*plan.entries));
  }
  constexpr std::size_t kStopCheck = 4096;
  // When most rows the table is to hold are new, its indexes are dropped and
  // built again from the finished table, in this transaction: building one
  // sorts the keys once, where writing rows into it seeks for each row. The
  // hot-key index, of a few rows, stays.
  constexpr std::size_t kRebuildFrom = 10'000;
  const bool rebuild = plan.insert.size() >= kRebuildFrom &&
                       static_cast<std::int64_t>(plan.insert.size()) > plan.kept + plan.others;
  if (rebuild) connection_.Execute(file_sql::kDropIndexes);
  // Many rows removed: the search's snapshot is taken anew rather than
  // journaling each of them in the write lock.
  if (plan.remove.size() >= kRebuildFrom) DropSearchSnapshotMark();
  sql::Statement& remove = Cached(Sql::kDelete);
  for (std::size_t i = 0; i < plan.remove.size(); ++i) {
    if (i % kStopCheck == 0 && stop && stop()) return std::nullopt;
    remove.Bind(1, std::int64_t{plan.remove[i]});
    ReportDeletedRows(remove);
  }
  // The ids are all that is kept of what the writes did: the rows they
  // added are the plan's own.
  std::vector<std::int32_t> ids(plan.insert.size(), 0);
  std::vector<const TBlockRow*> block;
  block.reserve(file_sql::kInsertBlockRows);
  for (std::size_t i = 0; i < plan.insert.size(); ++i) {
    if (i % kStopCheck == 0 && stop && stop()) return std::nullopt;
    plan.insert[i].id = &ids[i];
    block.push_back(&plan.insert[i]);
    if (block.size() == file_sql::kInsertBlockRows) InsertBlock(block);
  }
  InsertBlock(block);
  if (rebuild) connection_.Execute(file_sql::kCreateIndexes);
  transaction.Commit();
  for (TBlockRow& row : plan.insert) row.id = nullptr;  // the ids stay in `ids` alone
  return TReplaced{plan.kept, std::move(plan.remove), std::move(plan.entries), std::move(plan.insert),
                   std::move(ids)};
}

TCommittedRows TFileStore::ReplacedRows(TReplaced replaced) {
  TCommittedRows rows;
  rows.Removed = std::move(replaced.removed);
  rows.Inserted.reserve(replaced.inserted.size());
  std::vector<TFileData>& entries = *replaced.entries;
  for (std::size_t i = 0; i < replaced.inserted.size(); ++i) {
    const TBlockRow& row = replaced.inserted[i];
    TFileData& entry = entries[static_cast<std::size_t>(row.entry - entries.data())];
    rows.Inserted.push_back(AsInserted(std::move(entry), replaced.ids[i], row.valid));
  }
  return rows;
}

void TFileStore::Update(TFileData& AFileData) {
  AFileData.FullName = BuildFullName(AFileData.FileName, spell_);
  const auto write = [&] {
    sql::Statement& statement = Cached(Sql::kUpdate);
    const TRowValues values(AFileData);
    BindEntry(statement, AFileData, values);
    statement.Bind(13, std::int64_t{AFileData.FileId});
    ReportStoredRows(statement);
  };
  if (pending_decay_ == nullptr || pending_decay_->Finished()) {
    write();
    return;
  }
  // Hot was read as the pending decay leaves it: the row is kept from the
  // decay's later steps, in the transaction that writes it.
  TTransaction transaction(*this);
  if (std::optional<THotDecayNote> note = ReadDecayNote();
      note && note->day == pending_decay_->Day() && note->Undivided(AFileData.FileId)) {
    note->kept.push_back(AFileData.FileId);
    WriteDecayNote(*note);
    Report(KeptFromDecay{AFileData.FileId});
  }
  write();
  transaction.Commit();
}

void TFileStore::Delete(std::int32_t AFileId) {
  sql::Statement& statement = Cached(Sql::kDelete);
  statement.Bind(1, std::int64_t{AFileId});
  ReportDeletedRows(statement);
}

// -- Queries and path maintenance --

std::optional<TFileData> TFileStore::GetOne(std::string_view AStr, TFileType AFileType) {
  const bool by_path = AFileType == ftAuto || AFileType == ftManual;
  sql::Statement& statement = Cached(by_path ? Sql::kSelectByPath : Sql::kSelectByName);
  statement.Bind(1, text::FoldCase(by_path ? RemoveTrailingBackslash(AStr) : AStr)).Bind(2, std::int64_t{AFileType});
  return ReadFirst(statement);
}

void TFileStore::UpdateOne(std::string_view AStr, TFileType AFileType) {
  TTransaction transaction(*this);
  const double now = clock_.Now();
  if (std::optional<TFileData> entry = GetOne(AStr, AFileType)) {
    entry->VisitTime = now;
    CountVisit(*entry);
    entry->Hot += 1.0;
    Update(*entry);
  } else {
    TFileData added;
    if (AFileType == ftAuto || AFileType == ftManual) {
      added = GetFileData(AStr);
    } else {
      added.FileName = AStr;
    }
    added.FileType = AFileType;
    added.VisitTime = now;
    added.VisitCount = 1;
    added.Hot = 1.0;
    Insert(added);
  }
  transaction.Commit();
}

bool TFileStore::IsExist(std::string_view APath) { return IsExistKey(text::FoldCase(APath)); }

bool TFileStore::IsExistKey(std::string_view key) {
  sql::Statement& statement = Cached(Sql::kIsExist);
  sql::ResetOnExit reset(statement);
  statement.Bind(1, key);
  return statement.Step();
}

std::vector<TFileData> TFileStore::GetByType(TFileType AFileType) {
  sql::Statement& statement = Cached(Sql::kSelectByType);
  statement.Bind(1, std::int64_t{AFileType});
  return Reading([&](const TDecayView* view) { return ReadRows(statement, view); });
}

void TFileStore::DeleteByType(TFileType AFileType) {
  sql::Statement& statement = Cached(Sql::kDeleteByType);
  statement.Bind(1, std::int64_t{AFileType});
  ReportDeletedRows(statement);
}

void TFileStore::DeleteHotKey(std::string_view AHotKey) {
  // Taking "" away from the rows without a hot key would change nothing.
  if (AHotKey.empty()) return;
  sql::Statement& statement = Cached(Sql::kDeleteHotKey);
  statement.Bind(1, AHotKey);
  ReportStoredRows(statement);
}

// The path operations below do nothing for an empty path: every typed entry
// (commands, addresses, keywords) has an empty FilePath and would go with it.

void TFileStore::DeleteAFile(std::string_view APath) {
  if (APath.empty()) return;
  sql::Statement& statement = Cached(Sql::kDeleteAFile);
  statement.Bind(1, text::FoldCase(APath));
  ReportDeletedRows(statement);
}

void TFileStore::DeleteADir(std::string_view APath) {
  if (APath.empty()) return;
  sql::Statement& statement = Cached(Sql::kDeleteADir);
  BindFolderRange(statement, APath);
  ReportDeletedRows(statement);
}

void TFileStore::UpdateAFile(std::string_view OldPath, std::string_view NewPath) {
  if (OldPath.empty()) return;
  TFileData entry = GetFileData(NewPath);
  entry.FullName = BuildFullName(entry.FileName, spell_);
  sql::Statement& statement = Cached(Sql::kUpdateAFile);
  statement.Bind(1, entry.FileName).Bind(2, entry.FullName).Bind(3, NewPath).Bind(4, entry.FileExt);
  statement.Bind(5, text::FoldCase(OldPath)).Bind(6, text::FoldCase(entry.FileName)).Bind(7, text::FoldCase(NewPath));
  ReportStoredRows(statement);
}

void TFileStore::UpdateADir(std::string_view OldPath, std::string_view NewPath) {
  if (OldPath.empty()) return;
  sql::Statement& statement = Cached(Sql::kUpdateADir);
  BindFolderRange(statement, OldPath);
  statement.Bind(4, NewPath).Bind(5, text::FoldCase(NewPath));
  ReportStoredRows(statement);
}

std::optional<TFileData> TFileStore::GetByHotKey(std::string_view AHotKey) {
  if (AHotKey.empty()) return std::nullopt;
  sql::Statement& statement = Cached(Sql::kSelectByHotKey);
  statement.Bind(1, AHotKey);
  return ReadFirst(statement);
}

std::optional<TFileData> TFileStore::GetById(std::int32_t AFileId) {
  sql::Statement& statement = Cached(Sql::kSelectById);
  statement.Bind(1, std::int64_t{AFileId});
  return ReadFirst(statement);
}

std::vector<std::string> TFileStore::GetHotKeys() {
  sql::Statement& statement = Cached(Sql::kSelectHotKeys);
  sql::ResetOnExit reset(statement);
  std::vector<std::string> hot_keys;
  while (statement.Step()) hot_keys.emplace_back(statement.Text(0));
  return hot_keys;
}

// -- Whole table --

void TFileStore::ForEach(const std::function<void(const TFileData&)>& visit) {
  ReadAll(Cached(Sql::kSelectAll), visit);
}

void TFileStore::ForEachSearched(const std::function<void(const TFileData&)>& visit) {
  ReadSearched(Cached(Sql::kSelectSearched), visit);
}

void TFileStore::ReadSearched(sql::Statement& statement, const std::function<void(const TFileData&)>& visit) {
  Reading([&](const TDecayView* view) {
    sql::ResetOnExit reset(statement);
    // One entry for every row: its texts keep their buffers from row to row.
    TFileData entry;
    while (statement.Step()) {
      entry.FileId = static_cast<std::int32_t>(statement.Int(0));
      entry.FileName.assign(statement.Text(1));
      entry.FullName.assign(statement.Text(2));
      entry.Hot = statement.Real(3) / DivisorOf(view, entry.FileId);
      visit(entry);
    }
  });
}

void TFileStore::ForEachAfter(std::int32_t AFileId, const std::function<void(const TFileData&)>& visit,
                              std::int64_t before) {
  sql::Statement& statement = Cached(Sql::kSelectAfter);
  statement.Bind(1, std::int64_t{AFileId}).Bind(2, before);
  ReadAll(statement, visit);
}

void TFileStore::ForEachPathBelow(
    std::string_view APath,
    const std::function<void(std::string_view key, std::string_view path, TFileType type)>& visit) {
  if (APath.ends_with('\\')) APath.remove_suffix(1);  // "e:\" of a drive root
  const TFolderKeys keys = FolderKeys(APath);
  sql::Statement& statement = Cached(Sql::kSelectPathsBelow);
  sql::ResetOnExit reset(statement);
  statement.Bind(1, keys.below).Bind(2, keys.past);
  while (statement.Step()) {
    visit(statement.Text(0), statement.Text(1),
          ToFileType(statement.Int(2), static_cast<std::int32_t>(statement.Int(3))));
  }
}

std::optional<TFileData> TFileStore::ReadFirst(sql::Statement& statement) {
  return Reading([&](const TDecayView* view) {
    std::optional<TFileData> entry = FirstEntry(statement);
    if (entry) entry->Hot /= DivisorOf(view, entry->FileId);
    return entry;
  });
}

void TFileStore::ReadAll(sql::Statement& statement, const std::function<void(const TFileData&)>& visit) {
  Reading([&](const TDecayView* view) {
    sql::ResetOnExit reset(statement);
    while (statement.Step()) {
      TFileData entry = ReadEntry(statement);
      entry.Hot /= DivisorOf(view, entry.FileId);
      visit(entry);
    }
  });
}

std::vector<TFileData> TFileStore::ReadRows(sql::Statement& statement, const TDecayView* view) {
  sql::ResetOnExit reset(statement);
  std::vector<TFileData> rows;
  while (statement.Step()) {
    rows.push_back(ReadEntry(statement));
    rows.back().Hot /= DivisorOf(view, rows.back().FileId);
  }
  return rows;
}

void TFileStore::Interrupt() noexcept { sqlite3_interrupt(connection_.get()); }

void TFileStore::DeferCheckpoints() noexcept { checkpointer_->Defer(); }

void TFileStore::Checkpoint() { checkpointer_->CheckpointNow(); }

std::int64_t TFileStore::SingleNumber(sql::Statement& statement) {
  sql::ResetOnExit reset(statement);
  statement.Step();
  return statement.Int(0);
}

std::int64_t TFileStore::Count() { return SingleNumber(Cached(Sql::kCountRows)); }

std::optional<std::string> TFileStore::GetMeta(std::string_view name) {
  sql::Statement& statement = Cached(Sql::kSelectMeta);
  sql::ResetOnExit reset(statement);
  statement.Bind(1, name);
  if (!statement.Step()) return std::nullopt;
  return std::string(statement.Text(0));
}

void TFileStore::SetMeta(std::string_view name, std::string_view value) {
  Cached(Sql::kUpsertMeta).Bind(1, name).Bind(2, value).Run();
}

std::int64_t TFileStore::DataVersion() { return SingleNumber(Cached(Sql::kDataVersion)); }

void TFileStore::ReleaseMemory() noexcept {
  sqlite3_db_release_memory(connection_.get());
  // The pages read through the mapping of the file stay in the process's
  // working set (a whole table after a scan); mapping the file afresh drops
  // them. Errors leave the mapping as it was.
  sqlite3_exec(connection_.get(), "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  sqlite3_exec(connection_.get(), kMmapSize, nullptr, nullptr, nullptr);
}

void TFileStore::LimitCache(int kib) {
  connection_.Execute(("PRAGMA cache_size = -" + std::to_string(kib)).c_str());
}

bool TFileStore::ChangedElsewhere() {
  const std::int64_t version = DataVersion();
  return std::exchange(data_version_, version) != version;
}

}  // namespace tindrel::index
