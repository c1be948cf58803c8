// Our code page 936 must be exactly the system's: every double-byte code
// decoded by MultiByteToWideChar, every BMP character encoded by
// WideCharToMultiByte (without best fit, as our encoder does).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pinyin/gbk.h"
#include "text/utf.h"

namespace tindrel::pinyin {
namespace {

constexpr UINT kCodePage = 936;

// The system's character for a byte sequence, or 0 when it rejects it.
wchar_t SystemDecode(const std::string& bytes) {
  wchar_t wide[4] = {};
  const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                    wide, 4);
  return n == 1 ? wide[0] : 0;
}

TEST(GbkAgainstWindows, EveryDoubleByteCodeDecodesAlike) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFF; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(static_cast<unsigned>(GbkToUnicode(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))),
                static_cast<unsigned>(SystemDecode(bytes)))
          << std::hex << lead << " " << trail;
    }
  }
}

TEST(GbkAgainstWindows, SingleBytesDecodeAlike) {
  for (int c = 0; c <= 0xFF; ++c) {
    if (c >= 0x81 && c <= 0xFE) continue;  // lead bytes: no character alone
    const char byte = static_cast<char>(c);
    wchar_t wide[2] = {};
    ASSERT_EQ(MultiByteToWideChar(kCodePage, 0, &byte, 1, wide, 2), 1) << std::hex << c;
    std::u16string expected(1, static_cast<char16_t>(wide[0]));
    ASSERT_EQ(GbkToUtf8(std::string(1, byte)), text::Utf16ToUtf8(expected)) << std::hex << c;
  }
}

TEST(GbkAgainstWindows, EveryBmpCharacterEncodesAlike) {
  for (unsigned c = 1; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const wchar_t wide = static_cast<wchar_t>(c);
    char bytes[4] = {};
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 4, "?", &usedDefault);
    ASSERT_GT(n, 0) << std::hex << c;
    std::string ours;
    const bool inCodePage = AppendGbk(ours, c);
    ASSERT_EQ(ours, std::string(bytes, static_cast<std::size_t>(n))) << std::hex << c;
    ASSERT_EQ(inCodePage, usedDefault == FALSE) << std::hex << c;
  }
}

}  // namespace
}  // namespace tindrel::pinyin
