/*
 * Flattens the city list into name rows and indexes them by lower-case name for the lookups. The
 * index owns its keys, but the rows and values are views into the cities' text, which must outlive
 * the map.
 */
#include "lookup/city_map.h"

#include "settings/ascii.h"

namespace tindrel::lookup {
namespace {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = settings::ToLowerAscii(c);
  return lower;
}

}  // namespace

TCityMap::TCityMap(std::span<const TCity> cities) {
  for (const TCity& city : cities) {
    rows_.push_back({city.Chinese, city.Chinese});
    // An English name stands for itself, not for the Chinese one.
    if (!city.English.empty()) rows_.push_back({city.English, city.English});
  }
  for (const TCity& city : cities) {
    rows_.push_back({city.Pinyin, city.Chinese});
    if (!city.AltPinyin.empty()) rows_.push_back({city.AltPinyin, city.Chinese});
  }
  for (const TCity& city : cities) rows_.push_back({city.Initials, city.Chinese});
  first_value_.reserve(rows_.size());
  // Insertion in row order lets a full name or pinyin win over another city's equal initials.
  for (const TCityRow& row : rows_) first_value_.try_emplace(LowerAscii(row.name), row.value);
}

bool TCityMap::IsCity(std::string_view name) const { return first_value_.contains(LowerAscii(name)); }

std::string_view TCityMap::Value(std::string_view name) const {
  const auto found = first_value_.find(LowerAscii(name));
  return found == first_value_.end() ? std::string_view() : found->second;
}

const TCityMap& GetCityMap() {
  static const TCityMap map(Cities());
  return map;
}

bool IsCity(std::string_view name) { return GetCityMap().IsCity(name); }

}  // namespace tindrel::lookup
