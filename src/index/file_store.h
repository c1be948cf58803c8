// The index store: the table File in the SQLite database Tindrel.db beside
// the program, and every statement run against it.
//
// One TFileStore owns one connection and is used from one thread (the
// user-interface thread). Values are bound as parameters, never written into
// statement text. Every row carries its name and path case-folded (NameKey,
// PathKey, see file_sql.h), so every lookup by name or path is
// case-insensitive over all of Unicode and runs on an index, while the file
// needs no collation of ours: any SQLite tool can read, check and vacuum it. The journal is a write-ahead log with a busy
// timeout, so a second process (the command-line add) can write while the
// resident one runs. The log is written back into the file by a thread of
// the store's own, with a connection of its own that does nothing else, so
// that a commit does not wait for it (wal_checkpointer.h).
//
// Listeners hear exactly what each write did, row by row, with the values as
// stored. Inside a TTransaction the reports wait for the commit and vanish
// with a rollback, so a listener never holds a row the table does not.
#pragma once

#include "index/change_listener.h"
#include "index/committed_rows.h"
#include "index/file_data.h"
#include "index/full_name.h"
#include "index/pending_hot_decay.h"
#include "index/sqlite.h"
#include "index/wal_checkpointer.h"
#include "platform/clock.h"
#include "platform/shortcut_reader.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tindrel::index {

// The day of the last Hot decay: the setting "LastAdjustTime".
class IHotDecayMark {
 public:
  virtual ~IHotDecayMark() = default;
  // The date of the last decay, 0 when there was none.
  virtual double LastAdjustTime() const = 0;
  // Records a new date and writes it through to the settings file at once.
  virtual void SetLastAdjustTime(double date) = 0;
};

class TFileStore;

// A transaction over writes of many rows (reindex, contact syncs): all of
// them are stored, or none. Rolls back unless committed. Transactions nest
// (an inner one is a savepoint of the outer) and must end in reverse order.
// The outermost takes the write lock at once, waiting up to the busy timeout
// for another process to finish its own write.
class TTransaction {
 public:
  explicit TTransaction(TFileStore& store);
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  ~TTransaction();

  void Commit();

 private:
  TFileStore& store_;
  std::size_t depth_;
  bool open_ = true;
};

// One state of the table across several reads of a connection with no
// transaction open: what others commit meanwhile is seen after it ends.
class TReadTransaction {
 public:
  explicit TReadTransaction(TFileStore& store);
  TReadTransaction(const TReadTransaction&) = delete;
  TReadTransaction& operator=(const TReadTransaction&) = delete;
  ~TReadTransaction();

 private:
  TFileStore& store_;
};

class TFileStore {
 public:
  static constexpr int kBusyTimeoutMs = 10000;

  // Opens the database `file`. A missing file is created with the blank
  // table (no HotKey column) and the eight built-in rows; SyncDb then brings
  // it up to date. An existing file is never overwritten, and nothing is
  // written to it before it is known to be an index: a file that is no
  // database, a damaged one, one with other tables but no File or a File
  // without the columns of an index raises NotAnIndexError; any other
  // failure (locked, read-only) StoreError. Both name the file and the
  // reason. FullName is built with `spell`.
  TFileStore(const std::filesystem::path& file, const platform::IClock& clock,
             const platform::IShortcutReader& shortcuts, SpellCoder spell = PinyinSpellCoder());
  TFileStore(const TFileStore&) = delete;
  TFileStore& operator=(const TFileStore&) = delete;
  ~TFileStore();

  const std::filesystem::path& file() const noexcept { return file_; }

  // Listeners are not owned; each must outlive its registration.
  void AddListener(IFileChangeListener& listener);
  void RemoveListener(IFileChangeListener& listener);

  // -- Bootstrap and migration --

