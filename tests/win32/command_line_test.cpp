/*
 * Checks which text counts as the first argument of a command line, after the program's own name.
 */
#include "win32/command_line.h"

#include <gtest/gtest.h>

namespace tindrel::win32 {
namespace {

TEST(CommandLineTest, TakesTheFirstArgumentAfterTheProgram) {
  // A backslash does not escape a quote, so "D:\" gives D:\. Quotes inside an argument vanish:
  // D:\"a b"c gives D:\a bc. An empty pair is an empty argument, not a missing one.
  const struct {
    std::wstring line;
    std::optional<std::wstring> first;
  } cases[] = {
      {L"tindrel.exe", std::nullopt},
      {L"\"C:\\Program Files\\tindrel.exe\"   ", std::nullopt},
      {L"tindrel.exe D:\\a.txt", L"D:\\a.txt"},
      {L"\"C:\\Program Files\\tindrel.exe\" \"D:\\My Music\\\"", L"D:\\My Music\\"},
      {L"tindrel.exe \"D:\\\"", L"D:\\"},
      {L"tindrel.exe D:\\first D:\\second", L"D:\\first"},
      {L"tindrel.exe \"\"", L""},
      {L"tindrel.exe\tD:\\O'Brien.txt", L"D:\\O'Brien.txt"},
      {L"tindrel.exe D:\\\"a b\"c", L"D:\\a bc"},
      {L"tindrel.exe \"D:\\记事本.lnk\"", L"D:\\记事本.lnk"},
      {L"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstArgument(c.line), c.first) << std::string(c.line.begin(), c.line.end());
  }
}

}  // namespace
}  // namespace tindrel::win32
