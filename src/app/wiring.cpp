#include "app/wiring.h"

#include "search/words.h"

#include <stdexcept>

namespace tindrel::app {
namespace {

win32::TLaunchResult ToLaunchResult(search::TExecResult result) {
  switch (result) {
    case search::TExecResult::Visited: return win32::TLaunchResult::Visited;
    case search::TExecResult::Ignored: return win32::TLaunchResult::Ignored;
    case search::TExecResult::Vanished: return win32::TLaunchResult::Vanished;
  }
  throw std::invalid_argument("unknown launch result");
}

}  // namespace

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

win32::TLaunchResult TWindowLauncher::Exec(index::TFileData& entry, std::uint8_t shift) {
  return ToLaunchResult(launcher_.Exec(entry, shift));
}

win32::TLaunchResult TWindowLauncher::ExecText(std::string_view text, std::uint8_t shift) {
  return ToLaunchResult(launcher_.ExecText(text, shift));
}

}  // namespace tindrel::app
