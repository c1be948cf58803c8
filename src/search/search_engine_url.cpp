/*
 * Builds the search address for a keyword and percent-encodes its query part.
 */
#include "search/search_engine_url.h"

namespace tindrel::search {
namespace {

bool NeedsEscape(unsigned char c) {
  // Catches spaces, control characters and every byte of a non-ASCII UTF-8 character.
  if (c < 0x21 || c > 0x7E) return true;
  switch (c) {
    case '*': case '#': case '%': case '<': case '>': case '[': case ']': return true;
    default: return false;
  }
}

}  // namespace

// Not to be applied twice: a space becomes %20, and a second pass would make that %2520.
std::string EncodeUrlQuery(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::size_t query = address.find('?');
  if (query == std::string_view::npos) return std::string(address);
  std::string out(address.substr(0, query + 1));
  for (const char ch : address.substr(query + 1)) {
    // Without the cast, a byte above 0x7F could be negative and index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string GetSearchEngineUrl(std::string_view ASearchEngine, std::string_view Keyword,
                               const settings::TServiceHosts& hosts) {
  std::string address = "http://";
  if (ASearchEngine == settings::kSearchEngineGoogleChina) {
    address += hosts.GoogleChinaHost + "/search?q=";
  } else if (ASearchEngine == settings::kSearchEngineBaidu) {
    address += hosts.BaiduHost + "/s?wd=";
  } else {
    // Any unrecognised engine name ends up here, so a search always has a host.
    address += hosts.GoogleHost + "/search?q=";
  }
  // The keyword goes in raw because the call below encodes everything after the first question
  // mark.
  address += Keyword;
  return EncodeUrlQuery(address);
}

}  // namespace tindrel::search
