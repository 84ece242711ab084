#pragma once
// Stored values read for the writers, once per record and field.
//
// Dates: the usual stored form (ten characters, "dd/mm/yyyy", "mm/dd/yyyy" or
// "yyyy/mm/dd" by the field's type) is read in place without allocating;
// any other form goes through the general date rules of core/values/values.h,
// which give the same answer for the usual form.

#include <string>
#include <utility>
#include <vector>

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

// A Boolean field's stored value: Y, y and 1 are yes, N, n and 0 no (every
// spelling entry accepts). False for an empty value and anything else.
bool ReadExportBoolean(const std::string& text, bool& yes);

// The digits of the number written in `text` from its first to its last
// digit other than 0 (123000 and 0.00123 have 3); 0 when it has none.
int SignificantDigits(const std::string& text);

// True when `x`, read from `text` by ReadExportNumber, is exactly the number
// written there. Only numbers with more than 15 significant digits can
// differ (123456789012345678 is held as ...680).
bool ExportNumberIsExact(const std::string& text, double x);

// Counts, per field, the values a format could not hold as written, and
// gives one note for the closing message naming each field and how many.
class InexactValueCount {
 public:
  void Add(const std::string& fieldName);
  bool empty() const { return counts_.empty(); }
  // "Values of more than 15 digits were rounded: ID (3 values), ..." with
  // `what` standing for the first words.
  std::string Note(const std::string& what) const;

 private:
  std::vector<std::pair<std::string, long long>> counts_;  // in the order first met
};

}  // namespace quendra::exchange
