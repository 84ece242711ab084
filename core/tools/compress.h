#pragma once
// Compress: narrow every field of a data file to the widest value it holds.

#include <string>

#include "core/interaction.h"
#include "core/tools/tool_result.h"

namespace quendra::core {

struct CompressResult {
  ToolStatus status = ToolStatus::Failed;
  long long records = 0;
  int narrowedFields = 0;   // fields whose width changed
  std::string oldFileName;  // Done: where the previous data file is kept
};

// Asks first (23608), reads every record twice: once for the widest trimmed
// value of each field, once to write the records into a work file with the
// narrowed structure (checks reset, label, naming and password kept). A field
// empty in every record keeps its width; an encrypted field is sized for the
// encrypted text of its longest value, so the password is needed (asked when
// the file has encrypted fields). The work file is swapped in keeping the
// previous file as ".old.rec"; the index file is removed.
CompressResult CompressDataFile(Interaction& ui, const std::string& recFileName);

}  // namespace quendra::core
