/*
 * Checks how a questionnaire text becomes a list of fields: types, widths, names, labels, screen
 * positions, starting values and error reports. Parse, the helper used nearly throughout, sets the
 * naming options on a new data file info, passes the text in through the report string and returns
 * the info, the result and the report together. Most tests run a table of short texts against
 * expected values. A fixed-pitch measure turns characters into round pixel numbers, and a pinned
 * clock makes the dates of today predictable.
 */
#include "core/qes/qes_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/clock.h"
#include "core/text/texts.h"

namespace quendra::core {
namespace {

// Owns the info and with it the fields, so references from at() last only as long as the Parsed
// they came from. The unique_ptr makes it movable but not copyable.
struct Parsed {
  std::unique_ptr<TDatafileInfo> df = NewDataFileInfo();
  bool ok = false;
  // Holds the questionnaire on the way into the parser and, after a failure, the error text on the
  // way out.
  std::string report;
  const TeField& at(std::size_t i) const { return *df->FieldList.at(i); }
  std::size_t size() const { return df->FieldList.size(); }
};

// The naming options live on the info rather than in the settings, so they must be set before
// parsing. Called with a text alone, it uses automatic names and characters of 8 by 16 pixels.
Parsed Parse(const std::string& text, QesSettings s = {}, bool autoNames = true,
             bool updName = true, const TextMeasure& m = FixedPitchMeasure(8, 16)) {
  Parsed p;
  p.df->AutoFieldNames = autoNames;
  p.df->UpdFieldNameInQuest = updName;
  p.report = text;
  p.ok = ParseQuestionnaire(*p.df, p.report, s, m);
  return p;
}

TEST(QesParser, WorkedExampleGivesTheDocumentedFields) {
  Parsed p = Parse("Name ______\r\nAge ##  Weight ###.#\r\n{Sex} <Y>\r\n");
  ASSERT_TRUE(p.ok) << p.report;
  ASSERT_EQ(p.size(), 4u);
  struct Row {
    const char* name;
    int qx, qy, fx, fy, type, length, decimals;
    const char* question;
  } rows[] = {
      {"NAME", 1, 1, 6, 1, ftText, 6, 0, "Name "},
      {"AGE", 1, 2, 5, 2, ftInteger, 2, 0, "Age "},
      {"WEIGHT", 7, 2, 16, 2, ftFloat, 5, 1, "  Weight "},
      {"SEX", 1, 3, 5, 3, ftBoolean, 1, 0, "Sex "},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const Row& r = rows[i];
    const TeField& f = p.at(i);
    SCOPED_TRACE(r.name);
    EXPECT_EQ(f.FName, r.name);
    EXPECT_EQ(f.FQuestX, r.qx);
    EXPECT_EQ(f.FQuestY, r.qy);
    EXPECT_EQ(f.FFieldX, r.fx);
    EXPECT_EQ(f.FFieldY, r.fy);
    EXPECT_EQ(f.Felttype, r.type);
    EXPECT_EQ(f.FLength, r.length);
    EXPECT_EQ(f.FNumDecimals, r.decimals);
    EXPECT_EQ(f.FQuestion, r.question);
    EXPECT_EQ(f.FOriginalQuest, r.question);
  }
  EXPECT_EQ(p.df->NumFields, 4);
  // The variable label is the question without its outer blanks.
  EXPECT_EQ(p.at(2).FVariableLabel, "Weight");
}

// Up to four # make an integer; a fifth, or a point or comma, makes a float. The width of <A   >
// counts the letter and its blanks, 4 here. Encrypted fields have two lengths, the characters
// typed and the characters stored, with 4 stored for each 3 begun: <E12345> takes 6 and stores 8,
// <E> takes 1 and stores 4. An unknown ending after TODAY falls back to a full day-month-year
// date. With datesTo10 the short dates become 10 wide as well.
TEST(QesParser, CodesGiveTypesAndWidths) {
  struct Case {
    const char* code;
    bool datesTo10;
    int type, length, decimals, cryptEntry;
  } cases[] = {
      {"####", false, ftInteger, 4, 0, 0},
      {"#", false, ftInteger, 1, 0, 0},
      {"#####", false, ftFloat, 5, 0, 0},
      {"##.##", false, ftFloat, 5, 2, 0},
      {"###,#", false, ftFloat, 5, 1, 0},
      {"#.#", false, ftFloat, 3, 1, 0},
      {"##################", false, ftFloat, 18, 0, 0},
      {"___", false, ftText, 3, 0, 0},
      {"<Y>", false, ftBoolean, 1, 0, 0},
      {"<y>", false, ftBoolean, 1, 0, 0},
      {"<A   >", false, ftUpperText, 4, 0, 0},
      {"<idnum>", false, ftIdNum, 5, 0, 0},
      {"<IDNUM   >", false, ftIdNum, 8, 0, 0},
      {"<mm/dd>", false, ftDateMDY, 5, 0, 0},
      {"<mm/dd/yy>", false, ftDateMDY, 8, 0, 0},
      {"<mm/dd/yyyy>", false, ftDateMDY, 10, 0, 0},
      {"<dd/mm>", false, ftDateDMY, 5, 0, 0},
      {"<dd/mm/yyyy>", false, ftDateDMY, 10, 0, 0},
      {"<dd/mm/yyyyyy>", false, ftDateDMY, 10, 0, 0},
      {"<yyyy/mm/dd>", false, ftDateYMD, 10, 0, 0},
      {"<TODAY-DMY>", false, ftTodayDMY, 10, 0, 0},
      {"<today-dmy>", false, ftTodayDMY, 10, 0, 0},
      {"<TODAY-MDY>", false, ftTodayMDY, 10, 0, 0},
      {"<TODAY-YMD>", false, ftTodayYMD, 10, 0, 0},
      {"<TODAY>", false, ftTodayMDY, 5, 0, 0},
      {"<TODAY/YY>", false, ftTodayMDY, 8, 0, 0},
      {"<TODAY/YYYY>", false, ftTodayMDY, 10, 0, 0},
      {"<TODAYX>", false, ftTodayDMY, 10, 0, 0},
      {"<S    >", false, ftSoundex, 5, 0, 0},
      {"<E12345>", false, ftCrypt, 8, 0, 6},
      {"<E>", false, ftCrypt, 4, 0, 1},
      {"<mm/dd>", true, ftDateMDY, 10, 0, 0},
      {"<dd/mm/yy>", true, ftDateDMY, 10, 0, 0},
      {"<TODAY>", true, ftTodayMDY, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    QesSettings s;
    s.datesTo10 = c.datesTo10;
    Parsed p = Parse(std::string("Q ") + c.code, s);
    ASSERT_TRUE(p.ok) << p.report;
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p.at(0).Felttype, c.type);
    EXPECT_EQ(p.at(0).FLength, c.length);
    EXPECT_EQ(p.at(0).FNumDecimals, c.decimals);
    EXPECT_EQ(p.at(0).FCryptEntryLength, c.cryptEntry);
  }
}

// Each length case is one past its limit: 19 # against 18, 81 underscores against 80, A with 80
// blanks is 81, IDNUM with 14 blanks is 19 against 18, and E with 60 characters is 61 against 60.
// For A, IDNUM and E the one field left is the cut field itself; the lines with two codes keep one
// of them. A bracket without its partner costs the whole line.
TEST(QesParser, BadCodesAreReportedWithLineAndSkipped) {
  struct Case {
    std::string line;
    int text;
    std::size_t fieldsLeft;  // fields still made from the line
  } cases[] = {
      {"Amount ##. Age ##", 20422, 1},
      {"X #.#.# Y ##", 20422, 1},
      {"Big " + std::string(19, '#') + " ok ##", 20420, 1},
      {"Long " + std::string(81, '_') + " ok ##", 20424, 1},
      {"Up <A" + std::string(80, ' ') + ">", 20428, 1},
      {"Id <IDNUM" + std::string(14, ' ') + ">", 20430, 1},
      {"Secret <E" + std::string(60, 'x') + ">", 20429, 1},
      {"What <Q> Age ##", 20434, 1},
      {"Open <Y Age ##", 20432, 0},
      {"a > b <Y>", 20432, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Parsed p = Parse("First ##\r\n" + c.line + "\r\n");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.size(), 1 + c.fieldsLeft);
    // An entry is the message with its line number, the line as written, and an empty line.
    std::string expected = Format(GetText(c.text), {"2"}) + "\r\n" + c.line + "\r\n\r\n";
    EXPECT_NE(p.report.find(expected), std::string::npos) << p.report;
    // rfind with position 0 tests only the start of the report, which must open with the two
    // heading texts between empty lines.
    EXPECT_EQ(p.report.rfind("\r\n" + GetText(20436) + "\r\n" + GetText(20438) + "\r\n\r\n", 0), 0u);
  }
}

// Codes that are too long are cut rather than dropped. For E the cut applies to the typed length,
// 71 down to 60, and 60 typed characters store as 80.
TEST(QesParser, CutCodesKeepTheirLimits) {
  Parsed p = Parse("U <A" + std::string(90, ' ') + "> I <IDNUM" + std::string(20, ' ') +
                   "> E <E" + std::string(70, ' ') + ">");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p.at(0).FLength, 80);
  EXPECT_EQ(p.at(1).FLength, 18);
  EXPECT_EQ(p.at(2).FLength, 80);
  EXPECT_EQ(p.at(2).FCryptEntryLength, 60);
  Parsed s = Parse("S <S" + std::string(90, ' ') + ">");
  // Unlike the other three, a SOUNDEX code that is too long is cut without an error.
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.at(0).FLength, 80);
}

