/*
 * Pairs the ordered list with a map from folded text to position.
 */
#include "indexing/string_set.h"

#include "text/case_fold.h"

namespace tindrel::indexing {

TStringSet::TStringSet(std::initializer_list<std::string_view> items) {
  for (const std::string_view item : items) Add(item);
}

void TStringSet::Add(std::string_view item) {
  // The size before the append is the new item's position; try_emplace keeps an earlier one.
  first_.try_emplace(text::FoldCase(item), static_cast<int>(items_.size()));
  items_.emplace_back(item);
}

int TStringSet::IndexOf(std::string_view item) const {
  const auto found = first_.find(text::FoldCase(item));
  return found == first_.end() ? -1 : found->second;
}

}  // namespace tindrel::indexing
