// How the store tells others (the in-memory search) what every write did, so
// they stay in step with the table without reading it again.
#pragma once

#include "index/file_data.h"

#include <cstdint>

namespace tindrel::index {

class IFileChangeListener {
 public:
  virtual ~IFileChangeListener() = default;

  // A row was inserted or rewritten; `entry` is the row exactly as now stored,
  // its FileId the row's id (also after an insert).
  virtual void RowStored(const TFileData& entry) = 0;

  // The row with this id is gone.
  virtual void RowDeleted(std::int32_t file_id) = 0;

  // Every row's Hot was divided by `divisor` in one statement (the daily decay).
  virtual void HotDivided(double divisor) = 0;
};

}  // namespace tindrel::index
