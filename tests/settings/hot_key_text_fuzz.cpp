// The hot-key parser on arbitrary text: it never crashes, and a shortcut it
// reads is written as text that reads back to the same shortcut.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fakes.h"
#include "settings/hot_key_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tindrel::settings;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const testing::FakeGermanKeyboardLayout layout;
  const TShortCut shortcut = TextToShortCut(text, layout);
  if (shortcut != 0 && TextToShortCut(ShortCutToText(shortcut, layout), layout) != shortcut) std::abort();
  return 0;
}
