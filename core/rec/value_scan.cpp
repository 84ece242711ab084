/*
 * Judges a field's text in place, without building a string. The text is trimmed by moving its
 * bounds, then checked by type: numbers, upper-case text and booleans get a direct answer. Dates
 * are decided when they have one of the common fixed layouts and are otherwise left as unsure.
 */
#include "core/rec/value_scan.h"

#include "core/rec/field.h"
#include "core/values/values.h"

namespace quendra::core {
namespace {

// Control characters count as blank too. Without the cast, bytes from 0x80 up would be negative
// where char is signed, and so be taken for blanks.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
// Both characters must be known to be digits.
int Two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool AllDigits(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!Digit(p[i])) return false;
  return true;
}

// A year as typed: two-digit years pivot at 50, as the date parser does.
int FullYear(int year) {
  // So 49 becomes 2049, 50 becomes 1950 and 1875 stays. A year written 0049 arrives as 49 and is
  // treated the same.
  if (year <= 49) return year + 2000;
  if (year <= 99) return year + 1900;
  return year;
}

Fit DateFits(int year, int month, int day) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return Fit::No;
  // The table gives February 29 days; other than in leap years it is cut to 28.
  int last = month == 2 && !IsLeapYear(year) ? 28 : kDays[month - 1];
  return day <= last ? Fit::Yes : Fit::No;
}

// "dd/dd/yyyy", "dd/dd/yy" and, for ymd types, "yyyy/dd/dd", "yy/dd/dd".
Fit QuickDate(const char* p, std::size_t n, int type) {
  const bool ymd = type == ftDateYMD || type == ftTodayYMD;
  const bool dmy = type == ftDateDMY || type == ftTodayDMY;
  if (n != 10 && n != 8) return Fit::Unsure;
  // Two slashes and four digits take six characters, which leaves four or two for the year.
  const std::size_t yearDigits = n - 6;
  int year, a, b;
  if (ymd) {
    const char* q = p + yearDigits;
    if (q[0] != '/' || q[3] != '/' || !AllDigits(p, yearDigits) || !Digit(q[1]) || !Digit(q[2]) || !Digit(q[4]) ||
        !Digit(q[5]))
      return Fit::Unsure;
    year = yearDigits == 4 ? Two(p) * 100 + Two(p + 2) : Two(p);
    a = Two(q + 1);
    b = Two(q + 4);
  } else {
    if (p[2] != '/' || p[5] != '/' || !Digit(p[0]) || !Digit(p[1]) || !Digit(p[3]) || !Digit(p[4]) ||
        !AllDigits(p + 6, yearDigits))
      return Fit::Unsure;
    // 31/12/99 has a = 31 and b = 12: a valid day and month of 1999 in the dmy types, but month
    // 31, and so No, in the others.
    a = Two(p);
    b = Two(p + 3);
    year = yearDigits == 4 ? Two(p + 6) * 100 + Two(p + 8) : Two(p + 6);
  }
  // a is the month except in the dmy types.
  return DateFits(FullYear(year), dmy ? b : a, dmy ? a : b);
}

}  // namespace

Fit QuickFit(const char* p, std::size_t n, int type) {
  while (n > 0 && Blank(p[n - 1])) --n;
  while (n > 0 && Blank(*p)) ++p, --n;
  if (n == 0) return Fit::Yes;
  switch (type) {
    case ftInteger:
    case ftIdNum:
    case ftFloat: {
      // An optional sign in front, digits, and for floats one decimal mark.
      const bool isFloat = type == ftFloat;
      // A lone sign fails for want of a digit and 1,234.5 fails with two marks, while .5 and 5.
      // fit a float.
      std::size_t i = p[0] == '-' || p[0] == '+' ? 1 : 0;
      int digits = 0, marks = 0;
      for (; i < n; ++i) {
        const char c = p[i];
        if (Digit(c))
          ++digits;
        else if (isFloat && (c == ',' || c == '.'))
          ++marks;
        else
          return Fit::No;
      }
      return digits > 0 && marks <= 1 ? Fit::Yes : Fit::No;
    }
    case ftUpperText:
      // Tests the letters a to z alone, so accented lower-case bytes pass.
      for (std::size_t i = 0; i < n; ++i)
        if (p[i] >= 'a' && p[i] <= 'z') return Fit::No;
      return Fit::Yes;
    case ftBoolean:
      // The first character after trimming decides, so Yes fits as well as Y.
      switch (p[0]) {
        case '0': case '1': case 'N': case 'Y': case 'n': case 'y':
          return Fit::Yes;
        default:
          return Fit::No;
      }
    default:
      return IsDateType(type) ? QuickDate(p, n, type) : Fit::Yes;
  }
}

}  // namespace quendra::core
