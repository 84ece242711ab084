#pragma once
// Pack: rewrite a data file without the records marked as deleted.

#include <string>

#include "core/interaction.h"
#include "core/tools/tool_result.h"

namespace quendra::core {

struct PackResult {
  ToolStatus status = ToolStatus::Failed;
  long long records = 0;  // records before packing
  long long deleted = 0;  // records removed
  std::string oldFileName;  // Done: where the previous data file is kept
};

// Asks first (23200), copies the header and every record not marked as
// deleted byte for byte into the work file (encrypted values are copied as
// stored, so no password is needed), asks again with the counts (23202,
// 23204), then swaps the work file in, keeping the previous file as
// ".old.rec", and removes the index file. A cancel or failure leaves the data
// file untouched and no work file behind.
PackResult PackDataFile(Interaction& ui, const std::string& recFileName);

}  // namespace quendra::core
