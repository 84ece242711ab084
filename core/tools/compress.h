#pragma once
// Compress: narrow every field of a data file to the widest value it holds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/tools/tool_result.h"

namespace quendra::core {

// The widest value named for one field outside its data (by its check file:
// missing values, range and legal values, jump values, labelled codes).
struct NamedWidth {
  std::size_t width = 0;  // 0: nothing named
  std::string value;      // that value, for the closing message
};

// Given the opened data file, the named width of every field in field order
// (missing entries name nothing); nullopt when the user stopped.
using NamedWidthsFn = std::function<std::optional<std::vector<NamedWidth>>(Interaction&, TDatafileInfo&)>;

struct CompressResult {
  ToolStatus status = ToolStatus::Failed;
  long long records = 0;
  int narrowedFields = 0;   // fields whose width changed
  std::string oldFileName;  // Done: where the previous data file is kept
  // Fields left wider than their data because of a named value, each as
  // "NAME, width characters for value".
  std::vector<std::string> keptWider;
};

// Asks first (23608), reads every record twice: once for the widest trimmed
// value of each field, once to write the records into a work file with the
// narrowed structure (checks reset, label, naming and password kept). A field
// empty in every record keeps its width; an encrypted field is sized for the
// encrypted text of its longest value, so the password is needed (asked when
// the file has encrypted fields). The work file is swapped in keeping the
// previous file as ".old.rec"; the index file is removed.
// With `namedWidths`, no field becomes narrower than the value named for it
// (so the check file still fits the new widths); the closing message (23606)
// then lists the fields kept wider (23612).
CompressResult CompressDataFile(Interaction& ui, const std::string& recFileName,
                                const NamedWidthsFn& namedWidths = {});

}  // namespace quendra::core
