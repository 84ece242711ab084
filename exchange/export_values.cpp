/*
 * Turns the text stored in a field into dates, numbers and Booleans, and keeps count of numbers a
 * format cannot hold as written. Dates and numbers each have a quick path over the characters for
 * the usual form and a general path for the rest. A date filled by ReadExportDate goes on to
 * ExportDateDay or PutExportDateDigits, which expect a valid one. ExportNumberIsExact needs the
 * same text that ReadExportNumber was given, together with its result.
 */
#include "exchange/export_values.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/rec/field.h"
#include "core/values/values.h"

namespace quendra::exchange {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
int Two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }
int Four(const char* p) { return Two(p) * 100 + Two(p + 2); }

// The month must be 1 to 12, as it indexes the table; ReadExportDate tests it first in the same
// condition. February stands at 29 and is cut to 28 outside leap years.
int DaysIn(int year, int month) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && !core::IsLeapYear(year) ? 28 : kDays[month - 1];
}

// The ten-character form with digits where digits belong; false for any other.
bool ReadUsualForm(const std::string& t, int type, ExportDate& date) {
  if (t.size() != 10) return false;
  const char* p = t.data();
  const bool ymd = type == core::ftDateYMD || type == core::ftTodayYMD;
  // "2024/03/05" has its slashes at 4 and 7, "05/03/2024" at 2 and 5. The loop below proves every
  // other character a digit, which Two and Four rely on.
  const int slash1 = ymd ? 4 : 2, slash2 = ymd ? 7 : 5;
  for (int i = 0; i < 10; ++i)
    if (i == slash1 || i == slash2 ? p[i] != '/' : !Digit(p[i])) return false;
  int year;
  if (ymd) {
    year = Four(p), date.month = Two(p + 5), date.day = Two(p + 8);
  } else {
    year = Four(p + 6);
    // A type that is neither year first nor day first is read as month first.
    const bool dmy = type == core::ftDateDMY || type == core::ftTodayDMY;
    date.month = dmy ? Two(p + 3) : Two(p);
    date.day = dmy ? Two(p) : Two(p + 3);
  }
  // Years 0 to 99 pivot at 50 whatever their width, as in the general rules.
  if (year <= 49) year += 2000;
  else if (year <= 99) year += 1900;
  // So year 0049 becomes 2049, 0050 becomes 1950, and 0100 stays 100. The leap year test in
  // ReadExportDate needs this final year.
  date.year = year;
  return true;
}

}  // namespace

// A text of the usual form is decided here for good: 31/02/2024 is refused without asking the
// general rules. After a false result `date` may already hold the rejected parts.
bool ReadExportDate(const std::string& text, int type, ExportDate& date) {
  if (ReadUsualForm(text, type, date))
    return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= DaysIn(date.year, date.month);
  // IsValidDate works on a copy, so the conversion below still reads the text as it was stored.
  std::string check = text;
  if (!core::IsValidDate(check, type)) return false;
  core::DecodeDate(core::DateTextToValue(text, type), date.year, date.month, date.day);
  return true;
}

double ExportDateDay(const ExportDate& date) { return core::EncodeDate(date.year, date.month, date.day); }

void PutExportDateDigits(const ExportDate& date, char* out) {
  // Two digits at a time from a table of "00" to "99".
  static const char* const kPairs =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // Each part is kept within 0 to 99 to index the table of pairs: 5 March 2024 gives 20, 24, 3, 5
  // and so "20240305". Exactly eight bytes are written, with no terminating null.
  const int parts[4] = {date.year / 100 % 100, date.year % 100, date.month % 100, date.day % 100};
  for (int k = 0; k < 4; ++k) std::memcpy(out + 2 * k, kPairs + 2 * parts[k], 2);
}

