#include "search/classify.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "text/case_fold.h"
#include "text/trim.h"

namespace tindrel::search {
namespace {

bool IsLabelChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool IsTopLevel(std::string_view s) {
  static constexpr std::string_view kNames[] = {"aero", "arpa", "biz",  "cat", "com",    "coop", "edu",
                                                "gov",  "info", "int",  "jobs", "mil",   "mobi", "museum",
                                                "name", "net",  "org",  "pro", "travel"};
  if (s.size() == 2 && IsLowerLetter(s[0]) && IsLowerLetter(s[1])) return true;
  return std::find(std::begin(kNames), std::end(kNames), s) != std::end(kNames);
}

// One or more labels of [a-z0-9_-], each but the last followed by one dot;
// `minLabels` is the least number of labels.
template <typename LastLabelTest>
bool IsDottedLabels(std::string_view s, std::size_t minLabels, LastLabelTest lastLabelOk) {
  std::size_t labels = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    const std::string_view label = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || !std::all_of(label.begin(), label.end(), IsLabelChar)) return false;
    ++labels;
    if (dot == std::string_view::npos) return labels >= minLabels && lastLabelOk(label);
    start = dot + 1;
  }
}

// ([a-z0-9_-]+\.)+(TLD): two labels or more, the last a top-level name.
bool IsDomain(std::string_view s) { return IsDottedLabels(s, 2, IsTopLevel); }

}  // namespace

bool IsEmail(std::string_view AStr) {
  const std::size_t at = AStr.find('@');
  if (at == std::string_view::npos) return false;
  return IsDottedLabels(AStr.substr(0, at), 1, [](std::string_view) { return true; }) &&
         IsDomain(AStr.substr(at + 1));
}

bool IsIp(std::string_view AStr) {
  std::size_t pos = 0;
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      if (pos >= AStr.size() || AStr[pos] != '.') return false;
      ++pos;
    }
    std::size_t digits = 0;
    while (pos < AStr.size() && IsDigit(AStr[pos]) && digits < 3) {
      ++pos;
      ++digits;
    }
    if (digits == 0) return false;
  }
  return pos == AStr.size();
}

bool IsUrl(std::string_view AStr) {
  static constexpr std::string_view kSchemes[] = {"file", "gopher", "news", "nntp", "telnet",
                                                  "http", "ftp",    "https", "ftps", "sftp"};
  std::string_view rest = AStr;
  // Without the scheme the host would have to start with the scheme's name
  // followed by ":", which no host form allows; so a present scheme is taken.
  for (const std::string_view scheme : kSchemes) {
    if (rest.size() > scheme.size() + 3 && rest.starts_with(scheme) && rest.substr(scheme.size(), 3) == "://") {
      rest.remove_prefix(scheme.size() + 3);
      break;
    }
  }
  // No host form holds ":" or "/", and what follows the host must start with
  // one of them or be the end.
  const std::size_t host_end = std::min(rest.find(':'), rest.find('/'));
  const std::string_view host = rest.substr(0, host_end);
  if (!(IsDomain(host) || IsIp(host) || host == "localhost")) return false;
  std::size_t pos = host.size();
  while (pos < rest.size() && rest[pos] == ':') {
    const std::size_t digits_start = ++pos;
    while (pos < rest.size() && IsDigit(rest[pos])) ++pos;
    if (pos == digits_start) return false;
  }
  return pos == rest.size() || rest[pos] == '/';
}

bool IsDir(std::string_view AStr) {
  return AStr.size() >= 3 && IsLowerLetter(AStr[0]) && AStr[1] == ':' && AStr[2] == '\\';
}

bool IsCommand(std::string_view AStr) {
  // Built once, on first use; names are stored lower-cased.
  static const std::unordered_set<std::string_view> kCommands(kCommandNames.begin(), kCommandNames.end());
  const std::string first = text::ToLowerUtf8(AStr.substr(0, AStr.find(' ')));
  return kCommands.contains(first);
}

TEditIcon ChooseEditIcon(std::string_view editText) {
  const std::string text = tindrel::text::ToLowerUtf8(tindrel::text::Trim(editText));
  if (text.empty()) return TEditIcon::Arrow;
  if (IsDir(text)) return TEditIcon::Dir;
  if (IsEmail(text)) return TEditIcon::Email;
  if (IsUrl(text)) return TEditIcon::Url;
  if (IsCommand(text)) return TEditIcon::Command;
  return TEditIcon::Google;
}

}  // namespace tindrel::search
