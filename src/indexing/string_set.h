// An ordered list of strings with a hashed lookup that ignores letter case
// (over all of Unicode). Duplicates stay; a lookup finds the first.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tindrel::indexing {

class TStringSet {
 public:
  TStringSet() = default;
  TStringSet(std::initializer_list<std::string_view> items);

  void Add(std::string_view item);
  // The position of the first equal item, or -1.
  int IndexOf(std::string_view item) const;
  bool Contains(std::string_view item) const { return IndexOf(item) >= 0; }
  const std::vector<std::string>& Items() const noexcept { return items_; }
  bool Empty() const noexcept { return items_.empty(); }

 private:
  std::vector<std::string> items_;
  std::unordered_map<std::string, int> first_;  // folded item -> position
};

}  // namespace tindrel::indexing
