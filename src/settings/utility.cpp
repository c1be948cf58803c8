/*
 * Serves localized texts completed with the version or a host name, and compares version numbers.
 * GetString finds the table row, picks the column by the current language and applies the row's
 * fill; CheckVersion needs no object and works on the pieces that VersionPieces cuts.
 */
#include "settings/utility.h"

#include <optional>
#include <vector>

#include "settings/config_values.h"
#include "settings/localized_strings.h"

namespace tindrel::settings {
namespace {

// The pieces are views into `version`, which must outlive them. "1..3\r\n" gives "1" and "3".
std::vector<std::string_view> VersionPieces(std::string_view version) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= version.size(); ++i) {
    // The extra round at i == size closes the last piece, which no separator ends.
    if (i == version.size() || version[i] == '.' || version[i] == '\r' || version[i] == '\n') {
      if (i > start) pieces.push_back(version.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

}  // namespace

TUtility::TUtility(std::string productVersion, TServiceHosts hosts, std::int32_t languageId)
    : product_version_(std::move(productVersion)), hosts_(std::move(hosts)), language_id_(languageId) {}

std::string TUtility::GetString(std::string_view AKey) const {
  const TLocalizedString* entry = FindLocalizedString(AKey);
  if (entry == nullptr) return {};
  std::string text(LanguageId() == kLanguageSimplifiedChinese ? entry->chinese : entry->english);
  const std::string* host = nullptr;
  switch (entry->fill) {
    case TFill::None: return text;
    case TFill::ProductVersion: return text + product_version_;
    case TFill::TranslatorHost: host = &hosts_.TranslatorHost; break;
    case TFill::DictionaryHost: host = &hosts_.DictionaryHost; break;
    case TFill::WeatherHost: host = &hosts_.WeatherHost; break;
    case TFill::IpHost: host = &hosts_.IpHost; break;
  }
  const std::size_t at = text.find(kHostPlaceholder);
  // An empty host simply removes the placeholder.
  if (host != nullptr && at != std::string::npos) text.replace(at, kHostPlaceholder.size(), *host);
  return text;
}

bool TUtility::CheckVersion(std::string_view LastVer, std::string_view CurVer) {
  const std::vector<std::string_view> last = VersionPieces(LastVer);
  const std::vector<std::string_view> current = VersionPieces(CurVer);
  // Stops at the shorter version, so "1.3.1" is not newer than "1.3".
  for (std::size_t i = 0; i < 4 && i < last.size() && i < current.size(); ++i) {
    const std::optional<std::int64_t> l = ParseDecimal(last[i]);
    const std::optional<std::int64_t> c = ParseDecimal(current[i]);
    if (!l || !c) return false;
    // The first difference decides: "1.10" is newer than "1.9", since 10 > 9 as integers.
    if (*l != *c) return *l > *c;
  }
  return false;
}

}  // namespace tindrel::settings
