// The day of the last daily decay of Hot, kept in the settings file under
// "LastAdjustTime" and written through at once, so that a crash later that
// day does not decay the index a second time at the next start.
#pragma once

#include "index/file_store.h"
#include "settings/config_store.h"

namespace tindrel::app {

class TConfigHotDecayMark final : public index::IHotDecayMark {
 public:
  explicit TConfigHotDecayMark(settings::TConfigStore& config) : config_(config) {}

  double LastAdjustTime() const override;
  // Keeps the date (the whole day of `date`) and flushes the settings file;
  // throws when the file cannot be written.
  void SetLastAdjustTime(double date) override;

 private:
  settings::TConfigStore& config_;
};

}  // namespace tindrel::app