// Blank lines do not even make labels, so a text of nothing else fails with the message for no
// fields.
TEST(QesParser, NoFieldsFails) {
  for (const char* text : {"", "   \r\n\r\n  \r\n", "\r\n"}) {
    Parsed p = Parse(text);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.size(), 0u);
    EXPECT_NE(p.report.find(GetText(20442)), std::string::npos);
  }
}

// Text that no code follows becomes a label field with a name of its own. " kg" starts at column
// 10, after 7 characters of question and a box of 2. The line of 90 is split at 80, so its second
// part starts at column 81.
TEST(QesParser, LabelsFromTextWithoutCodes) {
  Parsed p = Parse("Weight ## kg\r\n" + std::string(90, 'x') + "\r\nName ___ Age ##");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p.at(1).Felttype, ftQuestion);
  EXPECT_EQ(p.at(1).FQuestion, " kg");
  EXPECT_EQ(p.at(1).FName, "LABEL1");
  EXPECT_EQ(p.at(1).FQuestX, 10);
  EXPECT_EQ(p.at(2).FQuestion, std::string(80, 'x'));
  EXPECT_EQ(p.at(3).FQuestion, std::string(10, 'x'));
  EXPECT_EQ(p.at(3).FQuestX, 81);
  EXPECT_EQ(p.at(3).FName, "LABEL3");
  EXPECT_EQ(p.at(4).FName, "NAME");
  EXPECT_EQ(p.at(5).FName, "AGE");
  EXPECT_EQ(p.at(5).FQuestion, " Age ");
  // NumFields leaves labels out: 3 of the 6 entries take data.
  EXPECT_EQ(p.df->NumFields, 3);
}

