// Date validation, day numbers, week numbers and the export date helpers.

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/error.h"
#include "core/values/values.h"

namespace quendra::core {
namespace {

// "Today" is 15 June 2003 unless a test says otherwise.
class Dates : public ::testing::Test {
 protected:
  // As a member it lives as long as the test object, so the fixed time holds through the whole
  // test body.
  ScopedClock clock{DateTime{2003, 6, 15, 10, 30, 0}};
};

// The result is both the verdict and the text expected after the call, since a valid date is
// rewritten in its full form.
struct DateCase {
  const char* typed;
  int type;
  const char* result;  // nullptr: invalid
};

TEST_F(Dates, IsValidDateInEveryOrder) {
  // Two-digit years up to 49 fall in the 2000s and from 50 in the 1900s. Digits without slashes
  // are split by their number: in year-month-day order four are month and day (1203 is 3
  // December), six start with a two-digit year and eight with a full one, while five or seven are
  // refused.
  const DateCase cases[] = {
      // day-month
      {"5/3", ftDateDMY, "05/03/2003"},
      {"311299", ftDateDMY, "31/12/1999"},
      {"29/02/2000", ftDateDMY, "29/02/2000"},
      {"29/02/2001", ftDateDMY, nullptr},
      {"290200", ftDateDMY, "29/02/2000"},
      {"29/02", ftDateDMY, nullptr},  // 2003 is no leap year
      {"31/04/2003", ftDateDMY, nullptr},
      {"13/13/2003", ftDateDMY, nullptr},
      {"0/1/2003", ftDateDMY, nullptr},
      {"1/0/2003", ftDateDMY, nullptr},
      {"5/3/03", ftTodayDMY, "05/03/2003"},
      {" 5/ 3/1890", ftDateDMY, "05/03/1890"},
      {"0503", ftDateDMY, "05/03/2003"},
      {"  311299", ftDateDMY, "31/12/1999"},
      {"31/12/1999xyz", ftDateDMY, "31/12/1999"},  // only 10 characters count
      {"a/3", ftDateDMY, nullptr},
      {"-1/3", ftDateDMY, nullptr},
      {"1/2/3/4", ftDateDMY, nullptr},
      {"5/", ftDateDMY, nullptr},
      {"/5", ftDateDMY, nullptr},
      {"", ftDateDMY, nullptr},
      {"   ", ftDateDMY, nullptr},
      {"31/12/0", ftDateDMY, "31/12/2000"},
      {"1/1/10000", ftDateDMY, nullptr},
      // month-day
      {"0312", ftDateMDY, "03/12/2003"},
      {"12/31/49", ftDateMDY, "12/31/2049"},
      {"12/31/50", ftDateMDY, "12/31/1950"},
      {"12/31", ftTodayMDY, "12/31/2003"},
      {"31/12/1999", ftDateMDY, nullptr},
      {"02/29/2004", ftDateMDY, "02/29/2004"},
      // year-month-day
      {"1203", ftDateYMD, "2003/12/03"},
      {"12/03", ftDateYMD, "2003/12/03"},
      {"031231", ftDateYMD, "2003/12/31"},
      {"991231", ftTodayYMD, "1999/12/31"},
      {"20040229", ftDateYMD, "2004/02/29"},
      {"20030229", ftDateYMD, nullptr},
      {"2003/12/31", ftDateYMD, "2003/12/31"},
      {"49/1/2", ftDateYMD, "2049/01/02"},
      {"12345", ftDateYMD, nullptr},
      {"1234567", ftDateYMD, nullptr},
  };
  for (const auto& c : cases) {
    // A copy in a string, because IsValidDate changes the text it is given.
    std::string text = c.typed;
    bool ok = IsValidDate(text, c.type);
    EXPECT_EQ(ok, c.result != nullptr) << "'" << c.typed << "' type " << c.type;
    // The second condition keeps a null pointer out of the comparison when a date passes that
    // should have been refused.
    if (ok && c.result) {
      EXPECT_EQ(text, c.result) << "'" << c.typed << "'";
    }
    if (!ok) {
      EXPECT_EQ(text, c.typed) << "an invalid date leaves the text alone";
    }
  }
}

TEST_F(Dates, MissingYearFollowsToday) {
  // Replaces the fixture's clock until the end of this test. In 2004 the date without a year is
  // valid, while the same text is refused in 2003.
  ScopedClock leap(DateTime{2004, 1, 1});
  std::string text = "29/02";
  ASSERT_TRUE(IsValidDate(text, ftDateDMY));
  EXPECT_EQ(text, "29/02/2004");
  EXPECT_DOUBLE_EQ(Today(), EncodeDate(2004, 1, 1));
}

TEST(LeapYears, GregorianRule) {
  // Centuries are leap years just when divisible by 400: 2000 and 2400 are, 1900 and 2100 are not.
  const std::pair<int, bool> cases[] = {{1900, false}, {2000, true},  {2004, true},
                                        {2001, false}, {2100, false}, {2400, true}};
  for (auto [year, leap] : cases) EXPECT_EQ(IsLeapYear(year), leap) << year;
}

TEST_F(Dates, DayNumbers) {
  // Day numbers below were counted with python3 (date - date(1899, 12, 30)).days.
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  // Day 0 is 30 December 1899, so New Year's Day two days later is 2. Earlier dates have negative
  // numbers.
  EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_DOUBLE_EQ(EncodeDate(1999, 12, 31), 36525);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_DOUBLE_EQ(EncodeDate(2026, 12, 15), 46371);
  EXPECT_DOUBLE_EQ(EncodeDate(1, 1, 1), -693593);
  // A date that does not exist throws instead of giving a number. The year 0 counts as such a
  // date.
  EXPECT_THROW(EncodeDate(2003, 2, 29), CoreError);
  EXPECT_THROW(EncodeDate(2003, 13, 1), CoreError);
  EXPECT_THROW(EncodeDate(0, 1, 1), CoreError);

  int y, m, d;
  DecodeDate(-1, y, m, d);
  EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{1899, 12, 29}));
  DecodeDate(36525.75, y, m, d);  // a time of day does not change the date
  EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{1999, 12, 31}));

  // Every day of two centuries goes there and back, one day after the other.
  int py = 1899, pm = 12, pd = 30;
  // The last day tried, 72999, is 10 November 2099, so the leap day of 2000 lies within the range.
  for (int day = 1; day < 73000; ++day) {
    DecodeDate(day, y, m, d);
    ASSERT_DOUBLE_EQ(EncodeDate(y, m, d), day);
    // The date may move on in three ways: to the next day, to the first of the next month, or to 1
    // January of the next year.
    bool next = (y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1) ||
                (y == py + 1 && m == 1 && d == 1);
    // ASSERT stops at the first wrong day, since one error could otherwise be reported for
    // thousands of days after it.
    ASSERT_TRUE(next) << day;
    py = y, pm = m, pd = d;
  }

  EXPECT_DOUBLE_EQ(DateTextToValue("31/12/1999", ftDateDMY), 36525);
  EXPECT_DOUBLE_EQ(DateTextToValue("12/31/1999", ftTodayMDY), 36525);
  EXPECT_DOUBLE_EQ(DateTextToValue("1999/12/31", ftDateYMD), 36525);
  EXPECT_DOUBLE_EQ(DateTextToValue("311299", ftDateDMY), 36525);
  // Invalid and empty text give 0, which is also the number of 30 December 1899, so the value
  // alone cannot tell them apart.
  EXPECT_DOUBLE_EQ(DateTextToValue("31/02/1999", ftDateDMY), 0);
  EXPECT_DOUBLE_EQ(DateTextToValue("", ftDateDMY), 0);
}

