/*
 * Checks the conversion of shortcut values to text and back, with a fake keyboard layout passed to
 * each call so that key names do not depend on the machine. One table of pairs runs through both
 * converters and so holds just the spellings the writer produces. A second table goes from text to
 * shortcut alone, for looser spellings and for text that is turned down with 0. Single tests cover
 * what neither table can express: two keys that share a name, keys without a name, and a layout
 * that names a key like the Ctrl prefix.
 */
#include "settings/hot_key_text.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tindrel::settings {
namespace {

const testing::FakeUsKeyboardLayout kUs;

// A pair has to hold in both directions, so the text must be exactly what ShortCutToText writes,
// with modifiers in the order Shift, Ctrl, Alt. Other accepted spellings belong in ParseCase.
struct RoundTripCase {
  TShortCut shortcut;
  std::string text;
};

class HotKeyRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(HotKeyRoundTripTest, WritesTheText) { EXPECT_EQ(ShortCutToText(GetParam().shortcut, kUs), GetParam().text); }

TEST_P(HotKeyRoundTripTest, ParsesTheTextBack) {
  EXPECT_EQ(TextToShortCut(GetParam().text, kUs), GetParam().shortcut) << GetParam().text;
}

// Keys are Windows virtual-key codes: 0x70 is F1, so 0x74 is F5 and 0x87 is F24. In "Ctrl+Ctrl"
// the first word is the modifier and the second is the key 0x11.
INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeyRoundTripTest,
    ::testing::Values(RoundTripCase{scCtrl | 0xC0, "Ctrl+`"}, RoundTripCase{scCtrl | scAlt | 'N', "Ctrl+Alt+N"},
                      RoundTripCase{scShift | scCtrl | 0x74, "Shift+Ctrl+F5"},
                      RoundTripCase{scShift | scCtrl | scAlt | 0x87, "Shift+Ctrl+Alt+F24"},
                      RoundTripCase{scAlt | 0x08, "Alt+BkSp"}, RoundTripCase{0x09, "Tab"},
                      RoundTripCase{scCtrl | 0x0D, "Ctrl+Enter"}, RoundTripCase{0x1B, "Esc"},
                      RoundTripCase{scCtrl | 0x20, "Ctrl+Space"}, RoundTripCase{0x21, "PgUp"},
                      RoundTripCase{0x22, "PgDn"}, RoundTripCase{0x23, "End"}, RoundTripCase{0x24, "Home"},
                      RoundTripCase{0x25, "Left"}, RoundTripCase{0x26, "Up"}, RoundTripCase{0x27, "Right"},
                      RoundTripCase{0x28, "Down"}, RoundTripCase{0x2D, "Ins"}, RoundTripCase{scAlt | 0x2E, "Alt+Del"},
                      RoundTripCase{scCtrl | '0', "Ctrl+0"}, RoundTripCase{scCtrl | '9', "Ctrl+9"},
                      RoundTripCase{scCtrl | 'A', "Ctrl+A"}, RoundTripCase{scCtrl | 'Z', "Ctrl+Z"},
                      RoundTripCase{0x70, "F1"}, RoundTripCase{scCtrl | 0xBB, "Ctrl+="},
                      RoundTripCase{scCtrl | 0x11, "Ctrl+Ctrl"}, RoundTripCase{0, ""}));

// These cannot join the round-trip table: 0x60 is written as "Ctrl+0", which parses back to the
// digit '0' of the main keyboard.
TEST(ShortCutToTextTest, NumberPadDigitsShareTheDigitNames) {
  EXPECT_EQ(ShortCutToText(scCtrl | 0x60, kUs), "Ctrl+0");
  EXPECT_EQ(ShortCutToText(scCtrl | 0x69, kUs), "Ctrl+9");
}

// The modifiers are dropped along with the nameless key, so a half text such as "Ctrl+Alt+" is not
// produced.
TEST(ShortCutToTextTest, AKeyWithoutANameGivesNoTextAtAll) {
  EXPECT_EQ(ShortCutToText(scCtrl | scAlt | 0xFF, kUs), "");
  EXPECT_EQ(ShortCutToText(scShift, kUs), "");
}

struct ParseCase {
  std::string text;
  TShortCut shortcut;
};

class TextToShortCutTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToShortCutTest, Parses) {
  EXPECT_EQ(TextToShortCut(GetParam().text, kUs), GetParam().shortcut) << GetParam().text;
}

// Letter case, modifier order and repeated modifiers do not matter, and "^" stands for "Ctrl+".
// Spaces are not trimmed, and modifiers without a key give 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToShortCutTest,
    ::testing::Values(ParseCase{"ctrl+alt+f5", scCtrl | scAlt | 0x74}, ParseCase{"ALT+CTRL+n", scCtrl | scAlt | 'N'},
                      ParseCase{"Alt+Shift+Ctrl+Del", scShift | scCtrl | scAlt | 0x2E},
                      ParseCase{"^`", scCtrl | 0xC0}, ParseCase{"^Alt+x", scCtrl | scAlt | 'X'},
                      ParseCase{"Ctrl+Ctrl+A", scCtrl | 'A'}, ParseCase{"Ctrl+5", scCtrl | '5'},
                      ParseCase{"Ctrl+", 0}, ParseCase{"Shift+Ctrl+Alt+", 0}, ParseCase{"^", 0},
                      ParseCase{"", 0}, ParseCase{"Ctrl+NoSuchKey", 0}, ParseCase{"Ctrl+F25", 0},
                      ParseCase{"Ctrl +A", 0}, ParseCase{" Ctrl+A", 0}, ParseCase{"Ctrl+A ", 0},
                      ParseCase{"caps lock", 0x14}, ParseCase{"Num *", 0x6A}));

// On this layout "^" is both the short Ctrl prefix and the name of key 0xDC. In "^^" the first is
// read as the prefix and the second as the key.
TEST(TextToShortCutTest, AKeyNamedLikeThePrefixStillReadsBack) {
  const testing::FakeGermanKeyboardLayout german;
  const TShortCut shortcut = scCtrl | 0xDC;
  EXPECT_EQ(ShortCutToText(shortcut, german), "Ctrl+^");
  EXPECT_EQ(TextToShortCut("Ctrl+^", german), shortcut);
  EXPECT_EQ(TextToShortCut("^^", german), shortcut);
  EXPECT_EQ(TextToShortCut("ctrl+\xC3\xB6", german), scCtrl | 0xC0) << "o with diaeresis, lower case";
}

}  // namespace
}  // namespace tindrel::settings