bool ReadExportNumber(const std::string& v, double& out) {
  // The limit of 40 characters also keeps the copy below within its 48 bytes.
  if (v.empty() || v.size() > 40) return false;
  // Digits before and after an optional mark, 15 at most in all.
  static const double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = v[0] == '-' || v[0] == '+' ? 1 : 0;
  const bool negative = v[0] == '-';
  long long digits = 0;
  // `after` is -1 until a mark is met and then counts decimals: "12,5" gives digits 125 and after
  // 1, so 125 / 10 = 12.5.
  int count = 0, before = 0, after = -1;
  for (; i < v.size(); ++i) {
    const char c = v[i];
    if (c >= '0' && c <= '9') {
      if (++count <= 15) digits = digits * 10 + (c - '0');  // longer ones take the slow path below
      if (after >= 0) ++after;
      else ++before;
    } else if ((c == '.' || c == ',') && after < 0) {
      after = 0;
    } else {
      break;
    }
  }
  // Forms such as "5." and ".5" have no digit on one side of the mark and are left to from_chars.
  if (i == v.size() && count <= 15 && before > 0 && after != 0) {
    // At most 15 digits stay below 2^53 and powers of ten up to 1e15 are exact doubles, so the
    // division is the only rounding.
    const double x = static_cast<double>(digits) / kTens[after < 0 ? 0 : after];
    out = negative ? -x : x;
    return true;
  }
  char buf[48];
  std::size_t n = 0;
  for (char c : v) {
    if (c == ',') c = '.';
    // This also keeps out exponents, "inf" and "nan", which from_chars would accept.
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
    buf[n++] = c;
  }
  const char* b = buf;
  // from_chars takes a leading minus but no plus.
  if (*b == '+') ++b;
  auto [ptr, ec] = std::from_chars(b, buf + n, out);
  // The whole text must be used up: "1,234.5" becomes "1.234.5", stops at the second mark and is
  // refused.
  return ec == std::errc() && ptr == buf + n && std::isfinite(out);
}

bool ReadExportBoolean(const std::string& v, bool& yes) {
  if (v.size() != 1) return false;
  switch (v[0]) {
    case 'Y': case 'y': case '1': yes = true; return true;
    case 'N': case 'n': case '0': yes = false; return true;
    default: return false;
  }
}

int SignificantDigits(const std::string& text) {
  // Zeros before the first and after the last other digit hold no precision.
  int digits = 0, first = 0, last = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    ++digits;
    if (c == '0') continue;
    // Positions count digits from 1, so 0 can mean that none was found. In "0.00120" first is 4
    // and last is 5, giving 2.
    if (first == 0) first = digits;
    last = digits;
  }
  return first == 0 ? 0 : last - first + 1;
}

bool ExportNumberIsExact(const std::string& v, double x) {
  if (SignificantDigits(v) <= 15) return true;  // every such number reads back exactly
  // The double written out with as many decimals as the text has, compared
  // digit by digit with the text (neither side's outer zeros count).
  int decimals = 0;
  // The double is rounded to the decimals the text has, so a value counts as exact when it prints
  // back the same, even if its binary form differs slightly.
  if (std::size_t mark = v.find_first_of(".,"); mark != std::string::npos) decimals = static_cast<int>(v.size() - mark - 1);
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, decimals);
  if (ec != std::errc()) return false;
  auto significant = [](const char* b, const char* e) {
    while (b != e && (*b < '1' || *b > '9')) ++b;  // sign, zeros and a mark before the first digit
    while (e != b && (e[-1] < '1' || e[-1] > '9')) --e;
    return std::pair{b, e};
  };
  auto [b1, e1] = significant(v.data(), v.data() + v.size());
  auto [b2, e2] = significant(buf, end);
  // Marks are skipped on each side, so the size of the number is not compared; that rests on x
  // having been read from v. For 123456789012345678 the 17th digits differ, 7 against 8.
  for (; b1 != e1 && b2 != e2; ++b1, ++b2) {
    if (*b1 == '.' || *b1 == ',') ++b1;
    if (*b2 == '.') ++b2;
    if (b1 == e1 || b2 == e2 || *b1 != *b2) return false;
  }
  return b1 == e1 && b2 == e2;
}

void InexactValueCount::Add(const std::string& fieldName) {
  for (auto& [name, count] : counts_)
    if (name == fieldName) {
      ++count;
      return;
    }
  counts_.emplace_back(fieldName, 1);
}

// Gives for example "what: ID (1 value), AGE (3 values)."; with nothing counted no field would
// follow the colon, so ask empty() first.
std::string InexactValueCount::Note(const std::string& what) const {
  std::string note = what + ": ";
  bool first = true;
  for (const auto& [name, count] : counts_) {
    if (!first) note += ", ";
    first = false;
    note += name + " (" + std::to_string(count) + (count == 1 ? " value)" : " values)");
  }
  return note + ".";
}

}  // namespace quendra::exchange
