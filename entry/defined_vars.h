#pragma once
// The variables box of the data form (F2 pressed twice): the global and
// local defined variables with their values, and the key fields and
// relations of the open data file.

#include <string>

#include "core/rec/datafile.h"

namespace quendra::entry {

// One variable line: the name right-aligned in 16 characters, " = ", the
// value (trimmed and in double quotes for text types, "." when empty) and
// its type and length.
std::string VariableLine(const std::string& name, int type, int length, const std::string& value);

// The text of the variables box for `df`, lines joined by CR LF.
std::string VariablesBoxText(const core::TDatafileInfo& df);

}  // namespace quendra::entry
