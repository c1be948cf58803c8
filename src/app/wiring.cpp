#include "app/wiring.h"

#include "search/words.h"

#include <stdexcept>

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
  if (!store_.IsOpen()) return {};
  return store_.Get().SearchFile(search::SplitWords(text));
}

std::vector<std::string> TWindowStore::StoredHotKeys() {
  if (!store_.IsOpen()) return {};
  return store_.Get().GetHotKeys();
}

std::optional<index::TFileData> TWindowStore::GetByHotKey(std::string_view hot_key) {
  return store_.Get().GetByHotKey(hot_key);
}

}  // namespace tindrel::app
