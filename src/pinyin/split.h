// Splitting helpers of the polyphone table: fields at a separator string,
// words at a set of separator characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tindrel::pinyin {

// Splits at every occurrence of as_split, keeping empty parts (a trailing
// separator yields a last empty part). Returns the number of parts in
// rsa_data, or -1 (and no parts) when the text or the separator is empty.
int SplitParm(std::string_view as_parmstring, std::string_view as_split, std::vector<std::string>& rsa_data);

// Splits at every character of acs_split, skipping empty pieces. Returns the
// number of pieces in rsa_data.
int SplitWords(std::string_view as_parmstring, std::string_view acs_split, std::vector<std::string>& rsa_data);

}  // namespace tindrel::pinyin
