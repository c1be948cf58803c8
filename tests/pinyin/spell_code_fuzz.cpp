// Fuzzes the polyphone file reader and the spell code walk together.
// Input: one byte of mode, one byte choosing the system code page, then the
// polyphone file, a NUL byte, and the text (walked as GBK and as UTF-8).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pinyin/gbk.h"
#include "pinyin/polyphone.h"
#include "pinyin/spell_code.h"
#include "text/utf.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tindrel::pinyin;
  if (size < 2) return 0;
  const int mode = static_cast<signed char>(data[0]);
  const unsigned codePage = (data[1] & 1) ? kGbkCodePage : 1252;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t nul = rest.find('\0');
  const std::string_view file = rest.substr(0, nul);
  const std::string_view text = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

  PolyPhone polyphone;
  polyphone.LoadPolyPhoneText(file, codePage);
  for (int n = 1; n <= polyphone.Count(); ++n) Check(!polyphone.Word(n).empty());

  // The index answers as the plain scan does, at every position.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    int expected = 0;
    for (int n = 1; n <= polyphone.Count() && expected == 0; ++n) {
      if (text.substr(i).starts_with(polyphone.Word(n))) expected = n;
    }
    Check(polyphone.SearchInPolyPhone(text.substr(i)) == expected);
  }

  const std::string gbkCode = MakeSpellCode(text, mode, "|", polyphone);
  const std::string utf8Code = MakeSpellCodeUtf8(text, mode, "|", polyphone);
  Check(tindrel::text::IsValidUtf8(utf8Code));
  Check(mode >= 0 || (gbkCode.empty() && utf8Code.empty()));
  if (mode >= 0 && (mode & fFlag3) == 0) {
    const TSpellCodes codes = MakeSpellCodesUtf8(text, polyphone);
    Check(codes.full == MakeSpellCodeUtf8(text, fFlag1, {}, polyphone));
    Check(codes.initials == MakeSpellCodeUtf8(text, 0, {}, polyphone));
  }
  return 0;
}
