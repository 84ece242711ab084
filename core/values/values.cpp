/*
 * Tests and converts text as it comes from data files: padding, trimming, number checks,
 * locale-free parsing and the choice of test for a field type. IsCompliant leads to the integer,
 * float and date tests, and the number functions trim through Trim first, so blanks around a
 * number do not matter to them. No state is kept between calls. The tests report by their return
 * value, while TextToFloat throws CoreError.
 */
#include "core/values/values.h"

#include <charconv>

#include "core/error.h"

namespace quendra::core {

namespace {

// The cast matters where char is signed: Windows-1252 letters above 127 would be negative there
// and would be trimmed as blanks.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Text longer than the width loses its right end whichever side is padded: "abcdef" at width 4
// gives "abcd" for both alignments. A width of zero or less gives an empty text.
std::string Padded(const std::string& text, int width, bool left) {
  if (width <= 0) return {};
  auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return text.substr(0, w);
  std::string pad(w - text.size(), ' ');
  return left ? pad + text : text + pad;
}

}  // namespace

std::string StrOfChar(char ch, int n) {
  return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), ch);
}

std::string RightJustifyInt(long long n, int width) {
  return RightJustify(std::to_string(n), width);
}

std::string RightJustify(const std::string& text, int width) {
  return Padded(text, width, true);
}

std::string LeftJustify(const std::string& text, int width) {
  return Padded(text, width, false);
}

std::string FitText(const std::string& text, int width) {
  return Padded(text, width, false);
}

// Numbers outside 0 to 9 are written as they are, so 123 stays "123" and -5 stays "-5".
std::string TwoDigits(int n) {
  return (n >= 0 && n <= 9 ? "0" : "") + std::to_string(n);
}

std::string Trim(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlankOrControl(text[b])) ++b;
  while (e > b && IsBlankOrControl(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A sign may only lead: "-5-", "5+" or "--1" is no number any reader of an
// exported file could take. "-" alone has no digit and is no number either.
bool IsValidInteger(const std::string& text) {
  std::string s = Trim(text);
  std::size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // Catches both an empty text and a sign standing alone. The size of the number is not checked,
  // so a long row of digits passes.
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (!IsDigit(s[i])) return false;
  return true;
}

// An empty text passes (an empty field); otherwise an optional leading sign,
// digits and at most one decimal mark ("," or "."), with at least one digit.
bool IsValidFloat(const std::string& text) {
  std::string s = Trim(text);
  if (s.empty()) return true;
  std::size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  int digits = 0, marks = 0;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i]))
      ++digits;
    else if (s[i] == ',' || s[i] == '.')
      ++marks;
    else
      return false;
  }
  return digits > 0 && marks <= 1;
}

// Scans the whole shape first, then lets from_chars compute the value: "-1,5e2" becomes "-1.5e2",
// parsing starts behind the sign and gives 150, and -150 is returned. An empty text passes
// IsValidFloat but throws here.
double TextToFloat(const std::string& text) {
  // The same text must give the same number whatever the locale of the
  // machine, so both marks are read as "." and parsed without the C locale.
  std::string s = Trim(text);
  for (char& c : s)
    if (c == ',') c = '.';
  auto fail = [&]() -> double {
    throw CoreError(0, "'" + text + "' is not a valid floating point value");
  };
  std::size_t i = 0;
  bool negative = false;
  // from_chars takes no leading "+", so the sign is consumed here and applied to the result at the
  // end.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t start = i;
  int digits = 0, points = 0;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++digits;
    } else if (s[i] == '.') {
      if (++points > 1) return fail();
    } else {
      break;
    }
  }
  if (digits == 0) return fail();
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t expDigits = j;
    while (j < s.size() && IsDigit(s[j])) ++j;
    // An "e" needs at least one digit behind it, so "1e" and "1e+" are refused.
    if (j == expDigits) return fail();
    i = j;
  }
  if (i != s.size()) return fail();
  double value = 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
  // A well-formed number can still fail here when it is out of range for a double, such as
  // "1e999".
  if (ec != std::errc() || end != s.data() + s.size()) return fail();
  return negative ? -value : value;
}

bool IsCompliant(const std::string& text, int type) {
  switch (type) {
    case ftInteger:
    case ftIdNum:
      return IsValidInteger(text);
    case ftFloat:
      return IsValidFloat(text);
    case ftUpperText:
      return text == UpperCase(text);
    case ftBoolean:
      // Only the first character decides, so "Yes" passes.
      return !text.empty() && std::string("01NYny").find(text[0]) != std::string::npos;
    default:
      if (IsDateType(type)) {
        // IsValidDate rewrites a valid date in its canonical form; the copy keeps the caller's
        // text as it was.
        std::string copy = text;
        return IsValidDate(copy, type);
      }
      return true;
  }
}

bool IsProgressStep(long long total, long long position) {
  // Small totals refresh at each step, which also keeps total / 20 below from being zero as a
  // divisor.
  if (total < 20) return true;
  // Early steps refresh more often: with a total of 1000, positions 1, 5, 9 and so on up to 49
  // qualify.
  if (static_cast<double>(position) / static_cast<double>(total) < 0.05 && position < 1000 &&
      (position - 1) % 4 == 0)
    return true;
  // About twenty evenly spaced steps: a total of 1000 gives 1, 51, 101 and so on.
  return (position - 1) % (total / 20) == 0;
}

}  // namespace quendra::core
