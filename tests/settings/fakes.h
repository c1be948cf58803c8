// In-memory stand-ins for the ports the settings use.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pinyin/gbk.h"
#include "platform/ansi_code_page.h"
#include "platform/keyboard_layout.h"
#include "platform/system_info.h"
#include "text/utf.h"

namespace tindrel::settings::testing {

// Windows-1252, the ANSI code page of Western European systems. Its five
// unassigned bytes map to the C1 controls of the same value, as Windows
// maps them.
class FakeAnsiCodePage1252 : public platform::IAnsiCodePage {
 public:
  std::optional<std::string> ToAnsi(char32_t ch) const override {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return std::string(1, static_cast<char>(ch));
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
      if (kHigh[i] == ch) return std::string(1, static_cast<char>(0x80 + i));
    }
    return std::nullopt;
  }

  std::string FromAnsi(std::string_view bytes) const override {
    std::string out;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      text::AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
  }

 private:
  static constexpr std::array<char32_t, 32> kHigh = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
};

// Code page 936 (GBK), the ANSI code page of Simplified Chinese systems: two
// bytes per character, a trail byte may be ASCII. The pinyin tables hold it as
// Windows has it.
class FakeAnsiCodePage936 : public platform::IAnsiCodePage {
 public:
  std::optional<std::string> ToAnsi(char32_t ch) const override {
    std::string bytes;
    if (!pinyin::AppendGbk(bytes, ch)) return std::nullopt;
    return bytes;
  }

  std::string FromAnsi(std::string_view bytes) const override { return pinyin::GbkToUtf8(bytes); }
};

// The key names of a U.S. keyboard layout, as Windows gives them.
class FakeUsKeyboardLayout : public platform::IKeyboardLayout {
 public:
  std::string KeyName(std::uint8_t vk) const override {
    static const std::map<std::uint8_t, std::string> names = {
        {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}, {0x13, "Pause"}, {0x14, "Caps Lock"},
        {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6E, "Num Del"}, {0x90, "Num Lock"},
        {0x91, "Scroll Lock"}, {0xBA, ";"}, {0xBB, "="}, {0xBC, ","}, {0xBD, "-"}, {0xBE, "."},
        {0xBF, "/"}, {0xC0, "`"}, {0xDB, "["}, {0xDC, "\\"}, {0xDD, "]"}, {0xDE, "'"},
    };
    const auto found = names.find(vk);
    return found == names.end() ? std::string() : found->second;
  }
};

// A German layout names VK_OEM_5 "^", the shorthand prefix for Ctrl, and
// VK_OEM_3 "Ö".
class FakeGermanKeyboardLayout : public FakeUsKeyboardLayout {
 public:
  std::string KeyName(std::uint8_t vk) const override {
    if (vk == 0xDC) return "^";
    if (vk == 0xC0) return "\xC3\x96";
    return FakeUsKeyboardLayout::KeyName(vk);
  }
};

struct FakeSystemInfo : platform::ISystemInfo {
  std::string system_folder = "C:\\Windows\\system32";
  std::vector<std::string> roots = {"C:\\", "D:\\", "E:\\", "F:\\"};
  std::set<std::string> fixed = {"C:\\", "D:\\", "F:\\"};
  std::uint16_t language = 1033;

  std::string SystemFolder() const override { return system_folder; }
  std::vector<std::string> LogicalDriveRoots() const override { return roots; }
  bool IsFixedDrive(const std::string& root) const override { return fixed.count(root) != 0; }
  std::uint16_t SystemDefaultLangId() const override { return language; }
};

}  // namespace tindrel::settings::testing
