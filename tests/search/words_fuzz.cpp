// Fuzz target: splitting typed text into words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "search/words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t kept = 0;
  for (const std::string& word : tindrel::search::SplitWords(text)) {
    // No empty word, and a space only inside a quoted run.
    if (word.empty()) std::abort();
    if (word.find(' ') != std::string::npos && word.find_first_of("'\"") > word.find(' ')) std::abort();
    kept += word.size();
  }
  // Only separating spaces are dropped.
  if (kept > size) std::abort();
  return 0;
}