  // Brings a table of an earlier layout to the current one (every row, id,
  // Hot, visit and hot key kept), adds FullName (filled from FileName) and
  // HotKey ("") when missing, and puts back each built-in Control Panel row
  // that is missing. Idempotent.
  void SyncDb();
  // Divides every Hot by 3 when the date of `now` is later than the mark,
  // then records that date. A mark later than today counts as today.
  // Returns whether it divided.
  bool AdjustHot(IHotDecayMark& mark, double now);
  // The Meta name of the version of the readings the stored FullNames were
  // built with.
  static constexpr std::string_view kSpellCodeVersionName = "SpellCodeVersion";
  // When `version` (of the spell coder's readings, pinyin/spell_version.h)
  // differs from the recorded one, builds every FullName anew and records
  // the version, in one transaction. Listeners hear each row whose FullName
  // changed. Returns whether it rebuilt.
  bool SyncFullNames(std::string_view version);
  // Whether the stored FullNames were built with these readings: whether
  // SyncFullNames(version) would leave them as they are.
  bool NamesSpelledBy(std::string_view version) { return GetMeta(kSpellCodeVersionName) == version; }

  // -- Named values of the store (versions, marks), in the table Meta --
  std::optional<std::string> GetMeta(std::string_view name);
  // Inside a TTransaction, the value is kept or dropped with the rows.
  void SetMeta(std::string_view name, std::string_view value);

  // -- The search's snapshot --
  //
  // The in-memory search written to a file, so that a start-up reads that
  // instead of every row. The table keeps the snapshot's mark (a token the
  // file carries too, and the newest id then) and, while the mark stands,
  // a journal of the rows rewritten or removed since; rows added since have
  // higher ids. Writes that rewrite much of the table (the decay, a full
  // reindex, a new spelling of every name) drop the mark instead.
  struct TSearchSnapshotMark {
    std::uint64_t token = 0;
    std::int32_t newest_id = 0;
  };
  struct TSearchSnapshotChanges {
    TSearchSnapshotMark mark;
    std::vector<std::int32_t> changed;  // rewritten or removed since, ascending
  };
  // Marks the table as written out now under `token`, with an empty
  // journal, in the caller's transaction; the snapshot is to be written
  // before it commits. Returns the mark.
  TSearchSnapshotMark MarkSearchSnapshot(std::uint64_t token);
  void DropSearchSnapshotMark();
  // The mark and what changed since, when the mark stands and at most
  // `limit` rows were rewritten or removed. To be read, with the rows,
  // in one TReadTransaction.
  std::optional<TSearchSnapshotChanges> SearchSnapshotChanges(std::size_t limit);
  // Whether a snapshot taken now would spare the next start-up reading
  // more than `limit` rows: there is no mark, or more than `limit` rows
  // changed or came since.
  bool SearchSnapshotStale(std::size_t limit);
  // ForEachSearched of the rows in the journal.
  void ForEachSearchedJournaled(const std::function<void(const TFileData&)>& visit);

  // -- The daily decay in steps, for running it apart from start-up --
  //
  // The decay and a note of its day are committed together, and the note
  // goes only once the mark is written: a crash between the two leaves the
  // note, so the day's decay is neither lost nor applied twice.
  enum class THotDecay {
    kNotDue,      // the mark holds this day (or a later one)
    kDue,         // divide, then record
    kUnrecorded,  // this day's decay is in the table but the mark missed it: only record
  };
  THotDecay CheckHotDecay(const IHotDecayMark& mark, double now);
  // Divides every Hot by 3 and notes the day of `now`, in one transaction
  // (the caller's, when one is open).
  void DivideHot(double now);
  // The same in steps beside other writers (pending_hot_decay.h): notes the
  // decay of the day of `now` as begun, or takes up the one of that day a
  // crash left unfinished; an unfinished one of an earlier day is finished
  // here first. DivideHotStep then divides the next `rows` rows in one
  // transaction; the last step notes the day as DivideHot does. Returns
  // whether the decay is complete.
  std::unique_ptr<TPendingHotDecay> BeginHotDecay(double now);
  bool DivideHotStep(TPendingHotDecay& decay, std::int32_t rows);
  // Writes the day of `now` as the mark, then drops the store's note.
  void RecordHotDecay(IHotDecayMark& mark, double now);
  // Until `decay` is complete, every row read here shows Hot as it will
  // leave it, and a row written here with Hot is kept from its later steps.
  // Null: rows as stored. `decay` must outlive its use.
  void ReadThrough(TPendingHotDecay* decay) noexcept { pending_decay_ = decay; }
  // Makes a statement running on another thread stop with an error (at
  // shut-down). Safe from any thread.
  void Interrupt() noexcept;
  // The log is written back into the file by a thread of the store's own
  // after commits (wal_checkpointer.h). For a connection that makes one large
  // write: no checkpoint at all follows a commit from now on; Checkpoint
  // writes the log back, on the calling thread.
  void DeferCheckpoints() noexcept;
  void Checkpoint();

