// Creating the blank table, bringing an older table up to date, seeding the
// built-in rows, and the daily decay of Hot.
#include "index/file_sql.h"
#include "index/file_store.h"
#include "index/visit_time.h"
#include "text/case_fold.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace tindrel::index {
namespace {

struct InnerRow {
  const char* name;
  const char* path;
  const char* param;
};

// The built-in commands of a new database, ids 1 to 8.
constexpr InnerRow kInnerRows[] = {
    {"Shutdown", "shutdown.exe", "-s -f -t 0"},
    {"Restart", "shutdown.exe", "-r -f -t 0"},
    {"Logoff", "shutdown.exe", "-l -f"},
    {"Lock", "rundll32.exe", "user32.dll,LockWorkStation"},
    {"ControlPanel", "rundll32.exe", "shell32.dll,Control_RunDLL"},
    {"Appwiz", "rundll32.exe", "shell32.dll,Control_RunDLL appwiz.cpl,,0"},
    {"Suspend", "rundll32.exe", "powrprof.dll,SetSuspendState 0,1,1"},
    {"Hibernate", "rundll32.exe", "powrprof.dll,SetSuspendState 1,1,1"},
};
constexpr const char* kInnerRowsVisitTime = "2006-10-17 00:00:00";

struct ControlPanelRow {
  const char* name;
  const char* applet;
};

// Put back at every start when missing, in this order.
constexpr ControlPanelRow kControlPanelRows[] = {
    {"Display", "desk.cpl"},
    {"Windows Firewall", "firewall.cpl"},
    {"Internet Options", "inetcpl.cpl"},
    {"Mouse", "main.cpl"},
    {"Sound and Audio Devices", "mmsys.cpl"},
    {"Network Connections", "ncpa.cpl"},
    {"Power Options", "powercfg.cpl"},
    {"System", "sysdm.cpl"},
    {"Date and Time", "timedate.cpl"},
    {"Security Center", "wscui.cpl"},
    {"Auto Update", "wuaucpl.cpl"},
};

}  // namespace

namespace {

// The columns an index table cannot do without; FullName and HotKey may be
// missing (SyncDb adds them).
constexpr std::string_view kRequiredColumns[] = {"FileId",    "FileName", "FilePath",   "FileExt", "FileParam",
                                                 "FileType",  "VisitTime", "VisitCount", "Hot"};

// The names of the columns of table File, in table order.
std::vector<std::string> FileColumns(sql::Connection& connection) {
  std::vector<std::string> columns;
  sql::Statement info = connection.Prepare("PRAGMA table_info(File)");
  while (info.Step()) columns.emplace_back(info.Text(1));
  return columns;
}

bool HasColumn(const std::vector<std::string>& columns, std::string_view name) {
  return std::find(columns.begin(), columns.end(), name) != columns.end();
}

}  // namespace

void TFileStore::Bootstrap() {
  bool has_file = false;
  std::string other;
  // Reading the schema is the first read: it tells a database from any other
  // file, and a damaged one, before anything is written.
  const auto inspect = [&] {
    sql::Statement objects = connection_.Prepare("SELECT type, name FROM sqlite_master");
    sql::ResetOnExit reset(objects);
    has_file = false;
    other.clear();
    while (objects.Step()) {
      const std::string_view type = objects.Text(0);
      const std::string_view name = objects.Text(1);
      if (type == "table" && text::EqualsFoldCase(name, "File")) has_file = true;
      if (other.empty() && !name.starts_with("sqlite_") && name != "Meta" && !name.starts_with("SearchJournal")) {
        other = name;
      }
    }
  };
  const auto check_ours = [&] {
    if (!has_file && !other.empty()) {
      throw sql::NotAnIndexError("it holds no table File but other things (" + other + ")");
    }
    if (!has_file) return;
    const std::vector<std::string> columns = FileColumns(connection_);
    std::string missing;
    for (const std::string_view column : kRequiredColumns) {
      if (HasColumn(columns, column)) continue;
      missing += missing.empty() ? "" : ", ";
      missing += column;
    }
    if (!missing.empty()) throw sql::NotAnIndexError("its table File lacks the columns " + missing);
  };
  // Nothing is written, not even the journal mode, before the file is known
  // to be ours or empty.
  inspect();
  check_ours();
  connection_.Execute("PRAGMA journal_mode = WAL");
  connection_.Execute("PRAGMA synchronous = NORMAL");
  // A large write (the decay, a reindex) leaves a log as large as what it
  // wrote; once written back, the log file shrinks to this size.
  connection_.Execute("PRAGMA journal_size_limit = 16777216");
  LimitCache(kCacheKib);
  connection_.Execute(kMmapSize);
  if (has_file) return;
  // Then again under the write lock: two processes starting on a new file
  // create the table once.
  TTransaction transaction(*this);
  inspect();
  check_ours();
  if (has_file) return;
  connection_.Execute(file_sql::kCreateBlankTable);
  sql::Statement insert = connection_.Prepare(
      "INSERT INTO File(FileId, FileName, FullName, FilePath, FileExt, FileParam, FileType, VisitTime, VisitCount, "
      "Hot, NameKey, PathKey) VALUES(?1, ?2, ?2, ?3, NULL, ?4, 0, ?5, 0, 0, ?6, ?7)");
  std::int64_t id = 0;
  for (const InnerRow& row : kInnerRows) {
    insert.Bind(1, ++id).Bind(2, row.name).Bind(3, row.path).Bind(4, row.param).Bind(5, kInnerRowsVisitTime);
    insert.Bind(6, text::FoldCase(row.name)).Bind(7, text::FoldCase(row.path));
    insert.Run();
  }
  transaction.Commit();
}

