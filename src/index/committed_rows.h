// The rows one transaction of a connection took away and added, as that
// connection's change reports told them: handed to the owner of another
// connection, whose search can then follow the commit without reading the
// rows back from the table.
#pragma once

#include "index/change_listener.h"
#include "index/file_data.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tindrel::index {

struct TCommittedRows {
  std::vector<std::int32_t> Removed;  // ids
  // As stored, each with its new id, in the order inserted (ids ascending).
  std::vector<TFileData> Inserted;
};

// Listens to a connection around one transaction that only removes rows and
// adds new ones (the full reindex's replacement of its rows), and keeps what
// the commit reported. A report of any other change (a row rewritten in
// place, Hot divided) makes the record incomplete: the rows must then be
// read from the table.
class TCommitRecorder final : public IFileChangeListener {
 public:
  void RowStored(const TFileData& entry) override {
    // New rows get ids above every id there was; anything else is a row
    // rewritten in place.
    if (!rows_.Inserted.empty() && entry.FileId <= rows_.Inserted.back().FileId) complete_ = false;
    rows_.Inserted.push_back(entry);
  }
  void RowDeleted(std::int32_t file_id) override { rows_.Removed.push_back(file_id); }
  void HotDivided(double) override { complete_ = false; }

  bool Complete() const noexcept { return complete_; }
  TCommittedRows Take() { return std::move(rows_); }

 private:
  TCommittedRows rows_;
  bool complete_ = true;
};

}  // namespace tindrel::index