  // -- Entries and basic writes --

  // The entry of a file or folder path (index/file_entry.h).
  TFileData GetFileData(std::string_view APath) const;
  // Adds the file or folder at APath as kind AFileType unless some row has
  // its path; ftManual entries count as visited now, once, with Hot 1.
  // Returns whether a row was added.
  bool Insert(std::string_view APath, TFileType AFileType);
  // Adds the entry as a new row after recomputing AFileData.FullName.
  // AFileData.FileId stays as it was; the new row's id is returned.
  std::int32_t Insert(TFileData& AFileData);
  // The search text of an entry, as Insert and Update build it; for rows
  // staged outside a transaction (the reindex), so the write lock is not
  // held while names are spelled.
  void BuildEntryFullName(TFileData& entry) const;
  // Adds an entry whose FullName is built already; the new row's id.
  std::int32_t InsertBuilt(const TFileData& entry) { return InsertRow(entry); }
  // Adds the entries as new rows after recomputing each one's FullName: all
  // of them or none (inside the caller's transaction, when one is open).
  // Each entry's FileId stays as it was; the new rows' ids come back in the
  // order of `entries`. About twice as fast as one Insert per row: the rows
  // go in by the statement-full, in the order of their paths, so that the
  // path index is written from one end to the other instead of all over
  // (the ids of one batch follow that order).
  std::vector<std::int32_t> Insert(std::span<TFileData> entries);
  // The same for entries whose FullName is built already.
  std::vector<std::int32_t> InsertBuilt(std::span<const TFileData> entries);
  // Adds, as InsertBuilt does, each entry whose path no row has and no
  // earlier entry of `entries` has (IsExist before each insert); the others
  // get the id 0.
  std::vector<std::int32_t> InsertBuiltNew(std::span<const TFileData> entries);

  // -- Replacing every row of a kind (the full reindex) --
  //
  // The rows of a kind become what DeleteByType followed by InsertBuiltNew
  // of the entries would leave, while every row that would come back exactly
  // as it is stays, under its id: a second reindex of an unchanged disk
  // writes nothing. Worked out in two steps, so that the write lock is held
  // for the writes alone: PlanReplace reads the table (no write lock), and
  // ReplaceBuilt writes what the plan says.

  // A row of a batch waiting for its statement: the entry and its keys.
  struct TBlockRow {
    const TFileData* entry;
    std::string path_key;
    std::string name_key;
    std::int32_t* id;  // where its id goes, null when nowhere
    bool valid;        // every text of the entry, and so its keys, valid UTF-8
  };
  struct TReplacePlan {
    TFileType kind = ftInner;
    // Owned, so that the plan is moved but never copied: its rows point
    // into them.
    std::unique_ptr<std::vector<TFileData>> entries;
    std::int64_t data_version = 0;  // of the read it was worked out on
    std::int64_t own_changes = 0;   // rows this connection had written by then
    std::int64_t others = 0;        // rows of other kinds, which stay
    std::int64_t kept = 0;
    std::vector<std::int32_t> remove;  // ids
    std::vector<TBlockRow> insert;     // in path order
  };
  // What a replacement wrote: ids only, gathered under the write lock; the
  // rows it added are the plan's, which ReplacedRows turns into the rows as
  // stored once the lock is given up.
  struct TReplaced {
    std::int64_t kept = 0;
    std::vector<std::int32_t> removed;               // ids
    std::unique_ptr<std::vector<TFileData>> entries;  // the plan's
    std::vector<TBlockRow> inserted;                 // in the order inserted
    std::vector<std::int32_t> ids;                   // of `inserted`, one each, ascending
  };
  // What replacing the rows of `kind` by `entries` (FullName built, kind
  // `kind`) takes, read from the table as it is.
  TReplacePlan PlanReplace(TFileType kind, std::vector<TFileData> entries);
  // Carries out the plan, all of it or nothing, inside the caller's
  // transaction when one is open. When another connection or this one wrote
  // since the plan was worked out, it is worked out again first, so the
  // result is always that of the table as it stands. `stop` is asked now
  // and then; once it says so, nothing is changed and none comes back.
  std::optional<TReplaced> ReplaceBuilt(TReplacePlan plan, const std::function<bool()>& stop = {});
  // The rows the replacement removed and added, the added ones exactly as
  // stored and as listeners heard them, ids ascending, taken out of the
  // plan's entries. Meant for after the commit, outside the write lock.
  static TCommittedRows ReplacedRows(TReplaced replaced);