bool TFileStore::HasCurrentLayout(const std::vector<std::string>& columns) {
  if (!HasColumn(columns, "NameKey") || !HasColumn(columns, "PathKey")) return false;
  // A table or index of an earlier file declared with our own collation.
  sql::Statement uses = connection_.Prepare(
      "SELECT 1 FROM sqlite_master WHERE tbl_name = 'File' COLLATE NOCASE AND sql LIKE '%UNICODE_NOCASE%' LIMIT 1");
  return !uses.Step();
}

void TFileStore::RebuildTable(const std::vector<std::string>& columns) {
  // The table is copied into one of the current layout and takes the old
  // one's place; every row keeps its id and values, and ids of deleted rows
  // still never come back. The copy is indexed once it is full.
  TTransaction transaction(*this);
  std::int64_t sequence = 0;
  {
    sql::Statement seq = connection_.Prepare("SELECT seq FROM sqlite_sequence WHERE name = 'File' COLLATE NOCASE");
    if (seq.Step()) sequence = seq.Int(0);
  }
  connection_.Execute("DROP TABLE IF EXISTS FileRebuilt");
  connection_.Execute(file_sql::kCreateRebuiltTable);
  const std::string full_name = HasColumn(columns, "FullName") ? "FullName" : "''";
  const std::string hot_key = HasColumn(columns, "HotKey") ? "COALESCE(HotKey, '')" : "''";
  const std::string copy =
      "INSERT INTO FileRebuilt(FileId, FileName, FullName, FilePath, FileExt, FileParam, FileType, VisitTime, "
      "VisitCount, Hot, HotKey, NameKey, PathKey) SELECT FileId, FileName, " + full_name +
      ", FilePath, FileExt, FileParam, FileType, VisitTime, VisitCount, Hot, " + hot_key + ", " +
      sql::kFoldFunction + "(FileName), " + sql::kFoldFunction + "(FilePath) FROM File ORDER BY FileId";
  connection_.Execute(copy.c_str());
  connection_.Execute("DROP TABLE File");
  // The old rename keeps views of the user's that name File pointing at the
  // table that now bears the name.
  connection_.Execute("PRAGMA legacy_alter_table = ON");
  connection_.Execute("ALTER TABLE FileRebuilt RENAME TO File");
  connection_.Execute("PRAGMA legacy_alter_table = OFF");
  connection_.Execute(file_sql::kCreateIndexes);
  sql::Statement keep = connection_.Prepare("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'File'");
  keep.Bind(1, sequence).Run();
  transaction.Commit();
  // The statements prepared on the old table are recompiled on their next
  // use; nothing else holds the old layout.
}

void TFileStore::RebuildFullNames() {
  // In batches by id, so that the names of a large table are never all held.
  constexpr std::int64_t kBatch = 4096;
  sql::Statement names = connection_.Prepare(file_sql::kSelectNamesAfter);
  sql::Statement& set_full_name = Cached(Sql::kSetFullName);
  struct Changed {
    std::int64_t id;
    std::string full_name;
  };
  std::vector<Changed> changed;
  std::int64_t last_id = 0;
  for (std::int64_t read = kBatch; read == kBatch;) {
    read = 0;
    changed.clear();
    {
      sql::ResetOnExit reset(names);
      names.Bind(1, last_id).Bind(2, kBatch);
      while (names.Step()) {
        ++read;
        last_id = names.Int(0);
        std::string full_name = BuildFullName(names.Text(1), spell_);
        if (full_name != names.Text(2)) changed.push_back({last_id, std::move(full_name)});
      }
    }
    for (const Changed& row : changed) {
      set_full_name.Bind(1, row.full_name).Bind(2, row.id);
      ReportStoredRows(set_full_name);
    }
  }
}

