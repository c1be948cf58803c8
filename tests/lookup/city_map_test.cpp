/*
 * Pins the city table's size, block boundaries and row order, then the lookups built on it. Order
 * matters because several rows can share a name and the first one decides the value. Adding,
 * removing or moving a row therefore means updating the counts and indexes here.
 */
#include "lookup/city_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace tindrel::lookup {
namespace {

TEST(CityMap, HasTheThreeBlocksOfRows) {
  const std::vector<TCityRow>& rows = GetCityMap().Rows();
  ASSERT_EQ(rows.size(), 1283u);
  // The name block (467 rows), the pinyin block (409), the initials (407).
  EXPECT_EQ(rows[0], (TCityRow{"北京", "北京"}));
  // Index 466 ends the name block, 467 + 408 = 875 ends the pinyin block, and the initials run
  // from 876 to 1282.
  EXPECT_EQ(rows[466], (TCityRow{"伊宁", "伊宁"}));
  EXPECT_EQ(rows[467], (TCityRow{"beijing", "北京"}));
  EXPECT_EQ(rows[467 + 408], (TCityRow{"yining", "伊宁"}));
  EXPECT_EQ(rows[467 + 409], (TCityRow{"bj", "北京"}));
  EXPECT_EQ(rows.back(), (TCityRow{"yn", "伊宁"}));

  std::set<std::pair<std::string_view, std::string_view>> distinct_rows;
  std::set<std::string> distinct_names;
  for (const TCityRow& row : rows) {
    distinct_rows.emplace(row.name, row.value);
    std::string lower(row.name);
    // Folds ASCII letters only, so the bytes of Chinese names stay unchanged.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    distinct_names.insert(lower);
  }
  // Three of the 1283 rows repeat an earlier row exactly. With case folded, 1283 - 1139 = 144 rows
  // carry a name already seen.
  EXPECT_EQ(distinct_rows.size(), 1280u);
  EXPECT_EQ(distinct_names.size(), 1139u);
}

TEST(CityMap, ForeignCitiesFollowWithTheirEnglishNameAndTwoPinyinFormsFollowEachOther) {
  const std::vector<TCityRow>& rows = GetCityMap().Rows();
  // A row that is absent gives the table size. If both rows of a pair were absent, the comparison
  // would be size against size + 1 and still fail.
  const auto at = [&](TCityRow row) { return std::find(rows.begin(), rows.end(), row) - rows.begin(); };
  EXPECT_EQ(at({"NEW DELHI", "NEW DELHI"}), at({"新德里", "新德里"}) + 1);
  EXPECT_EQ(at({"lvshun", "旅顺"}), at({"lushun", "旅顺"}) + 1);
  EXPECT_EQ(at({"luliang", "吕梁"}), at({"lvliang", "吕梁"}) + 1);
}

TEST(CityMap, FirstRowOfANameWinsWithAsciiCaseIgnored) {
  struct Case {
    const char* name;
    const char* value;  // "" when not a city
  };
  const Case cases[] = {
      {"北京", "北京"},        {"beijing", "北京"},     {"BeiJing", "北京"},         {"bj", "北京"},
      {"sh", "上海"},          {"suzhou", "苏州"},      {"yichun", "伊春"},          {"hancheng", "韩城"},
      {"lima", "LIMA"},        {"new york", "NEW YORK"}, {"New York", "NEW YORK"},   {"haerbing", "哈尔滨"},
      {"haerbin", ""},         {"lushun", "旅顺"},      {"lvshun", "旅顺"},          {"lvliang", "吕梁"},
      {"luliang", "吕梁"},     {"锡林浩特", "锡林浩特"}, {"xlht", "锡林浩特"},       {"朝阳区", ""},
      {"", ""},                {"beijing ", ""},        {"Ｂeijing", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCityMap().Value(c.name), c.value) << c.name;
    // A city is a name with a non-empty value, so the expected answer comes from the same column.
    EXPECT_EQ(IsCity(c.name), *c.value != '\0') << c.name;
  }
}

}  // namespace
}  // namespace tindrel::lookup