// The question has 50 + 1 + 49 + 1 = 101 characters. The last 80 stay with the field and the first
// 21 go into a label before it, so no text is lost and the box still lands in column 102.
TEST(QesParser, OverlongQuestionBeforeCodeKeepsAllText) {
  std::string q = std::string(50, 'a') + " " + std::string(49, 'b') + " ";
  Parsed p = Parse(q + "##");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p.at(0).Felttype, ftQuestion);
  EXPECT_EQ(p.at(0).FQuestion + p.at(1).FQuestion, q);
  EXPECT_EQ(p.at(1).FQuestion.size(), 80u);
  EXPECT_EQ(p.at(1).FFieldX, 102);
}

// Text in braces wins and several braces are joined; otherwise small words such as "the" go,
// unless nothing else is left. In "Date of birth of mother" the first "of" goes, the second stays,
// and the cut at ten characters gives DATEBIRTHO. A leading digit gets an N in front, and a field
// without text takes the previous name with a number, or FIELD1 when there is none. nameCase 0
// gives capitals, 1 small letters, 2 the case as typed. Without automatic names only the first
// word counts.
TEST(QesParser, FieldNames) {
  struct Case {
    std::string text;
    bool autoNames;
    int nameCase;
    std::vector<std::string> names;
  } cases[] = {
      {"{Sex} of the patient ___", true, 0, {"SEX"}},
      {"What is the age ##", true, 0, {"ISAGE"}},
      {"Age ## ##", true, 0, {"AGE", "AGE1"}},
      {"Name ___\r\nName ___\r\nName ___", true, 0, {"NAME", "NAME1", "NAME2"}},
      {"{Wt} in {kg1} ###", true, 0, {"WTKG1"}},
      {"The ##", true, 0, {"THE"}},
      {"1st visit ##", true, 0, {"N1STVISIT"}},
      {"## ##", true, 0, {"FIELD1", "FIELD2"}},
      {"Date of birth of mother <dd/mm/yyyy>", true, 0, {"DATEBIRTHO"}},
      {"Weight in kg ###", true, 1, {"weightinkg"}},
      {"{BMI} ###", true, 2, {"BMI"}},
      {"Bmi ## ##", true, 2, {"Bmi", "Bmi1"}},
      {"H\xF8jde ###", true, 0, {"HOEJDE"}},
      {"Age of patient ##\r\nAge again ##", false, 0, {"AGE", "AGE1"}},
      {"3rd ##", false, 0, {"N3RD"}},
      {"### ##", false, 0, {"FIELD1", "FIELD2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QesSettings s;
    s.nameCase = c.nameCase;
    Parsed p = Parse(c.text, s, c.autoNames);
    ASSERT_TRUE(p.ok) << p.report;
    ASSERT_EQ(p.size(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(p.at(i).FName, c.names[i]);
  }
}

// The second "Age" has to become AGE1, and that name replaces the first word of its question. The
// question grows from 10 to 11 characters, so the box moves from column 11 to 12. The label is
// what follows the name.
TEST(QesParser, FirstWordNamingUpdatesTheQuestion) {
  Parsed p = Parse("Age of patient ##\r\nAge again ##", {}, false, true);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.at(1).FQuestion, "AGE1 again ");
  EXPECT_EQ(p.at(1).FOriginalQuest, "AGE1 again ");
  EXPECT_EQ(p.at(1).FVariableLabel, "again");
  EXPECT_EQ(p.at(1).FFieldX, 12);
  EXPECT_EQ(p.at(0).FVariableLabel, "of patient");

  // With updating switched off the question stays as typed, braces included.
  Parsed kept = Parse("{Age} again ##", {}, false, false);
  EXPECT_EQ(kept.at(0).FName, "AGE");
  EXPECT_EQ(kept.at(0).FQuestion, "{Age} again ");
}

// The box column is counted after the braces are gone: "Patient sex " has 12 characters, so the
// box is at 13, not 15.
TEST(QesParser, BracesAreRemovedWithAutomaticNames) {
  Parsed p = Parse("Patient {sex} ___");
  EXPECT_EQ(p.at(0).FName, "SEX");
  EXPECT_EQ(p.at(0).FQuestion, "Patient sex ");
  EXPECT_EQ(p.at(0).FFieldX, 13);
}

TEST(QesParser, TabMarksMoveTheBoxToTabStops) {
  // Question of 15 characters at 5 pixels: X = 20 + 75 = 95 before the box.
  FixedPitchMeasure m(5, 10);
  struct Case {
    const char* marks;
    int left;
  } cases[] = {{"", 95}, {"@", 120}, {"@@", 160}};
  // The first mark moves the box from 95 to the next stop at 120, the second 40 pixels further to
  // 160. The marks disappear from the question shown but stay in FOriginalQuest.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marks);
    Parsed p = Parse(std::string("abcdefghijklmno") + c.marks + "##", {}, true, true, m);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.at(0).FFieldLeft, c.left);
    EXPECT_EQ(p.at(0).FQuestion, "abcdefghijklmno");
    EXPECT_EQ(p.at(0).FOriginalQuest, std::string("abcdefghijklmno") + c.marks);
  }
}

// Most boxes are two characters wider than their field, plus a few pixels that depend on the type:
// ### gives 5 * 10 + 6 = 56. Sixty underscores would need 626 and are held at 450. An encrypted
// box follows the typed length, so <E12> counts 3 and not the 4 stored. <Y> has a width of its
// own.
TEST(QesParser, FormGeometry) {
  FixedPitchMeasure m(10, 20);
  struct Case {
    std::string code;
    int width;
  } widths[] = {
      {"###", 10 * 5 + 6},      {"##.##", 10 * 7 + 6},  {"<IDNUM>", 10 * 7 + 6},
      {"____", 10 * 6 + 6},     {"<A  >", 10 * 5 + 6},  {std::string(60, '_'), 450},
      {"<E12>", 10 * 5 + 6},    {"<Y>", 20 + 6},        {"<dd/mm/yyyy>", 10 * 12 + 10},
      {"<S   >", 10 * 6 + 4},
  };
  for (const Case& c : widths) {
    SCOPED_TRACE(c.code);
    Parsed p = Parse("Q " + c.code, {}, true, true, m);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.at(0).FFieldWidth, c.width);
    EXPECT_EQ(p.at(0).FQuestLeft, 20);
    // The left margin of 20 plus the two characters of "Q " at 10 pixels.
    EXPECT_EQ(p.at(0).FFieldLeft, 40);
  }
  // Line spacing: h/2 plus h, 3h/2 or 2h.
  for (int lh : {0, 1, 2}) {
    QesSettings s;
    s.lineHeight = lh;
    Parsed p = Parse("A ##\r\n\r\nB ## C ##", s, true, true, m);
    ASSERT_TRUE(p.ok);
    // Half a character height plus the line itself, so 30, 40 or 50 pixels. The empty line takes a
    // full step, which puts B two steps below A.
    int step = 10 + (lh == 0 ? 20 : lh == 1 ? 30 : 40);
    EXPECT_EQ(p.at(0).FFieldTop, 30);
    EXPECT_EQ(p.at(0).FQuestTop, 32);
    EXPECT_EQ(p.at(1).FFieldTop, 30 + 2 * step);
    // The second question on a line starts where the box before it ends: margin 20, "B " 20 and a
    // box of 4 * 10 + 6 = 46 make 86. " C " adds 30 before its own box.
    EXPECT_EQ(p.at(2).FQuestLeft, 20 + 20 + 46);
    EXPECT_EQ(p.at(2).FFieldLeft, 20 + 20 + 46 + 30);
  }
}

