// A store on a database of its own in a temporary folder, with fake
// collaborators, opened and synchronised as at start-up.
#pragma once

#include "index/file_store.h"
#include "index/sqlite.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tindrel::index::testing {

class StoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<TFileStore> Open() {
    return std::make_unique<TFileStore>(file, clock, shortcuts, FakeSpell);
  }
  void Reopen() {
    store.reset();
    store = Open();
    store->SyncDb();
  }

  std::vector<TFileData> Rows() {
    std::vector<TFileData> rows;
    store->ForEach([&rows](const TFileData& row) { rows.push_back(row); });
    return rows;
  }
  std::vector<TFileData> RowsOfType(TFileType type) {
    std::vector<TFileData> rows;
    store->ForEach([&](const TFileData& row) {
      if (row.FileType == type) rows.push_back(row);
    });
    return rows;
  }
  std::vector<std::string> PathsOfType(TFileType type) {
    std::vector<std::string> paths;
    for (const auto& row : RowsOfType(type)) paths.push_back(row.FilePath);
    return paths;
  }

  // Adds an entry of a path with the given kind; returns its id.
  std::int32_t AddPath(std::string path, TFileType type = ftAuto) {
    TFileData entry = store->GetFileData(path);
    entry.FileType = type;
    return store->Insert(entry);
  }
  std::int32_t AddNamed(std::string name, TFileType type) {
    TFileData entry;
    entry.FileName = std::move(name);
    entry.FileType = type;
    return store->Insert(entry);
  }

  TempFolder folder;
  FakeClock clock;
  FakeShortcutReader shortcuts;
  std::filesystem::path file = folder.path() / "Tindrel.db";
  std::unique_ptr<TFileStore> store = [this] {
    auto opened = Open();
    opened->SyncDb();
    return opened;
  }();
};

}  // namespace tindrel::index::testing
