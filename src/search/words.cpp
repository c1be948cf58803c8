/*
 * Splits text in one pass over its bytes, remembering only the open quote and the word built so
 * far.
 */
#include "search/words.h"

namespace tindrel::search {

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  char quote = 0;  // the quote that opened the current run, 0 outside one
  for (const char c : text) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      word += c;
    } else if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is emptied before reuse.
      word.clear();
    } else {
      if (c == '\'' || c == '"') quote = c;
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace tindrel::search
