/*
 * Checks the conversion between UTF-8 values and the escaped text of the configuration file. The
 * first table runs in both directions, so each of its values must encode to the given text and
 * decode back unchanged. The second covers forms that are read but need not be what the encoder
 * writes. The code page decides the outcome for text outside ASCII, which is why Western and
 * Chinese fakes are both used.
 */
#include "settings/config_text.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tindrel::settings {
namespace {

// The tables keep pointers to these objects, so they must live as long as the registered tests.
const testing::FakeAnsiCodePage1252 kWestern;
const testing::FakeAnsiCodePage936 kChinese;

struct TextCase {
  const char* name;
  const platform::IAnsiCodePage* ansi;
  std::string value;    // UTF-8
  std::string escaped;  // as the file holds it
};

class ConfigTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ConfigTextTest, EncodesAsTheFileHoldsIt) {
  EXPECT_EQ(EncodeConfigText(GetParam().value, *GetParam().ansi), GetParam().escaped);
}

TEST_P(ConfigTextTest, DecodesBackToTheValue) {
  EXPECT_EQ(DecodeConfigText(GetParam().escaped, TRawEncoding::Ansi, *GetParam().ansi), GetParam().value);
}

// Two hex digits stand for a byte of the code page, four or more for a character. In 1252 the euro
// sign is byte 80 and becomes &#x80;, so the control U+0080 needs &#x0080; to stay distinct. In
// 936 the character U+4E02 is the bytes 81 40; the second is plain "@" and stays unescaped.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigTextTest,
    ::testing::Values(
        TextCase{"Empty", &kWestern, "", ""},
        TextCase{"FiveSpecials", &kWestern, "a\"b&c'd<e>f", "a&quot;b&amp;c&apos;d&lt;e&gt;f"},
        TextCase{"ControlsAsThemselves", &kWestern, "\t\r\n\x01 x", "\t\r\n\x01 x"},
        TextCase{"LatinBytesAsTwoDigitReferences", &kWestern, "\xC3\x84\xE2\x82\xAC\xC3\xBF", "&#xC4;&#x80;&#xFF;"},
        TextCase{"ChineseOutsideTheCodePage", &kWestern, "\xE6\x96\x87", "&#x6587;"},
        TextCase{"AstralCharacter", &kWestern, "\xF0\x9F\x98\x80", "&#x1F600;"},
        TextCase{"C1ControlOutsideTheCodePage", &kWestern, "\xC2\x80", "&#x0080;"},
        TextCase{"ChineseAsCodePageBytes", &kChinese, "d:\\\xE4\xB8\xAD\xE6\x96\x87",
                 "d:\\&#xD6;&#xD0;&#xCE;&#xC4;"},
        TextCase{"TrailByteInAsciiRange", &kChinese, "\xE4\xB8\x82", "&#x81;@"},
        TextCase{"LatinOutsideTheCodePageStaysACharacter", &kChinese, "\xC3\x84", "&#x00C4;"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
  const char* name;
  std::string raw;
  TRawEncoding encoding;
  std::string value;
};

class ConfigTextDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ConfigTextDecodeTest, ReadsWhatOthersWrote) {
  EXPECT_EQ(DecodeConfigText(GetParam().raw, GetParam().encoding, kWestern), GetParam().value);
}

// Small numbers are code page bytes in decimal too, so &#196; is byte C4, while 26031 is the
// character U+65AF. A byte reference means the same in a UTF-8 file, where a cut-off raw sequence
// becomes U+FFFD. References that are malformed or name no valid character stay as literal text.
INSTANTIATE_TEST_SUITE_P(
    Forms, ConfigTextDecodeTest,
    ::testing::Values(
        DecodeCase{"EntityNamesInAnyCase", "&AMP;&Lt;&gT;&QUOT;&Apos;", TRawEncoding::Ansi, "&<>\"'"},
        DecodeCase{"DecimalByteReference", "&#196;", TRawEncoding::Ansi, "\xC3\x84"},
        DecodeCase{"LowerCaseHexByteReference", "&#xc4;&#Xe4;", TRawEncoding::Ansi, "\xC3\x84\xC3\xA4"},
        DecodeCase{"DecimalCharacterReference", "&#26031;", TRawEncoding::Ansi, "\xE6\x96\xAF"},
        DecodeCase{"RawCodePageByte", "\xC4", TRawEncoding::Ansi, "\xC3\x84"},
        DecodeCase{"RawUtf8InAUtf8File", "\xC3\x84", TRawEncoding::Utf8, "\xC3\x84"},
        DecodeCase{"ByteReferenceInAUtf8File", "&#xC4;\xC3\xA4", TRawEncoding::Utf8, "\xC3\x84\xC3\xA4"},
        DecodeCase{"BrokenUtf8InAUtf8File", "a\xC3", TRawEncoding::Utf8, "a\xEF\xBF\xBD"},
        DecodeCase{"UnknownEntityIsText", "&nbsp;&", TRawEncoding::Ansi, "&nbsp;&"},
        DecodeCase{"NoSemicolonIsText", "&amp &#x41", TRawEncoding::Ansi, "&amp &#x41"},
        DecodeCase{"BadDigitsAreText", "&#xZZ;&#12a;&#;&#x;", TRawEncoding::Ansi, "&#xZZ;&#12a;&#;&#x;"},
        DecodeCase{"SurrogateIsText", "&#xD800;", TRawEncoding::Ansi, "&#xD800;"},
        DecodeCase{"PastUnicodeIsText", "&#x110000;&#99999999999;", TRawEncoding::Ansi,
                   "&#x110000;&#99999999999;"},
        DecodeCase{"NoTrimmingOrFolding", "  a  \r\n b ", TRawEncoding::Ansi, "  a  \r\n b "}),
    [](const auto& info) { return std::string(info.param.name); });

// D6 D0 and 81 40 are two characters, each half reference and half raw byte. Neighbouring bytes
// must be gathered before the code page decodes them; one at a time, neither pair would form its
// character.
TEST(ConfigTextChineseTest, JoinsTheBytesOfOneCharacterAcrossReferencesAndRawBytes) {
  EXPECT_EQ(DecodeConfigText("&#xD6;\xD0&#x81;@", TRawEncoding::Ansi, kChinese), "\xE4\xB8\xAD\xE4\xB8\x82");
}

}  // namespace
}  // namespace tindrel::settings
