#include "app/hot_decay_mark.h"

#include "settings/config_values.h"
#include "settings/settings.h"

#include <cmath>

namespace tindrel::app {

// Both sides count days from 1899-12-30, the date kNeverDate stands for.

double TConfigHotDecayMark::LastAdjustTime() const {
  const auto day = config_.ReadDate(settings::kLastAdjustTimeKey, settings::kNeverDate);
  return static_cast<double>((day - settings::kNeverDate).count());
}

void TConfigHotDecayMark::SetLastAdjustTime(double date) {
  const auto days = std::chrono::days(static_cast<std::int64_t>(std::floor(date)));
  config_.WriteDate(settings::kLastAdjustTimeKey, settings::kNeverDate + days);
  config_.Flush();
}

}  // namespace tindrel::app
