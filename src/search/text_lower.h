// Lower-casing of search text and typed words. Both sides of a match and the
// name order go through this one function, so they can never disagree.
#pragma once

#include <string>
#include <string_view>

namespace tindrel::search {

// Appends the lower-cased form of UTF-8 `utf8` to `out` (one code point to
// one, every Unicode letter).
void AppendLower(std::string& out, std::string_view utf8);

inline std::string Lower(std::string_view utf8) {
  std::string out;
  AppendLower(out, utf8);
  return out;
}

}  // namespace tindrel::search