TEST(QesParser, InitialValues) {
  // Starting values are filled in while parsing, so the clock has to be pinned before. Day 5 and
  // month 4 differ, so swapped day and month would show.
  ScopedClock clock(DateTime{2003, 4, 5, 10, 0, 0});
  QesSettings s;
  s.firstId = 100;
  // With widening on, <TODAY> would be 10 wide and could not give "04/05".
  s.datesTo10 = false;
  Parsed p = Parse("<IDNUM> <TODAY-DMY> <TODAY-YMD> <TODAY> <TODAY/YY> <TODAY-MDY> ##", s);
  ASSERT_TRUE(p.ok);
  const char* expected[] = {"100", "05/04/2003", "2003/04/05", "04/05", "04/05/03", "04/05/2003", ""};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(p.at(i).FFieldText, expected[i]) << i;
}

// The plain name and the numbers 1 to 999 serve the first 1000 fields, at positions 0 to 999.
// Position 1000 is the first to need a dummy name.
TEST(QesParser, ManyEqualNamesRunIntoDummyNames) {
  std::string text;
  for (int i = 0; i < 1002; ++i) text += "Age ##\r\n";
  Parsed p = Parse(text);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.at(999).FName, "AGE999");
  EXPECT_EQ(p.at(1000).FName, "DUMMY1");
  EXPECT_EQ(p.at(1001).FName, "DUMMY2");
}

