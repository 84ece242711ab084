#pragma once
// Values read straight from the bytes of a record: where each field lies, and
// its value as reading the record gives it (trimmed, decrypted) without
// building the record's fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rec/datafile.h"

namespace quendra::core {

// Where a field's characters lie. A value within one line of the record that
// needs no decrypting is read in the record bytes themselves.
struct FieldPlace {
  std::uint32_t start = 0, length = 0;  // in the data characters
  std::uint32_t offset = 0;             // in the record bytes, when inPlace
  bool inPlace = false;
  bool decrypt = false;
};

// The places of df's fields in field-list order (questions: length 0).
std::vector<FieldPlace> FieldPlaces(const TDatafileInfo& df);

// The value of the field at `p` in `record` (RecLength bytes), as
// FieldsFromRecord gives it: trimmed of blanks and control characters, an
// encrypted one decrypted with df.Key. A view into the record, or into
// `scratch` for a value that runs over a line end or is decrypted.
std::string_view FieldValue(const TDatafileInfo& df, const FieldPlace& p, const char* record,
                            std::string& scratch);

// Fills every field's FFieldText from `record` as FieldsFromRecord does, into
// the strings' existing room (no allocation once they are warm); returns the
// deletion mark.
bool FieldsFromRecordInPlace(TDatafileInfo& df, const std::vector<FieldPlace>& places,
                             const char* record, std::string& scratch);

}  // namespace quendra::core