  // Writes every field to the row AFileData.FileId after recomputing
  // AFileData.FullName.
  void Update(TFileData& AFileData);
  void Delete(std::int32_t AFileId);

  // -- Queries and path maintenance --

  // The first row of kind AFileType whose path (ftAuto, ftManual; one
  // trailing backslash of AStr removed) or name (other kinds) is AStr.
  std::optional<TFileData> GetOne(std::string_view AStr, TFileType AFileType);
  // Records a visit of AStr: the row found by GetOne gets now, one more visit
  // and Hot + 1; otherwise a new row is added with one visit and Hot 1.
  void UpdateOne(std::string_view AStr, TFileType AFileType);
  // Whether some row has FilePath APath (no backslash removed).
  bool IsExist(std::string_view APath);
  // Every entry of the kind, in FileId order.
  std::vector<TFileData> GetByType(TFileType AFileType);
  void DeleteByType(TFileType AFileType);
  // Takes the hot key away from every row that has it.
  void DeleteHotKey(std::string_view AHotKey);
  // Removes every row of this path, whatever its kind.
  void DeleteAFile(std::string_view APath);
  // Removes every row whose path is APath or lies below it (APath + "\...");
  // d:\tools2 is not below d:\tools.
  void DeleteADir(std::string_view APath);
  // Gives every row of OldPath the name, search text, path and extension of
  // NewPath; kind, visits, Hot, parameters and hot key stay.
  void UpdateAFile(std::string_view OldPath, std::string_view NewPath);
  // Moves every row at or below OldPath to NewPath, keeping the rest of each
  // path; names and every other column stay.
  void UpdateADir(std::string_view OldPath, std::string_view NewPath);
  // The first row with this hot key.
  std::optional<TFileData> GetByHotKey(std::string_view AHotKey);
  // The row with this id (the search's results).
  std::optional<TFileData> GetById(std::int32_t AFileId);
  // Every non-empty hot key text (the hot keys to register), in the order
  // the engine gives them: by text, then by FileId.
  std::vector<std::string> GetHotKeys();
  // The search's statement itself, over the whole table: the at most 14
  // rows whose lower-cased FullName holds every word (lower-cased), by Hot
  // descending, then lower-cased FileName, then FileId. For the time before
  // the in-memory search holds every row; a scan, so tens to hundreds of
  // milliseconds at a million rows.
  std::vector<TFileData> SearchFile(const std::vector<std::string>& words);

  // -- Whole table --

