#include "app/index_sync.h"

#include <algorithm>

namespace tindrel::app {

TIndexSync::TIndexSync(index::TFileStore& store, search::TSearchIndex& index) : store_(store), index_(index) {
  LoadAll();
  store_.AddListener(*this);
}

TIndexSync::~TIndexSync() { store_.RemoveListener(*this); }

void TIndexSync::LoadAll() {
  // What others wrote before this read is in it: forget that they wrote.
  store_.ChangedElsewhere();
  index_ = search::TSearchIndex();
  newest_id_ = 0;
  index_.BeginBulk();
  store_.ForEach([this](const index::TFileData& entry) { RowStored(entry); });
  index_.EndBulk();
}

TIndexSync::TRefresh TIndexSync::Refresh() {
  if (!store_.ChangedElsewhere()) return TRefresh::Unchanged;
  index_.BeginBulk();
  store_.ForEachAfter(newest_id_, [this](const index::TFileData& entry) { RowStored(entry); });
  index_.EndBulk();
  if (store_.Count() == static_cast<std::int64_t>(index_.Size())) return TRefresh::Added;
  LoadAll();
  return TRefresh::Reloaded;
}

void TIndexSync::RowStored(const index::TFileData& entry) {
  index_.RowStored(entry);
  newest_id_ = std::max(newest_id_, entry.FileId);
}

void TIndexSync::RowDeleted(std::int32_t file_id) { index_.RowDeleted(file_id); }

void TIndexSync::HotDivided(double divisor) { index_.HotDivided(divisor); }

}  // namespace tindrel::app
