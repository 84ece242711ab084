#pragma once
// Small text helpers shared by the validation, count and codebook reports:
// printf-style lines, report dates and the raw values of a stored record.

#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "core/clock.h"
#include "core/rec/datafile.h"

namespace quendra::reports {

// printf into a std::string ("%5.2f" and the like; the C locale's "." is the decimal mark).
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The modification time of a file in the report form; empty when it cannot be read.
std::string FileTimeText(const std::string& path);

// Where one field's characters lie in the data text of a record.
struct FieldSlice {
  std::uint32_t start = 0;  // position in the data text (line ends not counted)
  std::uint32_t length = 0;
};
// Slices of every field of df in field-list order (ftQuestion fields get length 0).
std::vector<FieldSlice> FieldSlices(const core::TDatafileInfo& df);

// Copies the value of `slice` out of the RecLength bytes of a record into `out`
// and trims it; `out` keeps its capacity, so a warm buffer allocates nothing.
// An encrypted value is decrypted when `password` is not empty.
void SliceValue(const char* record, const FieldSlice& slice, std::string& out,
                std::string_view password = {});
// True when the record bytes carry the deletion mark.
inline bool RecordDeleted(const core::TDatafileInfo& df, const char* record) {
  return df.RecLength >= 3 && record[df.RecLength - 3] == '?';
}

}  // namespace quendra::reports