  // Calls `visit` for every row in FileId order (the search's initial load).
  // `visit` must not write to the store.
  void ForEach(const std::function<void(const TFileData&)>& visit);
  // The same with only what the in-memory search keeps of a row: FileId,
  // FileName, FullName and Hot; the other fields are left empty. Much less
  // to read and copy at a million rows.
  void ForEachSearched(const std::function<void(const TFileData&)>& visit);
  // The same for the rows whose id is above AFileId: the rows added since a
  // row of that id was the newest; and below `before`, when given.
  void ForEachAfter(std::int32_t AFileId, const std::function<void(const TFileData&)>& visit,
                    std::int64_t before = std::numeric_limits<std::int64_t>::max());
  // The key (the folded path), path and kind of every row below the folder
  // APath (one trailing backslash removed; not of the folder itself), in the
  // binary order of the keys.
  void ForEachPathBelow(std::string_view APath,
                        const std::function<void(std::string_view key, std::string_view path, TFileType type)>& visit);
  // The number of rows.
  std::int64_t Count();
  // Whether a TTransaction is open: its writes have not reached the listeners yet.
  bool InTransaction() const noexcept { return !pending_.empty(); }
  // Whether another connection (another process) committed a change since
  // the last call, or since opening for the first call.
  bool ChangedElsewhere();
  // Gives back the memory of cached pages and of pages read through the
  // mapping of the file (after a reindex or a scan, say).
  void ReleaseMemory() noexcept;
  // Caches at most `kib` KiB of pages from now on: for a connection whose
  // writes pass through the table once (the decay in steps), so that the
  // heap does not keep what a large cache held.
  void LimitCache(int kib);
  // The cache of work that passes through the whole table once (the decay's
  // steps, a file brought to the current layout, every name spelled anew):
  // what it changes beyond this goes to the log before the commit, at no
  // cost measured at a million rows, and the heap keeps what a cache grew to
  // after it is given back (8 MB kept 5 MB more after the decay).
  static constexpr int kOnePassCacheKib = 1024;

 private:
  friend class TTransaction;
  friend class TReadTransaction;

  enum class Sql : std::uint8_t {
    kInsert, kUpdate, kDelete, kSelectByPath, kSelectByName, kIsExist, kDeleteByType, kDeleteHotKey,
    kDeleteAFile, kDeleteADir, kUpdateAFile, kUpdateADir, kSelectByHotKey, kSelectAll, kAdjustHot,
    kSeedExists, kSetFullName, kDataVersion, kSelectById, kSelectHotKeys, kSelectAfter, kCountRows,
    kSelectMeta, kUpsertMeta, kDivideHotRange, kNthIdAfter, kNewestId, kSelectHot, kSetHot, kSelectByType,
    kSelectPathsBelow, kSelectKindRows, kSelectOtherKindKeys, kSelectSearched, kCount
  };
  struct Deleted {
    std::int32_t file_id;
  };
  struct HotDivided {
    double divisor;
  };
  // A row written with Hot as a pending decay leaves it, for that decay to leave alone.
  struct KeptFromDecay {
    std::int32_t file_id;
  };
  using Change = std::variant<TFileData, Deleted, HotDivided, KeptFromDecay>;
  using TDecayView = TPendingHotDecay::TView;

  // Reads through a mapping of the file instead of a system call per page:
  // look-ups in a large table take half the time, and the mapped pages are
  // the system's file cache, not memory of the process.
  static constexpr const char* kMmapSize = "PRAGMA mmap_size = 1073741824";
  // Room for the index pages a large batch touches; taken only as used, and
  // given back by ReleaseMemory.
  static constexpr int kCacheKib = 65536;

