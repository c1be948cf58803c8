// Fuzz target: the typed-text classifiers and the edit icon choice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "search/classify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tindrel::search;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool ip = IsIp(text);
  const bool url = IsUrl(text);
  const bool email = IsEmail(text);
  const bool dir = IsDir(text);
  IsCommand(text);
  ChooseEditIcon(text);
  // An IP address is a web address too; the forms exclude one another otherwise.
  if (ip && !url) std::abort();
  if (email && (url || dir)) std::abort();
  return 0;
}
