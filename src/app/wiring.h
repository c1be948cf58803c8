// The adapters that join the core pieces to the window's and the launcher's
// ports: the index store behind the search rows, the window's writes and the
// launches, the settings behind the launches.
// The store opens during start-up and may fail to; until it is open, reads
// find nothing and writes fail with a clear error for the exception report.
#pragma once

#include "app/index_sync.h"
#include "index/file_store.h"
#include "indexing/file_indexer.h"
#include "search/incremental_search.h"
#include "search/launcher.h"
#include "settings/settings.h"
#include "win32/main_window_services.h"

#include <optional>

namespace tindrel::app {

// The store, when it is open.
class TOpenStore {
 public:
  explicit TOpenStore(std::optional<index::TFileStore>& store) : store_(store) {}
  bool IsOpen() const noexcept { return store_.has_value(); }
  // The open store; throws when it is not open.
  index::TFileStore& Get() const;

 private:
  std::optional<index::TFileStore>& store_;
};

// The rows of the search's results, read by id.
class TStoreRows final : public search::IFileRows {
 public:
  explicit TStoreRows(TOpenStore store) : store_(store) {}
  std::optional<index::TFileData> GetById(std::int32_t file_id) override;

 private:
  TOpenStore store_;
};

// The search behind the edit line: the in-memory search once it holds every
// row, and until then the store's own statement (the same results, slower).
class TStartingSearch final : public win32::IEntrySearch {
 public:
  TStartingSearch(win32::IEntrySearch& in_memory, std::optional<TIndexSync>& sync, TOpenStore store)
      : in_memory_(in_memory), sync_(sync), store_(store) {}
  std::vector<index::TFileData> SearchFile(std::string_view text) override;
  std::optional<std::vector<index::TFileData>> SearchDir(std::string_view dir) override {
    return in_memory_.SearchDir(dir);
  }
  bool IsDir(std::string_view text) override { return in_memory_.IsDir(text); }
  win32::TEditIcon EditIconFor(std::string_view text) override { return in_memory_.EditIconFor(text); }

 private:
  win32::IEntrySearch& in_memory_;
  std::optional<TIndexSync>& sync_;
  TOpenStore store_;
};

class TWindowStore final : public win32::IEntryStore {
 public:
  explicit TWindowStore(TOpenStore store) : store_(store) {}
  std::vector<std::string> StoredHotKeys() override;
  std::optional<index::TFileData> GetByHotKey(std::string_view hot_key) override;
  void DeleteHotKey(std::string_view hot_key) override { store_.Get().DeleteHotKey(hot_key); }
  void Update(index::TFileData& entry) override { store_.Get().Update(entry); }
  void Delete(std::int32_t file_id) override { store_.Get().Delete(file_id); }
  void DeleteByType(index::TFileType type) override { store_.Get().DeleteByType(type); }
  void ReleaseMemory() noexcept override {
    if (store_.IsOpen()) store_.Get().ReleaseMemory();
  }

 private:
  TOpenStore store_;
};

class TLaunchStore final : public search::ILaunchStore {
 public:
  explicit TLaunchStore(TOpenStore store) : store_(store) {}
  void Update(index::TFileData& AFileData) override { store_.Get().Update(AFileData); }
  void UpdateOne(std::string_view AStr, index::TFileType AFileType) override { store_.Get().UpdateOne(AStr, AFileType); }
  void DeleteAFile(std::string_view APath) override { store_.Get().DeleteAFile(APath); }

 private:
  TOpenStore store_;
};

// The search engine and its hosts as the settings hold them at the launch.
class TLaunchSettings final : public search::ILaunchSettings {
 public:
  explicit TLaunchSettings(const settings::TSettings& settings) : settings_(settings) {}
  std::string SearchEngine() const override { return settings_.SearchEngine; }
  settings::TServiceHosts SearchEngineHosts() const override { return settings_.Hosts; }

 private:
  const settings::TSettings& settings_;
};

// The file index as the window's commands use it: the full reindex, whose
// caller learns when the new index is committed, and the special folders.
// Until start-up has made the indexer, its commands fail with a clear error.
class TWindowIndex final : public win32::IIndexCommands {
 public:
  explicit TWindowIndex(std::optional<indexing::TFileIndexer>& indexer) : indexer_(indexer) {}
  void UpdateFilter(std::function<void()> committed) override;
  void UpdateShortcutsInSpecialFolder(int csidl) override { Get().UpdateShortcutsInSpecialFolder(csidl); }
  void StartWatch() override { Get().StartWatch(); }
  void StopWatch() override { Get().StopWatch(); }
  // A run was committed: once no full reindex waits or runs, the caller of
  // the last UpdateFilter learns of it.
  void Committed();

 private:
  indexing::TFileIndexer& Get() const;

  std::optional<indexing::TFileIndexer>& indexer_;
  std::function<void()> committed_;
};

}  // namespace tindrel::app
