/*
 * Builds a form field for an imported variable, placing the entry boxes of all fields given the
 * same longestLabel in one column.
 */
#include "exchange/imported_field.h"

#include <cstdint>

#include "core/values/values.h"

namespace quendra::exchange {

std::unique_ptr<core::TeField> LabelledImportField(const std::string& name, int fieldType, int length, int decimals,
                                                   const std::string& label, std::size_t longestLabel, int line) {
  auto f = std::make_unique<core::TeField>();
  f->FName = name;
  f->Felttype = static_cast<std::uint8_t>(fieldType);
  // Held in one byte, so the length must be 0 to 255.
  f->FLength = static_cast<std::uint8_t>(length);
  f->FNumDecimals = static_cast<std::uint8_t>(decimals);
  f->FVariableLabel = label;
  std::string question = core::LeftJustify(name, 10);
  if (longestLabel > 0) question += " " + core::RightJustify(label, static_cast<int>(longestLabel));
  f->FQuestion = f->FOriginalQuest = question;
  f->FQuestX = 1;
  f->FQuestY = f->FFieldY = line;
  // With a longest label of 20 the question fills columns 1 to 31 (10 + 1 + 20) and the box starts
  // at 33.
  f->FFieldX = static_cast<std::int32_t>(longestLabel + 13);
  return f;
}

}  // namespace quendra::exchange
