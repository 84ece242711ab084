// The fast value test must agree with the full one wherever it gives a verdict.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/rec/field.h"
#include "core/rec/value_scan.h"
#include "core/values/values.h"

namespace quendra::core {
namespace {

const int kTypes[] = {ftInteger, ftIdNum, ftFloat, ftUpperText, ftBoolean, ftText,
                      ftDateMDY, ftDateDMY, ftDateYMD, ftTodayMDY, ftTodayDMY, ftTodayYMD};

// The reference answer: blanks are trimmed first, and a text with nothing left fits whatever the
// type.
bool FullVerdict(const std::string& text, int type) {
  std::string t = Trim(text);
  return t.empty() || IsCompliant(t, type);
}

void ExpectAgrees(const std::string& text, int type) {
  Fit f = QuickFit(text.data(), text.size(), type);
  // Unsure is no verdict and cannot be wrong here. A QuickFit that gave up on everything would
  // pass this check, which is why the date loop below also demands a verdict.
  if (f == Fit::Unsure) return;
  EXPECT_EQ(f == Fit::Yes, FullVerdict(text, type)) << "type " << type << " text '" << text << "'";
}

TEST(QuickFit, AgreesWithTheFullTestOnChosenCases) {
  const char* cases[] = {"", "   ", "12", " -12 ", "-1-2", "1-2", "+5", "5+", "++5", "3,5", "3.5.", "-,5", "a", "Abc",
                         "ABC", "y", "N ", "x", "2", "29/02/2000", "29/02/1900", "31/04/2003", "12/31/1999",
                         "00/12/1999", "2003/02/29", "2004/02/29", "29/02/00", "29/02/49", "29/02/50", "1/2/2003",
                         "99/99/9999", "0000/01/01", "01/01/0000", "12/13/2003", "13/12/2003", "31/12/99",
                         "1999/12/31", "99/12/31", "12/31/99", "\t7\t", "05032003"};
  for (int type : kTypes)
    for (const char* text : cases) ExpectAgrees(text, type);
}

TEST(QuickFit, AgreesWithTheFullTestOnRandomTexts) {
  const std::string alphabet = "0123456789/+-,. aYn\t";
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 40000; ++i) {
    std::string text;
    // Lengths run from 0 to 10, the length of a date with a four-digit year.
    const int length = static_cast<int>(random() % 11);
    for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    for (int type : kTypes) ExpectAgrees(text, type);
  }
  // Well-formed dates, so the date branch is exercised beyond its refusals.
  for (int i = 0; i < 20000; ++i) {
    char text[11];
    // Day and month run from 0 to 39, so possible dates mix with refusals such as day 0, day 32 or
    // month 13. The text is 10 characters long, and the array has one more for the closing zero.
    std::snprintf(text, sizeof text, "%02u/%02u/%04u", static_cast<unsigned>(random() % 40),
                  static_cast<unsigned>(random() % 40), static_cast<unsigned>(random() % 10000));
    for (int type : {ftDateMDY, ftDateDMY, ftTodayDMY}) {
      EXPECT_NE(QuickFit(text, 10, type), Fit::Unsure) << text;
      ExpectAgrees(text, type);
    }
    // The same ranges with the year first, the order that ftDateYMD expects.
    std::snprintf(text, sizeof text, "%04u/%02u/%02u", static_cast<unsigned>(random() % 10000),
                  static_cast<unsigned>(random() % 40), static_cast<unsigned>(random() % 40));
    EXPECT_NE(QuickFit(text, 10, ftDateYMD), Fit::Unsure) << text;
    ExpectAgrees(text, ftDateYMD);
  }
}

}  // namespace
}  // namespace quendra::core
