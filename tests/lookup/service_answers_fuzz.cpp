// The web services' answers come from the network: any bytes at all.
#include "lookup/service_answers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tindrel::lookup;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const TDictionaryLabels labels{"def: ", "rel: ", "sugg: "};
  (void)ParseTranslatorAnswer(body);
  (void)ParseDictionaryAnswer(body, labels);
  (void)ParseSuggestionAnswer(body, labels);
  (void)ParseWeatherAnswer(body);
  (void)ParseIpAnswer(body);
  return 0;
}