  void Bootstrap();
  void RegisterFunctions();
  // Whether table File has the key columns and no collation of ours.
  bool HasCurrentLayout(const std::vector<std::string>& columns);
  // Brings an earlier table to the current layout in one transaction.
  void RebuildTable(const std::vector<std::string>& columns);
  // Builds the FullName of every named row anew, writing those that change.
  void RebuildFullNames();
  // Runs `pass` with the cache of a single pass through the table.
  template <typename Pass>
  void InOnePass(Pass&& pass) {
    LimitCache(kOnePassCacheKib);
    try {
      pass();
    } catch (...) {
      LimitCache(kCacheKib);
      throw;
    }
    LimitCache(kCacheKib);
  }
  sql::Statement& Cached(Sql which);
  // Runs `read` with the view of a pending decay (ReadThrough), null when none.
  template <typename Read>
  auto Reading(Read&& read) const {
    if (pending_decay_ == nullptr) return read(static_cast<const TDecayView*>(nullptr));
    return pending_decay_->Reading([&](const TDecayView& view) {
      reading_view_ = &view;
      struct Clear {
        const TDecayView*& view;
        ~Clear() { view = nullptr; }
      } clear{reading_view_};
      return read(view.Finished() ? nullptr : &view);
    });
  }
  static double DivisorOf(const TDecayView* view, std::int32_t file_id) {
    return view == nullptr ? 1.0 : view->DivisorOf(file_id);
  }
  std::optional<THotDecayNote> ReadDecayNote();
  void WriteDecayNote(const THotDecayNote& note);
  std::int32_t NewestId();
  // The search's statement ordered by Hot as a pending decay leaves it.
  std::vector<TFileData> SearchThroughDecay(const std::string& conditions, const std::vector<std::string>& lowered,
                                            const TDecayView& view);
  std::optional<TFileData> ReadFirst(sql::Statement& statement);
  void ReadAll(sql::Statement& statement, const std::function<void(const TFileData&)>& visit);
  // Rows selected as file_sql::kSelectSearched selects them.
  void ReadSearched(sql::Statement& statement, const std::function<void(const TFileData&)>& visit);
  // The search snapshot's mark, when it stands and the triggers that keep
  // its journal are there.
  std::optional<TSearchSnapshotMark> StandingSearchSnapshotMark();
  // The one number a statement gives (a count, a pragma); it is reset.
  static std::int64_t SingleNumber(sql::Statement& statement);
  // Every row of a bound select, Hot as `view` shows it; the statement is reset.
  static std::vector<TFileData> ReadRows(sql::Statement& statement, const TDecayView* view);
  std::int32_t InsertRow(const TFileData& entry);
  static TBlockRow BlockRow(const TFileData& entry, std::int32_t* id);
  static void SortByPath(std::vector<TBlockRow>& rows);
  std::vector<std::int32_t> InsertBatch(std::span<const TFileData> entries, bool only_new);
  // Whether a row of `kind` read by file_sql::kSelectKindRows holds `wanted`
  // exactly as storing it would write it; `visit_text` is room for its visit
  // time.
  static bool StoredAs(const sql::Statement& row, TFileType kind, const TBlockRow& wanted, std::string& visit_text);
  // Stores the rows of `block` (at most file_sql::kInsertBlockRows), in
  // order, gives each its id and empties the block.
  void InsertBlock(std::vector<const TBlockRow*>& block);
  std::int32_t InsertRow(const TFileData& entry, std::string_view path_key, std::string_view name_key);
  void ReportInserted(const TFileData& entry, std::int32_t id, bool valid = false);
  // `entry` as the insert stored it under `id`; `valid`: its texts are known
  // to be valid UTF-8.
  static TFileData AsInserted(TFileData entry, std::int32_t id, bool valid);
  // IsExist of a path already case-folded.
  bool IsExistKey(std::string_view key);
  void ReportStoredRows(sql::Statement& statement);
  void ReportDeletedRows(sql::Statement& statement);
  void Report(Change change);
  void Deliver(const Change& change);
  std::int64_t DataVersion();

  std::size_t BeginTransaction();
  void CommitTransaction(std::size_t depth);
  void RollbackTransaction(std::size_t depth) noexcept;

  std::filesystem::path file_;
  const platform::IClock& clock_;
  const platform::IShortcutReader& shortcuts_;
  SpellCoder spell_;
  sql::Connection connection_;
  // Set once the connection is ready; goes before it.
  std::optional<TWalCheckpointer> checkpointer_;
  std::array<std::optional<sql::Statement>, static_cast<std::size_t>(Sql::kCount)> statements_;
  std::optional<sql::Statement> insert_block_;  // file_sql::InsertBlock of a whole block
  std::vector<IFileChangeListener*> listeners_;
  // One list of unreported changes per open transaction, innermost last.
  std::vector<std::vector<Change>> pending_;
  std::int64_t data_version_ = 0;
  TPendingHotDecay* pending_decay_ = nullptr;
  // The view a statement of Reading runs under, for the function PendingHot.
  mutable const TDecayView* reading_view_ = nullptr;
};

}  // namespace tindrel::index
