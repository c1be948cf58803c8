#include "app/hot_decay_mark.h"

#include "settings/config_values.h"
#include "settings/settings.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace tindrel::app {

// Both sides count days from 1899-12-30, the date kNeverDate stands for.

double TConfigHotDecayMark::LastAdjustTime() const {
  const auto day = config_.ReadDate(settings::kLastAdjustTimeKey, settings::kNeverDate);
  return static_cast<double>((day - settings::kNeverDate).count());
}

void TConfigHotDecayMark::SetLastAdjustTime(double date) {
  const auto days = std::chrono::days(static_cast<std::int64_t>(std::floor(date)));
  config_.WriteDate(settings::kLastAdjustTimeKey, settings::kNeverDate + days);
  // Another program reading the file at that moment keeps it from being
  // replaced; a few tries get past that. A mark not written must not pass
  // for written: the store would drop its note and decay again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (config_.Flush()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  throw std::runtime_error("the day of the decay of Hot could not be written to the settings file");
}

}  // namespace tindrel::app
