#pragma once
// The form layout of a field made from an imported file's variable.

#include <cstddef>
#include <memory>
#include <string>

#include "core/rec/field.h"

namespace quendra::exchange {

// A field on line `line` of the new form: the name, then its label
// right-justified to the longest label, then the entry box after both.
std::unique_ptr<core::TeField> LabelledImportField(const std::string& name, int fieldType, int length, int decimals,
                                                   const std::string& label, std::size_t longestLabel, int line);

}  // namespace quendra::exchange
