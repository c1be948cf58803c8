// The table of every text the launcher shows, in English and Simplified
// Chinese, by key ("miConfigCaption" is the tray menu's Config item).
#pragma once

#include <span>
#include <string_view>

namespace tindrel::settings {

// What a text is completed with when it is asked for.
enum class TFill {
  None,
  ProductVersion,  // appended: "Tindrel Version 1.3.2.0"
  TranslatorHost,  // the configured host takes the place of "{host}"
  DictionaryHost,
  WeatherHost,
  IpHost,
};

struct TLocalizedString {
  std::string_view key;
  std::string_view english;
  std::string_view chinese;
  TFill fill;
};

inline constexpr std::string_view kHostPlaceholder = "{host}";

// The whole table in its order.
std::span<const TLocalizedString> LocalizedStrings();

// The entry of `key`, compared exactly, letter case included; null when there
// is none.
const TLocalizedString* FindLocalizedString(std::string_view key);

}  // namespace tindrel::settings
