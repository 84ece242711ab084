#pragma once
// Value labels taken from another data file for COMMENT LEGAL: the records in
// the order of key 1 give one entry each, key 1 the value and key 2 the label.

#include <memory>
#include <string>

#include "core/field.h"

namespace quendra::checks {

// Reads the label set from the data file at `path`. On failure returns null
// and sets `error` to the numbered message to report.
std::shared_ptr<core::ValueLabelSet> ReadLabelsFromDataFile(const std::string& path, std::string& error);

}  // namespace quendra::checks