bool TFileStore::SyncFullNames(std::string_view version) {
  if (NamesSpelledBy(version)) return false;
  TTransaction transaction(*this);
  // Another process may have rebuilt them while this one waited for the lock.
  if (NamesSpelledBy(version)) return false;
  // Every search text may change: cheaper to take the search anew than to
  // journal each row for its snapshot.
  DropSearchSnapshotMark();
  InOnePass([this] { RebuildFullNames(); });
  SetMeta(kSpellCodeVersionName, version);
  transaction.Commit();
  return true;
}

void TFileStore::SyncDb() {
  std::vector<std::string> columns = FileColumns(connection_);
  const bool fill_full_names = !HasColumn(columns, "FullName");

  // A file of an earlier layout is read whole, some of it more than once
  // (the copy, its indexes, the index of hot keys, the full names).
  InOnePass([&] {
    if (!HasCurrentLayout(columns)) {
      RebuildTable(columns);
    } else if (!HasColumn(columns, "HotKey")) {
      // The column's default fills every row with "", the form of no hot key.
      connection_.Execute(file_sql::kAddHotKey);
    }
    connection_.Execute(file_sql::kCreateHotKeyIndex);
    connection_.Execute(file_sql::kCreateMeta);

    if (fill_full_names) {
      TTransaction transaction(*this);
      if (!HasColumn(FileColumns(connection_), "FullName")) connection_.Execute(file_sql::kAddFullName);
      RebuildFullNames();
      transaction.Commit();
    }
  });

  // The seeds are looked for first without the write lock: at most starts
  // none is missing, and a crowd of processes starting at once (the add
  // mode) then never queues for it.
  sql::Statement& exists = Cached(Sql::kSeedExists);
  const auto missing = [&exists](const ControlPanelRow& row) {
    sql::ResetOnExit reset(exists);
    return !exists.Bind(1, text::FoldCase(row.name)).Step();
  };
  if (std::none_of(std::begin(kControlPanelRows), std::end(kControlPanelRows), missing)) return;
  TTransaction transaction(*this);
  const double now = clock_.Now();
  for (const ControlPanelRow& row : kControlPanelRows) {
    if (!missing(row)) continue;
    TFileData entry;
    entry.FileName = row.name;
    entry.FullName = row.name;
    entry.FilePath = "rundll32.exe";
    entry.FileParam = std::string("shell32.dll,Control_RunDLL ") + row.applet;
    entry.FileType = ftInner;
    entry.VisitTime = now;
    InsertRow(entry);
  }
  transaction.Commit();
}

namespace {

// The store's note of a decay committed before the mark was written: the
// day, as the number of days the date counts.
constexpr std::string_view kUnrecordedHotDecay = "UnrecordedHotDecay";
// The store's note of a decay in steps under way: "day bound done kept...".
constexpr std::string_view kHotDecayInSteps = "HotDecayInSteps";

std::int64_t DayNumber(double now) { return static_cast<std::int64_t>(DateOf(now)); }
std::string DayText(double now) { return std::to_string(DayNumber(now)); }

}  // namespace

std::optional<THotDecayNote> TFileStore::ReadDecayNote() {
  const std::optional<std::string> text = GetMeta(kHotDecayInSteps);
  if (!text || text->empty()) return std::nullopt;
  std::vector<std::int64_t> numbers;
  const char* at = text->data();
  const char* const end = text->data() + text->size();
  while (at < end) {
    std::int64_t value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc()) break;
    numbers.push_back(value);
    at = next;
    while (at < end && *at == ' ') ++at;
  }
  // A note this program did not write is no note: the decay starts afresh.
  if (numbers.size() < 3 || at != end) return std::nullopt;
  THotDecayNote note;
  note.day = numbers[0];
  note.bound = static_cast<std::int32_t>(numbers[1]);
  note.done = static_cast<std::int32_t>(numbers[2]);
  for (std::size_t i = 3; i < numbers.size(); ++i) note.kept.push_back(static_cast<std::int32_t>(numbers[i]));
  return note;
}

void TFileStore::WriteDecayNote(const THotDecayNote& note) {
  std::string text = std::to_string(note.day);
  for (const std::int64_t value : {std::int64_t{note.bound}, std::int64_t{note.done}}) {
    text.append(1, ' ').append(std::to_string(value));
  }
  for (const std::int32_t id : note.kept) text.append(1, ' ').append(std::to_string(id));
  SetMeta(kHotDecayInSteps, text);
}

