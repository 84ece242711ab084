// The writers' quick readings of stored dates and numbers must give exactly
// what the general rules give: the same dates accepted, the same day numbers
// and digits, the same doubles bit for bit.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "core/rec/field.h"
#include "core/values/values.h"
#include "exchange/export_values.h"

namespace quendra::exchange {
namespace {

// Each text is read under all six types, so one text can test both verdicts: "12/13/2020" is 13
// December read month first and names month 13 read day first. No verdict is listed beside the
// texts, since core::IsValidDate supplies it.
TEST(ExportValues, DatesAgreeWithTheGeneralRules) {
  const int types[] = {core::ftDateDMY, core::ftTodayDMY, core::ftDateMDY,
                       core::ftTodayMDY, core::ftDateYMD, core::ftTodayYMD};
  const char* const texts[] = {
      "29/02/2000", "29/02/1900", "31/04/2020", "30/04/2020", "00/01/2020", "01/00/2020", "13/12/2020",
      "12/13/2020", "01/01/0049", "01/01/0050", "01/01/0099", "01/01/0100", "01/01/0000", "31/12/9999",
      "2000/02/29", "1900/02/29", "2020/04/31", "0049/01/01", "9999/12/31", "0000/01/01", "2020/13/01",
      "1/1/2020",   "01/01/20",   "0101",       "010120",     "20200101",   "01-01-2020", "01/01/202x",
      "+1/01/2020", " 1/01/2020", "01/01/2020 ", "",          "/",          "//",         "2020//01",
      "12/31/1899", "01/01/1900", "10/17/2003", "2003/10/17", "17/10/2003"};
  for (int type : types) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + " type " + std::to_string(type));
      // The general check works on its own string, so the calls below still read the text exactly
      // as listed.
      std::string check = text;
      const bool valid = core::IsValidDate(check, type);
      ExportDate date;
      ASSERT_EQ(ReadExportDate(text, type, date), valid);
      if (!valid) continue;
      EXPECT_EQ(ExportDateDay(date), core::DateTextToValue(text, type));
      char digits[8];
      PutExportDateDigits(date, digits);
      // The buffer holds eight characters with no room for a closing zero, so the string has to be
      // built with its length.
      EXPECT_EQ(std::string(digits, 8), core::DateForExport(text, type, 10));
    }
  }
}

// The rule the quick reading must match: "," read as ".", a leading "+"
// dropped, the whole text one number for std::from_chars, and finite.
bool ReferenceNumber(const std::string& v, double& out) {
  // The 41-digit text that ends the list below is refused here for its length alone.
  if (v.empty() || v.size() > 40) return false;
  std::string s;
  for (char c : v) {
    if (c == ',') c = '.';
    // std::from_chars would also take an exponent, "inf" or "nan"; this limit on the characters is
    // what turns "1e5" into a refusal.
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
    s += c;
  }
  const char* b = s.data();
  // std::from_chars takes no leading plus. Just one is dropped, so "+-5" goes on as "-5" and is
  // accepted.
  if (*b == '+') ++b;
  auto [ptr, ec] = std::from_chars(b, s.data() + s.size(), out);
  // "1,2.3" has become "1.2.3" by now: from_chars stops at the second point with 1.2 and no error,
  // and only the pointer comparison refuses it.
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

void ExpectSameNumber(const std::string& text) {
  SCOPED_TRACE(text);
  double expected = 0, got = 0;
  const bool ok = ReferenceNumber(text, expected);
  ASSERT_EQ(ReadExportNumber(text, got), ok);
  // The bytes are compared because == would let 0.0 pass for -0.0.
  if (ok) EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << expected << " against " << got;
}

TEST(ExportValues, NumbersAgreeWithFromCharsBitForBit) {
  for (const char* text : {"0", "-0", "+0", "-0.0", "5", "+5", "-5", "007", "1,5", "134.2", "-3.25", "5.", ".5",
                           "-.5", "1.2.3", "1,2.3", "1e5", "", "-", "+", "+-5", "--5", "5-", "1 2", "0.1", "0.3",
                           "99999.999", "-12,75", "123456789012345", "1234567890123456", "999999999999999.9",
                           "0.000000000000001", "9007199254740993", "12345678901234567890123456789012345678901"})
    ExpectSameNumber(text);

  // Random values of up to 15 digits and up to 15 decimals, either mark and sign.
  std::mt19937_64 random(7);
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    const int decimals = static_cast<int>(random() % (digits + 1));
    std::string text = random() % 4 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      // With 5 digits and 2 decimals the mark goes in before the digit at index 3, as in "123.45".
      // When all digits are decimals it comes first and gets a zero in front, as in "0,123".
      if (d == digits - decimals && decimals > 0) text += d == 0 ? "0" : "", text += random() % 2 ? '.' : ',';
      text += static_cast<char>('0' + random() % 10);
    }
    ExpectSameNumber(text);
  }
}

TEST(ExportValues, EverySpellingOfYesAndNoAndNothingElse) {
  const struct {
    const char* text;
    bool read, yes;
  } cases[] = {{"Y", true, true},   {"y", true, true},   {"1", true, true},   {"N", true, false},
               {"n", true, false},  {"0", true, false},  {"", false, false},  {" ", false, false},
               {"T", false, false}, {"F", false, false}, {"2", false, false}, {"YY", false, false},
               {"Yes", false, false}, {"10", false, false}, {" 1", false, false}};
  for (const auto& c : cases) {
    // Starting from the opposite of the expected answer makes a reading that returns true without
    // setting yes fail.
    bool yes = !c.yes;
    EXPECT_EQ(ReadExportBoolean(c.text, yes), c.read) << '"' << c.text << '"';
    if (c.read) EXPECT_EQ(yes, c.yes) << c.text;
  }
}

// Exact cannot mean equal in binary, as 0.1 passes. The length does not decide either:
// 100000000000000000 has 18 digits and fits a double, while 9007199254740993 has 16 and falls
// between two doubles. Leading and trailing zeros do not count against a number.
TEST(ExportValues, NumbersADoubleCannotHoldAreFound) {
  const struct {
    const char* text;
    bool exact;
  } cases[] = {
      {"123456789012345", true},       {"-999999999999999", true},     {"1234567890123456", true},
      {"9007199254740992", true},      {"9007199254740993", false},    {"123456789012345678", false},
      {"-123456789012345678", false},  {"100000000000000000", true},   {"000000000000000000012", true},
      {"1234567890123.45", true},      {"12345678901234567,5", false}, {"1.50000000000000000000", true},
      {"0.1", true},                   {"0.30000000000000004", true},  {"0.12345678901234567890", false},
      {"99999999999999999", false},    {"0", true},                    {"-0.0", true}};
  for (const auto& c : cases) {
    double x = 0;
    ASSERT_TRUE(ReadExportNumber(c.text, x)) << c.text;
    EXPECT_EQ(ExportNumberIsExact(c.text, x), c.exact) << c.text;
  }
}

}  // namespace
}  // namespace quendra::exchange
