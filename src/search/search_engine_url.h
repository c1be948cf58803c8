// The web search address for typed keywords.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace tindrel::search {

// "http://" + the engine's host (a setting) + its path and query key +
// Keyword, with the query URL-encoded (EncodeUrlQuery). ASearchEngine
// "Google China" and "Baidu" (exact, case-sensitive) choose those engines;
// anything else Google.
std::string GetSearchEngineUrl(std::string_view ASearchEngine, std::string_view Keyword,
                               const settings::TServiceHosts& hosts);

// The address with everything after its first "?" percent-encoded byte by
// byte over its UTF-8: every byte outside 0x21-0x7E and each of
// * # % < > space [ ] becomes "%" and two upper-case hex digits; the rest,
// "&", "=", "+" and "/" among them, stays.
std::string EncodeUrlQuery(std::string_view address);

}  // namespace tindrel::search
