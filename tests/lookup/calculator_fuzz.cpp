// The calculator gets whatever the user types.
#include "lookup/calculator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> value = tindrel::lookup::Evaluate(text);
  // No value is an acceptable outcome for bad input; an infinite or NaN value aborts, which the
  // fuzzer reports as a crash.
  if (value && !std::isfinite(*value)) std::abort();
  (void)tindrel::lookup::Calculate(text);
  return 0;
}
