#include "app/wiring.h"

#include "search/words.h"

#include <stdexcept>
#include <utility>

namespace tindrel::app {

index::TFileStore& TOpenStore::Get() const {
  if (!store_) throw std::runtime_error("the index database Tindrel.db is not open");
  return *store_;
}

std::optional<index::TFileData> TStoreRows::GetById(std::int32_t file_id) {
  if (!store_.IsOpen()) return std::nullopt;
  return store_.Get().GetById(file_id);
}

std::vector<index::TFileData> TStartingSearch::SearchFile(std::string_view text) {
  if (sync_ && sync_->IsReady()) return in_memory_.SearchFile(text);
  const std::vector<std::string> words = search::SplitWords(text);
  // A word typed while the search is read from its snapshot waits for it
  // (a fraction of a second) rather than have the store's statement scan
  // every row. The hottest rows, for an empty line, come from the store at
  // once, along an index.
  if (!words.empty() && sync_ && sync_->InstallIfClose()) return in_memory_.SearchFile(text);
  if (!store_.IsOpen()) return {};
  return store_.Get().SearchFile(words);
}

std::vector<std::string> TWindowStore::StoredHotKeys() {
  if (!store_.IsOpen()) return {};
  return store_.Get().GetHotKeys();
}

std::optional<index::TFileData> TWindowStore::GetByHotKey(std::string_view hot_key) {
  return store_.Get().GetByHotKey(hot_key);
}

indexing::TFileIndexer& TWindowIndex::Get() const {
  if (!indexer_) throw std::runtime_error("the file index is not started");
  return *indexer_;
}

void TWindowIndex::UpdateFilter(std::function<void()> committed) {
  // A reindex already running is announced by the indexer and not started again.
  if (Get().UpdateFilter() && committed) committed_ = std::move(committed);
}

void TWindowIndex::Committed() {
  if (!committed_ || !indexer_ || indexer_->Reindexing()) return;
  std::exchange(committed_, {})();
}

}  // namespace tindrel::app
