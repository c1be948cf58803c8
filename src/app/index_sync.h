// The in-memory search kept in step with the index store.
//
// Writes of this process reach the search through the store's change
// reports (this object listens and passes them on). Writes of another
// process -- the command-line add mode, which only inserts -- are seen only
// when asked: Refresh reads the rows whose ids lie above the newest one known
// (ids only grow), and reloads everything when the row count then still
// differs, which means the other process also removed rows. Rows another
// process rewrote in place are not noticed; only a second resident instance
// does that.
//
// A commit of this process's other connection (the full reindex's worker)
// comes with what it removed and added (Follow), so that the search follows
// it without reading those rows back. Its report arrives after the commit,
// and this connection may have written meanwhile: a row the commit added
// that the search holds by then came from a write or a read after the
// commit and stays as it is; one this connection removed before the search
// held it stays away; once a read of the table brought the commit's rows
// in, its additions are known. Rows removed by the commit never come back
// (ids only grow). Whatever else was written elsewhere is read, and a count
// that still differs reloads everything, as Refresh does.
#pragma once

#include "app/index_load.h"
#include "index/change_listener.h"
#include "index/committed_rows.h"
#include "index/file_store.h"
#include "search/search_index.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <variant>
#include <vector>

namespace tindrel::app {

class TIndexSync final : public index::IFileChangeListener {
 public:
  // Reads every row into `index` and listens to `store` from then on. Both
  // must outlive this object.
  TIndexSync(index::TFileStore& store, search::TSearchIndex& index);
  // Listens to `store` at once and lets `load` read the rows in the
  // background: until Install, `index` is not used and the changes this
  // process makes are kept, to be replayed over the rows read. `store`
  // reads through the load's decay until TakeFinishedDecay.
  TIndexSync(index::TFileStore& store, search::TSearchIndex& index, std::unique_ptr<TIndexLoad> load);
  TIndexSync(const TIndexSync&) = delete;
  TIndexSync& operator=(const TIndexSync&) = delete;
  ~TIndexSync() override;

  enum class TRefresh {
    Unchanged,  // nobody else wrote
    Added,      // another process added rows; they are in the search now
    Reloaded,   // another process also removed rows: everything was read again
  };
  // Whether `index` holds every row (no load is waiting for Install).
  bool IsReady() const noexcept { return installed_; }
  // Once the load has read the rows: they become the search, the kept
  // changes are applied over them, and what other processes stored
  // meanwhile is read. Rethrows the load's error; the search then stays
  // unready.
  void Install();
  // Install, when the load has its rows or is about to (from a snapshot):
  // waits for them then. Whether the search holds every row now.
  bool InstallIfClose();
  // Once installed and the load's decay has ended: the load goes. Returns
  // whether it completed a decay (its mark is then to be recorded);
  // rethrows its error.
  bool TakeFinishedDecay();

  // Brings in what other processes stored since the last call. Nothing
  // while a load is waiting (Install reads it then).
  TRefresh Refresh();
  // After this process's other connection committed `rows`: they reach the
  // search, and what others stored is read as Refresh reads it. Nothing
  // while a load is waiting.
  TRefresh Follow(const index::TCommittedRows& rows);

  std::int32_t NewestId() const noexcept { return newest_id_; }

  // The search's snapshot (search_snapshot.h) is written anew when a
  // start-up would otherwise read more than this many rows changed or
  // added since the last one, and not for fewer rows than kSnapshotMinRows,
  // which read in a moment anyway.
  static constexpr std::size_t kSnapshotStaleRows = 10'000;
  static constexpr std::size_t kSnapshotMinRows = 20'000;
  // Writes the search to `file` under a new mark of the table, when the
  // search holds every row and the last snapshot is stale or was not the
  // one this search was loaded from (missing, damaged). Holds the write
  // lock meanwhile, so that the file and the mark show one state of the
  // table; none of this process's transactions may be open, nor may
  // another connection of it be writing. Returns whether it wrote; throws
  // when the file or the mark cannot be written, leaving the last
  // snapshot and its mark as they were.
  bool SaveSnapshot(const std::filesystem::path& file);

  void RowStored(const index::TFileData& entry) override;
  void RowDeleted(std::int32_t file_id) override;
  void HotDivided(double divisor) override;

 private:
  void LoadAll();
  void CatchUp();
  // Stores a row read from the table.
  void RowRead(const index::TFileData& entry);

  struct TDeleted {
    std::int32_t file_id;
  };
  struct TDivided {
    double divisor;
  };
  using TChange = std::variant<index::TFileData, TDeleted, TDivided>;

  index::TFileStore& store_;
  search::TSearchIndex& index_;
  std::int32_t newest_id_ = 0;
  std::int32_t newest_read_ = 0;  // the newest id a read of the table brought
  // Since the last Follow: ids removed by this connection while the search
  // did not hold them, and whether Hot was divided.
  std::vector<std::int32_t> removed_unheld_;
  bool divided_ = false;
  std::unique_ptr<TIndexLoad> load_;
  bool installed_ = true;
  std::vector<TChange> kept_;  // while the load runs
  // Whether the file the mark names is known to be whole: this search was
  // loaded from it, or wrote it.
  bool snapshot_whole_ = false;
};

}  // namespace tindrel::app