// Once DUMMY1..DUMMY999 are taken the numbered names come round again;
// parsing must still end, with unique names.
TEST(QesParser, ExhaustedNumberedNamesStillEnd) {
  std::string text;
  for (int i = 1; i <= 999; ++i) text += "{DUMMY" + std::to_string(i) + "} ##\r\n";
  // All 999 dummy names are taken at positions 0 to 998, DUMMY5 among them, so these two fields
  // have to be given numbers beyond 999.
  text += "{Dummy5} ##\r\n{Dummy5} ##\r\n";
  Parsed p = Parse(text);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.at(999).FName, "DUMMY1000");
  EXPECT_EQ(p.at(1000).FName, "DUMMY1001");
  // MakeFieldName also works on an info the parser never saw: the taken names come from its field
  // list, here just X.
  auto df = NewDataFileInfo();
  df->FieldList.push_back(std::make_unique<TeField>());
  df->FieldList[0]->FName = "X";
  EXPECT_EQ(MakeFieldName("x ##", *df), "X1");
}

// Questions of the same name go on from where the last one of that name
// ended, yet a number a later question took in between is still passed over.
TEST(QesParser, RepeatedNamesSkipNumbersTakenInBetween) {
  // With the case kept as typed, "AGE" still clashes with "Age" and shares its numbers, which
  // gives AGE2. The next question finds 3 taken by {Age3} and gets Age4. {Age5} comes too late for
  // its own name and moves on to Age6.
  QesSettings asTyped;
  asTyped.nameCase = 2;
  Parsed p = Parse("Age ##\r\nAge ##\r\n{Age3} ##\r\nAGE ##\r\nAge ##\r\nAge ##\r\n{Age5} ##\r\n", asTyped);
  ASSERT_TRUE(p.ok) << p.report;
  const char* expected[] = {"Age", "Age1", "Age3", "AGE2", "Age4", "Age5", "Age6"};
  ASSERT_EQ(p.size(), std::size(expected));
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p.at(i).FName, expected[i]) << i;
}

