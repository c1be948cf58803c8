// Creating the blank table, bringing an older table up to date, seeding the
// built-in rows, and the daily decay of Hot.
#include "index/file_sql.h"
#include "index/file_store.h"
#include "index/visit_time.h"
#include "text/case_fold.h"

#include <algorithm>
#include <cstdint>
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

void TFileStore::Bootstrap() {
  bool has_file = false;
  std::string other;
  const auto inspect = [&] {
    sql::Statement objects = connection_.Prepare("SELECT type, name FROM sqlite_master");
    sql::ResetOnExit reset(objects);
    has_file = false;
    other.clear();
    while (objects.Step()) {
      const std::string_view type = objects.Text(0);
      const std::string_view name = objects.Text(1);
      if (type == "table" && text::EqualsFoldCase(name, "File")) has_file = true;
      if (other.empty() && !name.starts_with("sqlite_") && name != "Meta") other = name;
    }
  };
  const auto check_ours = [&] {
    if (!has_file && !other.empty()) {
      throw sql::StoreError("it holds no table File but other things (" + other + "): it is no index database");
    }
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
  // Room for the index pages a large batch touches; taken only as used, and
  // given back by ReleaseMemory.
  connection_.Execute("PRAGMA cache_size = -65536");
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
      "Hot) VALUES(?1, ?2, ?2, ?3, NULL, ?4, 0, ?5, 0, 0)");
  std::int64_t id = 0;
  for (const InnerRow& row : kInnerRows) {
    insert.Bind(1, ++id).Bind(2, row.name).Bind(3, row.path).Bind(4, row.param).Bind(5, kInnerRowsVisitTime);
    insert.Run();
  }
  transaction.Commit();
}

void TFileStore::SyncDb() {
  std::vector<std::string> columns;
  {
    sql::Statement info = connection_.Prepare("PRAGMA table_info(File)");
    sql::ResetOnExit reset(info);
    while (info.Step()) columns.emplace_back(info.Text(1));
  }
  const auto has_column = [&columns](std::string_view name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
  };

  // The column's default fills every row with "", the form of no hot key.
  connection_.Execute("CREATE TABLE IF NOT EXISTS Meta(Name TEXT PRIMARY KEY NOT NULL, Value TEXT NOT NULL) WITHOUT ROWID");
  if (!has_column("HotKey")) connection_.Execute(file_sql::kAddHotKey);
  connection_.Execute(file_sql::kCreateHotKeyIndex);

  if (!has_column("FullName")) {
    TTransaction transaction(*this);
    connection_.Execute(file_sql::kAddFullName);
    struct Named {
      std::int64_t id;
      std::string name;
    };
    std::vector<Named> rows;
    {
      sql::Statement named = connection_.Prepare("SELECT FileId, FileName FROM File WHERE FileName <> ''");
      sql::ResetOnExit reset(named);
      while (named.Step()) rows.push_back({named.Int(0), std::string(named.Text(1))});
    }
    sql::Statement& set_full_name = Cached(Sql::kSetFullName);
    for (const Named& row : rows) {
      const std::string full_name = BuildFullName(row.name, spell_);
      set_full_name.Bind(1, full_name).Bind(2, row.id);
      ReportStoredRows(set_full_name);
    }
    transaction.Commit();
  }

  TTransaction transaction(*this);
  const double now = clock_.Now();
  sql::Statement& exists = Cached(Sql::kSeedExists);
  for (const ControlPanelRow& row : kControlPanelRows) {
    bool found = false;
    {
      sql::ResetOnExit reset(exists);
      found = exists.Bind(1, row.name).Step();
    }
    if (found) continue;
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

std::string DayText(double now) { return std::to_string(static_cast<std::int64_t>(DateOf(now))); }

}  // namespace

TFileStore::THotDecay TFileStore::CheckHotDecay(const IHotDecayMark& mark, double now) {
  if (!(DateOf(now) > mark.LastAdjustTime())) return THotDecay::kNotDue;
  return GetMeta(kUnrecordedHotDecay) == DayText(now) ? THotDecay::kUnrecorded : THotDecay::kDue;
}

void TFileStore::DivideHot(double now) {
  TTransaction transaction(*this);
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
