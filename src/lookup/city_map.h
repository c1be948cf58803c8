// The city table, CityMap: every name a user is likely to type for a city the
// weather lookup knows -- the Chinese name, for foreign cities the English
// name in capitals, the full pinyin and the pinyin initials -- and the name
// the weather service is asked for.
//
// The rows come in three blocks built from one list of cities (cities.txt):
// the names, then the pinyin, then the initials. Names compare without regard
// to ASCII letter case, and when several rows carry a name the first wins, so
// "sh" is 上海, not 绥化. The table is built once, on first use, and never
// changes after, so any thread may read it without a lock.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tindrel::lookup {

// One city of the list. English and AltPinyin are empty when it has none.
struct TCity {
  std::string_view Chinese;
  std::string_view English;
  std::string_view Pinyin;
  std::string_view AltPinyin;
  std::string_view Initials;
};

// Every city in table order (generated from cities.txt).
std::span<const TCity> Cities();

// One name=value row.
struct TCityRow {
  std::string_view name;
  std::string_view value;
  friend bool operator==(const TCityRow&, const TCityRow&) = default;
};

class TCityMap {
 public:
  explicit TCityMap(std::span<const TCity> cities);

  // Every row in its block order.
  const std::vector<TCityRow>& Rows() const noexcept { return rows_; }
  // Whether some row has this name, letter case ignored.
  bool IsCity(std::string_view name) const;
  // The value of the first row with this name, letter case ignored; empty
  // when there is none.
  std::string_view Value(std::string_view name) const;

 private:
  std::vector<TCityRow> rows_;
  std::unordered_map<std::string, std::string_view> first_value_;  // by lower-case name
};

// The table of Cities(), built on the first call (thread-safe) and kept
// until the program ends.
const TCityMap& GetCityMap();

// GetCityMap().IsCity(name).
bool IsCity(std::string_view name);

}  // namespace tindrel::lookup