// Lines count from 1, so the result 0 is free to mean that nothing but blanks follows. Line number
// last itself is not looked at.
TEST(QesParser, FirstNonBlankLineAfterALimit) {
  const struct {
    std::string text;
    int last;
    int expected;
  } cases[] = {
      {"a\r\nb\r\nc\r\n", 2, 3},
      {"a\r\nb\r\n \t\r\n\r\n", 2, 0},    // blank lines beyond the limit make nothing
      {"a\nb\rc\r\n\r\n  d", 3, 5},          // every kind of line end counts one line
      {"a\r\n\r\nb", 1, 3},                  // the last line without a line end
      {"", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstNonBlankLineAfter(c.text, c.last), c.expected) << c.text;
}

// Another developer's check file relies on these names and types.
TEST(QesParser, ExampleClinicQuestionnaire) {
  // Binary mode keeps the line ends as they are in the file.
  std::ifstream in(std::string(QUENDRA_SOURCE_DIR) + "/examples/clinic.qes", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // Fails when the file could not be read, and also when its line ends were changed on the way
  // into the source tree.
  ASSERT_NE(text.find("\r\n"), std::string::npos);
  Parsed p = Parse(text);
  ASSERT_TRUE(p.ok) << p.report;
  struct Want {
    const char* name;
    int type, length, decimals;
  } want[] = {
      {"ID", ftIdNum, 5, 0},       {"VISITDATE", ftDateDMY, 10, 0}, {"NAME", ftText, 30, 0},
      {"SEX", ftUpperText, 1, 0},  {"AGE", ftInteger, 3, 0},        {"WEIGHT", ftFloat, 5, 1},
      {"SMOKER", ftBoolean, 1, 0}, {"CIGS", ftInteger, 2, 0},       {"DIAGNOSIS", ftInteger, 2, 0},
      {"ENTERED", ftTodayDMY, 10, 0},
  };
  // The labels stand in the same list as the data fields and would shift the positions compared
  // with want.
  std::vector<const TeField*> data;
  for (const auto& f : p.df->FieldList)
    if (f->Felttype != ftQuestion) data.push_back(f.get());
  // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(data.size(), std::size(want));
  for (std::size_t i = 0; i < data.size(); ++i) {
    EXPECT_EQ(data[i]->FName, want[i].name);
    EXPECT_EQ(data[i]->Felttype, want[i].type) << want[i].name;
    EXPECT_EQ(data[i]->FLength, want[i].length) << want[i].name;
    EXPECT_EQ(data[i]->FNumDecimals, want[i].decimals) << want[i].name;
  }
  EXPECT_LT(p.df->NumFields, static_cast<int>(p.size()));  // with heading labels
}

TEST(QesParser, LineEndsOfAnyKind) {
  for (const char* text : {"A ##\nB ##\n", "A ##\rB ##", "A ##\r\nB ##"}) {
    Parsed p = Parse(text);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.at(1).FFieldY, 2);
  }
}

// Questionnaires written on Linux are UTF-8: read as such and held as
// Windows-1252, so "å" stays one letter of the question and makes "aa" in a
// name; a character Windows-1252 lacks is an error of its line.
TEST(QesParser, Utf8FilesAreConvertedAndUnstorableCharactersReported) {
  Parsed p = Parse("Hvorn\xC3\xA5r {Dato} <dd/mm/yyyy>\r\nP\xC3\xA5 ##\r\n");
  ASSERT_TRUE(p.ok) << p.report;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p.at(0).FName, "DATO");
  EXPECT_EQ(p.at(0).FQuestion, "Hvorn\xE5r Dato ");
  EXPECT_EQ(p.at(0).FFieldX, 14) << "columns count characters, not UTF-8 bytes";
  // The converted letter is a single character in the question, yet two letters in the name.
  EXPECT_EQ(p.at(1).FName, "PAA");

  // The literal is split because the A of "Age" would otherwise be read as a further hex digit of
  // \xBF. The byte order mark must not end up in the question.
  Parsed bom = Parse("\xEF\xBB\xBF" "Age ##\r\n");
  ASSERT_TRUE(bom.ok) << bom.report;
  EXPECT_EQ(bom.at(0).FQuestion, "Age ");

  Parsed bad = Parse("Age ##\r\nWeight \xE2\x9C\x93 ##\r\n");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.report.find("Line 2 holds a character that cannot be stored"), std::string::npos) << bad.report;
  // The report quotes the line with a question mark in place of the character that has no
  // Windows-1252 code.
  EXPECT_NE(bad.report.find("Weight ? ##"), std::string::npos) << bad.report;

  // Not valid UTF-8: Windows-1252 as it stands; and text that is already
  // Windows-1252 (a form rebuilt from a data file) is never converted.
  Parsed old = Parse("Hvorn\xE5r ##\r\n");
  ASSERT_TRUE(old.ok);
  EXPECT_EQ(old.at(0).FQuestion, "Hvorn\xE5r ");
  QesSettings rebuilt;
  // Even bytes that are valid UTF-8 then remain two separate characters.
  rebuilt.fileBytes = false;
  Parsed kept = Parse("\xC3\xA5 ##\r\n", rebuilt);
  ASSERT_TRUE(kept.ok);
  EXPECT_EQ(kept.at(0).FQuestion, "\xC3\xA5 ");
}

}  // namespace
}  // namespace quendra::core
