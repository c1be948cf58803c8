// The web search address for typed keywords.
#pragma once

#include <string>
#include <string_view>

namespace tindrel::search {

// The search engines' hosts, settings of their own.
struct TSearchEngineHosts {
  std::string GoogleHost = "www.google.com";
  std::string GoogleChinaHost = "www.google.com.hk";
  std::string BaiduHost = "www.baidu.com";
};

// "http://" + host + the engine's path and query key + Keyword, with the
// query URL-encoded (EncodeUrlQuery). ASearchEngine "Google China" and
// "Baidu" (exact, case-sensitive) choose those engines; anything else Google.
std::string GetSearchEngineUrl(std::string_view ASearchEngine, std::string_view Keyword, const TSearchEngineHosts& hosts);

// The address with everything after its first "?" percent-encoded byte by
// byte over its UTF-8: every byte outside 0x21-0x7E and each of
// * # % < > space [ ] becomes "%" and two upper-case hex digits; the rest,
// "&", "=", "+" and "/" among them, stays.
std::string EncodeUrlQuery(std::string_view address);

}  // namespace tindrel::search