TEST(DateText, CanonicalFormPerType) {
  // A type that is no date type, here ftInteger, gets the month-day form.
  const std::pair<int, const char*> cases[] = {
      {ftDateDMY, "05/03/2003"},  {ftTodayDMY, "05/03/2003"}, {ftDateYMD, "2003/03/05"},
      {ftTodayYMD, "2003/03/05"}, {ftDateMDY, "03/05/2003"},  {ftTodayMDY, "03/05/2003"},
      {ftInteger, "03/05/2003"},
  };
  for (auto [type, text] : cases) EXPECT_EQ(DateValueToText(type, EncodeDate(2003, 3, 5)), text);
  // The year is padded to four digits.
  EXPECT_EQ(DateValueToText(ftDateDMY, EncodeDate(1, 2, 3)), "03/02/0001");
}

TEST(Weeks, IsoWeeksAtYearBoundaries) {
  // Expected values from python3: date.isocalendar()[1] and date.isoweekday().
  struct Case {
    int y, m, d, week, weekday;
  };
  // The cases lie mostly around New Year, where the week can belong to the neighbouring year: 29
  // December 2008 is a Monday in week 1, and 1 January 2005 is a Saturday still in week 53.
  const Case cases[] = {
      {2004, 12, 31, 53, 5}, {2005, 1, 1, 53, 6},   {2005, 1, 2, 53, 7},   {2005, 1, 3, 1, 1},
      {2008, 12, 29, 1, 1},  {2009, 12, 31, 53, 4}, {2010, 1, 3, 53, 7},   {2010, 1, 4, 1, 1},
      {2015, 12, 31, 53, 4}, {2016, 1, 3, 53, 7},   {2020, 12, 31, 53, 4}, {2021, 1, 1, 53, 5},
      {2021, 1, 4, 1, 1},    {2026, 12, 15, 51, 2}, {1998, 12, 31, 53, 4}, {1999, 1, 1, 53, 5},
      {2000, 1, 1, 52, 6},   {2000, 12, 31, 52, 7}, {2012, 12, 31, 1, 1},  {2037, 12, 28, 53, 1},
      {1899, 12, 30, 52, 6},
  };
  for (const auto& c : cases) {
    double date = EncodeDate(c.y, c.m, c.d);
    EXPECT_EQ(WeekNumber(date), c.week) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DayOfWeekISO(date), c.weekday) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(Weeks, AgreeWithTheThursdayRuleOnEveryDay) {
  // ISO 8601: a date's week is the week of the year that holds its Thursday.
  for (double date = EncodeDate(1900, 1, 1); date < EncodeDate(2101, 1, 1); ++date) {
    // Weekdays run from Monday as 1 to Sunday as 7, so this moves to the Thursday of the same
    // week: three days forward from a Monday, three back from a Sunday.
    double thursday = date - DayOfWeekISO(date) + 4;
    int y, m, d;
    DecodeDate(thursday, y, m, d);
    // Counts whole weeks since 1 January of the Thursday's year, which may differ from the date's
    // own. For Saturday 1 January 2005 the Thursday is 30 December 2004, 364 days into its year,
    // and 364 / 7 + 1 gives 53.
    int expected = static_cast<int>(thursday - EncodeDate(y, 1, 1)) / 7 + 1;
    ASSERT_EQ(WeekNumber(date), expected) << DateValueToText(ftDateYMD, date);
  }
}

TEST_F(Dates, ExportDates) {
  struct Case {
    const char* text;
    int type, width;
    const char* exported;
  };
  // The width is that of the field: with 5 there is no room for a year and 2003 comes from the
  // fixture's clock. Empty and invalid texts are exported as eight blanks, so the column keeps its
  // width.
  const Case cases[] = {
      {"31/12/99", ftDateDMY, 8, "19991231"},    {"31/12/49", ftDateDMY, 8, "20491231"},
      {"05/03", ftDateDMY, 5, "20030305"},       {"03/05", ftDateMDY, 5, "20030305"},
      {"12/31/1999", ftDateMDY, 10, "19991231"}, {"1999/12/31", ftDateYMD, 10, "19991231"},
      {"", ftDateDMY, 10, "        "},           {"31/02/2003", ftDateDMY, 10, "        "},
      {"xx/yy/zzzz", ftDateDMY, 10, "        "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateForExport(c.text, c.type, c.width), c.exported) << c.text;
    double expected = 0;
    // Eight blanks stand for no date, and then the expected number stays 0.
    if (std::string(c.exported) != "        ") {
      std::string e = c.exported;
      // The exported form is cut into year, month and day, so both functions are held to the same
      // expected date.
      expected = EncodeDate(std::stoi(e.substr(0, 4)), std::stoi(e.substr(4, 2)),
                            std::stoi(e.substr(6, 2)));
    }
    EXPECT_DOUBLE_EQ(DateForImportExport(c.text, c.type, c.width), expected) << c.text;
  }
}

}  // namespace
}  // namespace quendra::core
