// Splitting typed text into search words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tindrel::search {

// The words of `text`: separated by spaces, runs of spaces giving no empty
// word. A single or double quote opens a run that ends at the next quote of
// the same kind (or at the end of the text); spaces inside it do not
// separate, and the quotes stay in the word: o'b is one word, and so is
// "new york". Bytes of multi-byte UTF-8 characters are never spaces or
// quotes, so such characters always stay whole.
std::vector<std::string> SplitWords(std::string_view text);

}  // namespace tindrel::search
