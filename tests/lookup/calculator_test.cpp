/*
 * Checks Calculate from typed text to shown text, over a table of expressions and then over
 * extreme nesting. A null expectation means the text must give no result at all, which covers
 * malformed input, plain numbers without an operation, and results that are not finite.
 */
#include "lookup/calculator.h"

#include <gtest/gtest.h>

namespace tindrel::lookup {
namespace {

TEST(Calculator, ShowsTheValueOfArithmetic) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Powers group from the right, so 2^3^2 is 2^9 = 512, and bind tighter than a leading minus, so
  // -2^2 is -4. Results show at most 15 significant digits, which turns 0.1+0.2 into 0.3.
  const Case cases[] = {
      {"2*(3+4)", "14"},       {"=2*(3+4)", "14"},     {"  = 1 + 2  ", "3"},  {"7/2", "3.5"},
      {"1+2*3", "7"},          {"(1+2)*3", "9"},       {"10-4-3", "3"},       {"2^3^2", "512"},
      {"-2^2", "-4"},          {"(-2)^2", "4"},        {"2^-1", "0.5"},       {"7%3", "1"},
      {"-7%3", "-1"},          {"5.5%2", "1.5"},       {".5+.5", "1"},        {"3.+1", "4"},
      {"0.1+0.2", "0.3"},      {"1/3", "0.333333333333333"}, {"-1-1", "-2"}, {"--1+1", "2"},
      {"0*-1", "0"},           {"1e3", nullptr},       {"2024", nullptr},     {"-5", nullptr},
      {"(5)", nullptr},        {"=", nullptr},         {"", nullptr},         {"1+", nullptr},
      {"*2", nullptr},         {"(1+2", nullptr},      {"1+2)", nullptr},     {"1..2+1", nullptr},
      {"192.168.1.1", nullptr}, {"a+b", nullptr},      {"c++", nullptr},      {"1/0", nullptr},
      {"1%0", nullptr},        {"0^-1", nullptr},      {"10^400", nullptr},   {"1e308*10", nullptr},
      {"(-8)^(1/3)", nullptr}, {"2 3+1", nullptr},     {"1,5+1", nullptr},    {"１+1", nullptr},
      {"99999999999999999*10", "1e+18"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> shown = Calculate(c.text);
    if (c.shown) {
      EXPECT_EQ(shown, std::optional<std::string>(c.shown)) << c.text;
    } else {
      EXPECT_EQ(shown, std::nullopt) << c.text;
    }
  }
}

TEST(Calculator, DeepNestingIsRefusedNotOverflowed) {
  const std::string deep = std::string(100000, '(') + "1+1" + std::string(100000, ')');
  EXPECT_EQ(Calculate(deep), std::nullopt);
  // Leading signs nest as parentheses do, so they need the same limit.
  const std::string signs = std::string(100000, '-') + "1+1";
  EXPECT_EQ(Calculate(signs), std::nullopt);
  // Twenty levels must still work, which keeps the limit from being set too low.
  const std::string fair = std::string(20, '(') + "1+1" + std::string(20, ')');
  EXPECT_EQ(Calculate(fair), std::optional<std::string>("2"));
}

}  // namespace
}  // namespace tindrel::lookup
