// The rows one transaction of a connection took away and added (the full
// reindex's replacement of its rows): handed to the owner of another
// connection, whose search can then follow the commit without reading the
// rows back from the table.
#pragma once

#include "index/file_data.h"

#include <cstdint>
#include <vector>

namespace tindrel::index {

struct TCommittedRows {
  std::vector<std::int32_t> Removed;  // ids
  // As stored, each with its new id, in the order inserted (ids ascending).
  std::vector<TFileData> Inserted;
};

}  // namespace tindrel::index
