// The settings reader on arbitrary file bytes: it never crashes, what it
// writes it reads back to the same tree in the same encoding, and every value
// survives being written and read again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fakes.h"
#include "settings/config_document.h"
#include "settings/config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tindrel::settings;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<TConfigDocument> document = TConfigDocument::Parse(bytes);
  if (!document) return 0;

  const std::string written = document->Serialize();
  const std::optional<TConfigDocument> reread = TConfigDocument::Parse(written);
  if (!reread || reread->Serialize() != written) std::abort();
  if (reread->RawEncoding() != document->RawEncoding()) std::abort();

  const testing::FakeAnsiCodePage1252 ansi;
  for (const TConfigElement& element : document->Elements()) {
    const std::string value = DecodeConfigText(element.text, document->RawEncoding(), ansi);
    if (DecodeConfigText(EncodeConfigText(value, ansi), TRawEncoding::Ansi, ansi) != value) std::abort();
  }
  return 0;
}
