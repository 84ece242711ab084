// Date tests and conversions. Day numbers count from 30 December 1899 (day 0).

#include <algorithm>
#include <cmath>
#include <string>

#include "core/clock.h"
#include "core/error.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

// Types that are neither ymd nor dmy are handled as month/day/year throughout these functions.
bool IsYmdType(int type) {
  return type == ftDateYMD || type == ftTodayYMD;
}
bool IsDmyType(int type) {
  return type == ftDateDMY || type == ftTodayDMY;
}

// `month` indexes the table, so callers must have checked that it is 1 to 12. February is stored
// as 29 and corrected for common years.
int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && !IsLeapYear(year)) return 28;
  return kDays[month - 1];
}

// Days from 1 January 1970 of a proleptic Gregorian date (Howard Hinnant's
// civil calendar algorithms), valid far beyond the years 1 to 9999 used here.
long long DaysFromCivil(long long y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the end. For 1 January 1970, y becomes 1969, era 4, yoe 369, doy 306 and doe
  // 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  // (153 * n + 2) / 5 is the number of days before month n counted from March: 0 for March, 31 for
  // April, 61 for May.
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: splits the day number into 400-year eras of 146097 days, then into
// year, day of year and month, again with years that start in March.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. Day 1460, the 29 February that closes the
  // fourth year, gives 1459 / 365 = 3; without the correction it would slip into the next year.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// This is -25569, so 1 January 1970 has day number 25569.
const long long kDay0 = DaysFromCivil(1899, 12, 30);

// Rounds down rather than toward zero, so a value with a time part stays in its own day even
// before day 0: -0.25 belongs to day -1.
long long WholeDays(double date) {
  return static_cast<long long>(std::floor(date));
}

int ToInt(const std::string& text) {
  // Only called on text that passed IsValidInteger; long runs of digits are
  // capped so they fail the range tests instead of overflowing.
  std::string s = Trim(text);
  bool negative = false;
  long long value = 0;
  for (char c : s) {
    if (c == '-') negative = true;
    // Digits are dropped once the value has reached 100000, so "1234567" gives 123456, which is
    // still beyond the range of a year, month or day.
    if (c >= '0' && c <= '9') value = value < 100000 ? value * 10 + (c - '0') : value;
  }
  return static_cast<int>(negative ? -value : value);
}

// The year, month and day of a date text of `type`; false when it is no date.
bool ParseDate(const std::string& input, int type, int& year, int& month, int& day) {
  // Only the first ten characters count; whatever follows them is ignored.
  std::string text = input.substr(0, 10);
  if (Trim(text).empty()) return false;
  std::string first, second, yearText;
  std::size_t slash = text.find('/');
  if (slash != std::string::npos) {
    std::string rest = text.substr(slash + 1);
    std::size_t slash2 = rest.find('/');
    if (IsYmdType(type)) {
      // A single slash means the year was left out, so "03/15" is month and day.
      if (slash2 == std::string::npos) {
        first = text.substr(0, slash);
        second = rest;
      } else {
        yearText = text.substr(0, slash);
        first = rest.substr(0, slash2);
        second = rest.substr(slash2 + 1);
      }
    } else {
      first = text.substr(0, slash);
      if (slash2 == std::string::npos) {
        second = rest;
      } else {
        second = rest.substr(0, slash2);
        yearText = rest.substr(slash2 + 1);
      }
    }
  } else if (IsYmdType(type)) {
    std::string s = Trim(text);
    // Without slashes the length decides the layout: "0315" has no year, "240315" a two-digit one
    // and "20240315" a full one. Other lengths are refused.
    switch (s.size()) {
      case 4:
        first = s.substr(0, 2), second = s.substr(2, 2);
        break;
      case 6:
        yearText = s.substr(0, 2), first = s.substr(2, 2), second = s.substr(4, 2);
        break;
      case 8:
        yearText = s.substr(0, 4), first = s.substr(4, 2), second = s.substr(6, 2);
        break;
      default:
        return false;
    }
  } else {
    std::string s = Trim(text);
    // Padding keeps the substr calls below from starting past the end, which would throw, and
    // turns a missing year into blanks: "1503" leaves yearText blank.
    s.resize(std::max<std::size_t>(s.size(), 8), ' ');
    first = s.substr(0, 2);
    second = s.substr(2, 2);
    yearText = s.substr(4, 4);
  }

  // In the ymd types `first` is already the month.
  std::string monthText = IsDmyType(type) ? second : first;
  std::string dayText = IsDmyType(type) ? first : second;
  if (Trim(monthText).empty() || Trim(dayText).empty()) return false;
  if (!IsValidInteger(monthText) || !IsValidInteger(dayText)) return false;
  if (Trim(yearText).empty()) {
    // Whether 29 February without a year is accepted therefore depends on the current year.
    year = Now().year;
  } else {
    if (!IsValidInteger(yearText)) return false;
    year = ToInt(yearText);
    // The test is on the number, not on how many digits were typed: 49 becomes 2049 and 50 becomes
    // 1950, but "0049" also becomes 2049.
    if (year >= 0 && year <= 49)
      year += 2000;
    else if (year >= 50 && year <= 99)
      year += 1900;
  }
  month = ToInt(monthText);
  day = ToInt(dayText);
  if (year < 1 || year > 9999) return false;
  // Must come before DaysInMonth, which uses the month as an index.
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(year, month);
}

// Fills with zeros on the left; a number already wider than `width` is not cut.
std::string Pad(int n, int width) {
  std::string s = std::to_string(n);
  return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Throws on an impossible date instead of returning a marker value; dates that passed ParseDate
// are within its limits.
double EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    throw CoreError(0, "Invalid argument to date encode");
  return static_cast<double>(DaysFromCivil(year, month, day) - kDay0);
}

void DecodeDate(double value, int& year, int& month, int& day) {
  CivilFromDays(WholeDays(value) + kDay0, year, month, day);
}

int DayOfWeekISO(double date) {
  // Day 0 was a Saturday (ISO 6).
  long long r = (WholeDays(date) + 5) % 7;
  // In C++ the remainder of a negative number is negative. Day -6 gives -1, which becomes 6 and so
  // Sunday (7).
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

// Weeks run from Monday, and week 1 is the one that holds 4 January, so days around New Year can
// belong to a week of the neighbouring year.
int WeekNumber(double date) {
  int year, month, day;
  DecodeDate(date, year, month, day);
  auto longYear = [](int y) {
    // A year has 53 weeks when 1 January is a Thursday, or a Wednesday in a leap year.
    int jan1 = DayOfWeekISO(EncodeDate(y, 1, 1));
    return jan1 == 4 || (jan1 == 3 && IsLeapYear(y));
  };
  double jan4 = EncodeDate(year, 1, 4);
  double weekOneMonday = jan4 - (DayOfWeekISO(jan4) - 1);
  double whole = std::floor(date);
  if (whole >= weekOneMonday) {
    auto weeks = static_cast<int>((whole - weekOneMonday) / 7);
    if (weeks != 52) return weeks + 1;
    // 31 December 2024 lies 365 days after the Monday of week 1, so weeks is 52; 2024 has no week
    // 53, and the day falls in week 1 of 2025.
    return longYear(year) ? 53 : 1;
  }
  // Before this year's first week the date takes the last week of the year before: 1 January 2021
  // is in week 53 of 2020.
  return longYear(year - 1) ? 53 : 52;
}

double Today() {
  DateTime now = Now();
  return EncodeDate(now.year, now.month, now.day);
}

std::string DateValueToText(int type, double value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  if (IsDmyType(type)) return Pad(d, 2) + "/" + Pad(m, 2) + "/" + Pad(y, 4);
  if (IsYmdType(type)) return Pad(y, 4) + "/" + Pad(m, 2) + "/" + Pad(d, 2);
  return Pad(m, 2) + "/" + Pad(d, 2) + "/" + Pad(y, 4);
}

bool IsValidDate(std::string& text, int type) {
  int y, m, d;
  if (!ParseDate(text, type, y, m, d)) return false;
  // Rewritten only after the parse succeeded, so refused text stays as typed; "1/2/24" as a dmy
  // date becomes "01/02/2024".
  text = DateValueToText(type, EncodeDate(y, m, d));
  return true;
}

// The 0 for an invalid text is also the number of 30 December 1899; use ReadDateDay where the two
// must be told apart.
double DateTextToValue(const std::string& text, int type) {
  double day = 0;
  return ReadDateDay(text, type, day) ? day : 0;
}

// `day` is left untouched when the text is no date.
bool ReadDateDay(const std::string& text, int type, double& day) {
  int y, m, d;
  if (!ParseDate(text, type, y, m, d)) return false;
  day = EncodeDate(y, m, d);
  return true;
}

// Stored date texts of every width ("dd/mm", "dd/mm/yy", "dd/mm/yyyy" and
// the other orders) read the same way as typed ones: a missing year is this
// year and two-digit years pivot at 50.
std::string DateForExport(const std::string& text, int type, int /*width*/) {
  int y, m, d;
  // Eight blanks keep the width of the exported column when there is no valid date.
  if (!ParseDate(text, type, y, m, d)) return std::string(8, ' ');
  return Pad(y, 4) + Pad(m, 2) + Pad(d, 2);
}

double DateForImportExport(const std::string& text, int type, int /*width*/) {
  return DateTextToValue(text, type);
}

}  // namespace quendra::core
