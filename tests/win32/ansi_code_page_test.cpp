/*
 * Checks the conversion between characters and the bytes of the system's ANSI code page, in both
 * directions. That page differs between systems, so two tests hold for whichever is set, while
 * exact bytes are compared under 1252 and 936 and those tests are skipped elsewhere.
 */
#include "win32/ansi_code_page.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "text/utf.h"

namespace tindrel::win32 {
namespace {

const TWin32AnsiCodePage kAnsi;

TEST(Win32AnsiCodePageTest, AsciiIsItself) {
  EXPECT_EQ(kAnsi.ToAnsi(U'A'), "A");
  EXPECT_EQ(kAnsi.FromAnsi("d:\\x,y&z"), "d:\\x,y&z");
  EXPECT_EQ(kAnsi.FromAnsi(""), "");
}

TEST(Win32AnsiCodePageTest, EveryCharacterItWritesReadsBack) {
  for (const char32_t ch : {U'\u00C4', U'\u00E9', U'\u20AC', U'\u0100', U'\u4E2D', U'\u6587', U'\u4E02',
                            U'\U0001F600', U'\u00A5', U'\u0081'}) {
    // A character the code page lacks gives no bytes and is passed over.
    if (const std::optional<std::string> bytes = kAnsi.ToAnsi(ch)) {
      std::string utf8;
      text::AppendUtf8(utf8, ch);
      EXPECT_EQ(kAnsi.FromAnsi(*bytes), utf8) << static_cast<unsigned>(ch);
    }
  }
  EXPECT_FALSE(kAnsi.ToAnsi(U'\U0001F600'));  // no ANSI code page has it
}

TEST(Win32AnsiCodePageTest, WesternCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
  EXPECT_EQ(kAnsi.ToAnsi(U'\u00C4'), "\xC4");
  EXPECT_EQ(kAnsi.ToAnsi(U'\u20AC'), "\x80");
  EXPECT_FALSE(kAnsi.ToAnsi(U'\u6587'));
  EXPECT_FALSE(kAnsi.ToAnsi(U'\u0100')) << "no best-fit substitute";
  EXPECT_EQ(kAnsi.FromAnsi("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(Win32AnsiCodePageTest, SimplifiedChineseCodePage) {
  if (GetACP() != 936) GTEST_SKIP() << "ANSI code page " << GetACP();
  EXPECT_EQ(kAnsi.ToAnsi(U'\u6587'), "\xCE\xC4");
  // The second byte is 0x40, an ASCII @, so bytes must be decoded in pairs.
  EXPECT_EQ(kAnsi.ToAnsi(U'\u4E02'), "\x81@");
  EXPECT_EQ(kAnsi.FromAnsi("d:\\\xD6\xD0\xCE\xC4"), "d:\\\xE4\xB8\xAD\xE6\x96\x87");
}

}  // namespace
}  // namespace tindrel::win32
