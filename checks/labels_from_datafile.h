#pragma once
// Value labels taken from another data file for COMMENT LEGAL: the records in
// the order of key 1 give one entry each, key 1 the value and key 2 the label.

#include <memory>
#include <string>

#include "core/interaction.h"
#include "core/rec/field.h"

namespace quendra::checks {

// Reads the label set from the data file at `path` (its index is built when
// missing; its keys come from the index header, else from its check file).
// On failure returns null and sets `error` to the numbered message to report.
// `ui` may be null: messages are then only reported through `error`.
std::shared_ptr<core::ValueLabelSet> ReadLabelsFromDataFile(core::Interaction* ui, const std::string& path,
                                                            std::string& error);

}  // namespace quendra::checks
