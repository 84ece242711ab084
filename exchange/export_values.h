#pragma once
// Stored values read for the writers, once per record and field.
//
// Dates: the usual stored form (ten characters, "dd/mm/yyyy", "mm/dd/yyyy" or
// "yyyy/mm/dd" by the field's type) is read in place without allocating;
// any other form goes through the general date rules of core/values.h,
// which give the same answer for the usual form.

#include <string>

namespace quendra::exchange {

struct ExportDate {
  int year = 0, month = 0, day = 0;
};

// The date held by `text` in a field of date type `type`; false when the text
// is no valid date of that type (as core::IsValidDate says).
bool ReadExportDate(const std::string& text, int type, ExportDate& date);

// Days from 30 December 1899 (core::EncodeDate) of a date read above.
double ExportDateDay(const ExportDate& date);

// Eight characters "yyyymmdd" of a date read above, written to `out`.
void PutExportDateDigits(const ExportDate& date, char* out);

// A number with "." or "," as the decimal point (an optional leading sign,
// digits, at most one mark), as the nearest double; false for anything else
// and for values that are not finite. Up to 15 digits are read in place
// (digits divided by a power of ten is then correctly rounded); longer ones
// go through std::from_chars, with the same result.
bool ReadExportNumber(const std::string& text, double& out);

}  // namespace quendra::exchange
