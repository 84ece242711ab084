#pragma once
// Writes a field list back as questionnaire text (the reverse of the parser).

#include <optional>
#include <string>

#include "core/rec/datafile.h"

namespace quendra::core {

// Builds questionnaire text from the question and field positions stored with
// each field of df, lines joined with CR LF. With `insertNames` every data
// field's name is put into its question (braces with automatic naming, the
// first word otherwise) so that parsing the text again gives the same names.
// Returns nullopt when a field cannot be written as a code (a type without a
// code, or a date of a length other than 5, 8 or 10).
std::optional<std::string> FieldsToQuestionnaire(const TDatafileInfo& df, bool insertNames);

// The bytes of a questionnaire file for `text` (Windows-1252) that read back
// as `text`: the text as it stands, unless the reader would take those bytes
// for UTF-8 (a leading byte-order mark, or valid UTF-8 with bytes above 127,
// as the bytes C3 A9 are); then UTF-8 with a byte-order mark.
std::string QuestionnaireFileBytes(const std::string& text);

}  // namespace quendra::core
