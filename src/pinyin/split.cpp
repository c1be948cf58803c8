/*
 * Both functions cut a text from left to right into copied pieces, and both clear rsa_data before
 * reading, so the views passed in must not point into its strings.
 */
#include "pinyin/split.h"

#include <algorithm>

namespace tindrel::pinyin {

int SplitParm(std::string_view as_parmstring, std::string_view as_split, std::vector<std::string>& rsa_data) {
  rsa_data.clear();
  if (as_parmstring.empty() || as_split.empty()) return -1;
  std::size_t start = 0;
  // The search resumes behind the separator, so matches never overlap: "aaa" split at "aa" gives
  // "" and "a".
  for (std::size_t at; (at = as_parmstring.find(as_split, start)) != std::string_view::npos;
       start = at + as_split.size()) {
    rsa_data.emplace_back(as_parmstring.substr(start, at - start));
  }
  rsa_data.emplace_back(as_parmstring.substr(start));
  return static_cast<int>(rsa_data.size());
}

int SplitWords(std::string_view as_parmstring, std::string_view acs_split, std::vector<std::string>& rsa_data) {
  rsa_data.clear();
  std::size_t start = 0;
  while ((start = as_parmstring.find_first_not_of(acs_split, start)) != std::string_view::npos) {
    // The last word has no separator after it; npos then becomes the text's size, and the next
    // search ends the loop.
    const std::size_t end = std::min(as_parmstring.find_first_of(acs_split, start), as_parmstring.size());
    rsa_data.emplace_back(as_parmstring.substr(start, end - start));
    start = end;
  }
  return static_cast<int>(rsa_data.size());
}

}  // namespace tindrel::pinyin
