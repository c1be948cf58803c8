/*
 * Hands edit-line queries to the core search; the index, rows and file system are held by
 * reference and must outlive this object.
 */
#include "app/entry_search.h"

#include "search/classify.h"

namespace tindrel::app {

std::vector<index::TFileData> TEntrySearch::SearchFile(std::string_view text) {
  return search::SearchFile(text, index_, rows_);
}

std::optional<std::vector<index::TFileData>> TEntrySearch::SearchDir(std::string_view dir) {
  // An empty optional stays distinct from an empty list.
  return search::SearchDir(dir, files_);
}

bool TEntrySearch::IsDir(std::string_view text) { return search::IsDir(text); }

search::TEditIcon TEntrySearch::EditIconFor(std::string_view text) { return search::ChooseEditIcon(text); }

}  // namespace tindrel::app
