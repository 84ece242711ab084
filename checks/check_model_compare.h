#pragma once
// Compares what two check reads put into their data files: field settings,
// keys, label sets, command lists and the rest of the check data. Used to
// hold the writer to the reader (write, read again, compare).

#include <string>

#include "core/rec/datafile.h"

namespace quendra::checks {

// The first difference between the checks of `a` and `b`, described in one
// line; empty when they hold the same checks. Both must have the same fields.
// Not compared, because the written text cannot carry them: the names given
// to inline COMMENT LEGAL sets (their entries are compared), MISSINGVALUE
// command records and whether a field's missing values came from one, and
// the "Revised" stamp the reader adds to the top comments.
std::string CheckModelDifference(const core::TDatafileInfo& a, const core::TDatafileInfo& b);

}  // namespace quendra::checks
