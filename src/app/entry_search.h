// The search behind the edit line, on the core's search: the in-memory
// index for typed words, the file system for a typed folder path, and the
// classification of the typed text for the edit icon.
#pragma once

#include "platform/file_system.h"
#include "search/incremental_search.h"
#include "search/search_index.h"
#include "win32/main_window_services.h"

namespace tindrel::app {

class TEntrySearch final : public win32::IEntrySearch {
 public:
  TEntrySearch(const search::TSearchIndex& index, search::IFileRows& rows, const platform::IFileSystem& files)
      : index_(index), rows_(rows), files_(files) {}

  std::vector<index::TFileData> SearchFile(std::string_view text) override;
  std::optional<std::vector<index::TFileData>> SearchDir(std::string_view dir) override;
  bool IsDir(std::string_view text) override;
  search::TEditIcon EditIconFor(std::string_view text) override;

 private:
  const search::TSearchIndex& index_;
  search::IFileRows& rows_;
  const platform::IFileSystem& files_;
};

}  // namespace tindrel::app