std::int32_t TFileStore::NewestId() {
  sql::Statement& statement = Cached(Sql::kNewestId);
  sql::ResetOnExit reset(statement);
  statement.Step();
  return static_cast<std::int32_t>(statement.Int(0));
}

std::unique_ptr<TPendingHotDecay> TFileStore::BeginHotDecay(double now) {
  // A decay of an earlier day that a crash left half done is finished first:
  // its rows are then divided once for that day, and once more for this one.
  if (std::optional<THotDecayNote> earlier = ReadDecayNote(); earlier && earlier->day < DayNumber(now)) {
    TPendingHotDecay decay(std::move(*earlier));
    while (!DivideHotStep(decay, std::numeric_limits<std::int32_t>::max())) {
    }
  }
  TTransaction transaction(*this);
  std::optional<THotDecayNote> note = ReadDecayNote();
  if (!note || note->day != DayNumber(now)) {
    note.emplace();
    note->day = DayNumber(now);
    note->bound = NewestId();
    WriteDecayNote(*note);
  }
  transaction.Commit();
  return std::make_unique<TPendingHotDecay>(std::move(*note));
}

bool TFileStore::DivideHotStep(TPendingHotDecay& decay, std::int32_t rows) {
  TTransaction transaction(*this);
  std::optional<THotDecayNote> note = ReadDecayNote();
  if (!note || note->day != decay.Day()) {
    // Finished already (by another start of this day, say).
    decay.Advance(0, true, [&] { transaction.Commit(); });
    return true;
  }
  std::int32_t to = note->bound;
  {
    sql::Statement& nth = Cached(Sql::kNthIdAfter);
    sql::ResetOnExit reset(nth);
    nth.Bind(1, std::int64_t{note->done}).Bind(2, std::int64_t{std::max(rows, 1) - 1});
    if (nth.Step()) to = std::min(to, static_cast<std::int32_t>(nth.Int(0)));
  }
  // The kept rows of this step keep the Hot they were written with.
  std::vector<std::pair<std::int32_t, double>> kept;
  for (const std::int32_t id : note->kept) {
    if (id <= note->done || id > to) continue;
    sql::Statement& hot = Cached(Sql::kSelectHot);
    sql::ResetOnExit reset(hot);
    hot.Bind(1, std::int64_t{id});
    if (hot.Step()) kept.emplace_back(id, hot.Real(0));
  }
  DropSearchSnapshotMark();  // as DivideHot does
  Cached(Sql::kDivideHotRange).Bind(1, std::int64_t{note->done}).Bind(2, std::int64_t{to}).Run();
  for (const auto& [id, hot] : kept) Cached(Sql::kSetHot).Bind(1, std::int64_t{id}).Bind(2, hot).Run();
  const bool finished = to >= note->bound;
  if (finished) {
    SetMeta(kHotDecayInSteps, "");
    SetMeta(kUnrecordedHotDecay, std::to_string(note->day));
  } else {
    note->done = to;
    WriteDecayNote(*note);
  }
  decay.Advance(to, finished, [&] { transaction.Commit(); });
  return finished;
}

TFileStore::THotDecay TFileStore::CheckHotDecay(const IHotDecayMark& mark, double now) {
  // A date to come was written by a clock that was wrong once; kept, it
  // would stop the decay until that day. It counts as today: no decay, and
  // the mark is written back as today.
  if (mark.LastAdjustTime() > DateOf(now)) return THotDecay::kUnrecorded;
  if (!(DateOf(now) > mark.LastAdjustTime())) return THotDecay::kNotDue;
  return GetMeta(kUnrecordedHotDecay) == DayText(now) ? THotDecay::kUnrecorded : THotDecay::kDue;
}

void TFileStore::DivideHot(double now) {
  TTransaction transaction(*this);
  // The search's snapshot is taken anew after the decay rather than
  // journaling every row it divides.
  DropSearchSnapshotMark();
  Cached(Sql::kAdjustHot).Run();
  SetMeta(kUnrecordedHotDecay, DayText(now));
  Report(HotDivided{3});
  transaction.Commit();
}

void TFileStore::RecordHotDecay(IHotDecayMark& mark, double now) {
  mark.SetLastAdjustTime(DateOf(now));
  SetMeta(kUnrecordedHotDecay, "");
}

bool TFileStore::AdjustHot(IHotDecayMark& mark, double now) {
  const THotDecay decay = CheckHotDecay(mark, now);
  if (decay == THotDecay::kNotDue) return false;
  if (decay == THotDecay::kDue) DivideHot(now);
  RecordHotDecay(mark, now);
  return decay == THotDecay::kDue;
}

}  // namespace tindrel::index
