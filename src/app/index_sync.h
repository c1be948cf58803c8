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
#pragma once

#include "index/change_listener.h"
#include "index/file_store.h"
#include "search/search_index.h"

#include <cstdint>

namespace tindrel::app {

class TIndexSync final : public index::IFileChangeListener {
 public:
  // Reads every row into `index` and listens to `store` from then on. Both
  // must outlive this object.
  TIndexSync(index::TFileStore& store, search::TSearchIndex& index);
  TIndexSync(const TIndexSync&) = delete;
  TIndexSync& operator=(const TIndexSync&) = delete;
  ~TIndexSync() override;

  enum class TRefresh {
    Unchanged,  // nobody else wrote
    Added,      // another process added rows; they are in the search now
    Reloaded,   // another process also removed rows: everything was read again
  };
  // Brings in what other processes stored since the last call.
  TRefresh Refresh();

  std::int32_t NewestId() const noexcept { return newest_id_; }

  void RowStored(const index::TFileData& entry) override;
  void RowDeleted(std::int32_t file_id) override;
  void HotDivided(double divisor) override;

 private:
  void LoadAll();

  index::TFileStore& store_;
  search::TSearchIndex& index_;
  std::int32_t newest_id_ = 0;
};

}  // namespace tindrel::app
