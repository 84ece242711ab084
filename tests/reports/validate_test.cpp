// Double-entry validation: every planted difference is found and nothing else.

#include "reports/validate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/clock.h"
#include "core/text/texts.h"
#include "report_rec_builder.h"

namespace quendra::reports {
namespace {

using testing::FieldDef;
using testing::Row;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteDataFile;

// Writes pairs of small data files that differ in known places, validates one against the other,
// and checks the counters and the report lines. kFields and kFirst are the base data; a test
// copies kFirst, changes the copy and writes both files to the paths of a Pair before it calls
// run. Differences reduces the report to its lines of unequal values, so that comparing the full
// list also catches a difference nobody planted. The messages of a Pair pile up over its runs, so
// a test with several runs clears them or looks at the last one.
const std::vector<FieldDef> kFields = {
    {"ID", core::ftInteger, 4}, {"NAME", core::ftText, 12}, {"AGE", core::ftInteger, 3},
    {"WEIGHT", core::ftFloat, 5, 1}};

// The left half starts after one blank and is filled to 37 characters, so the bar stands at index
// 39 and the right half starts at 41. A longer left text is not cut and would move the bar.
std::string Col(const std::string& left, const std::string& right) {
  char buf[256];
  std::snprintf(buf, sizeof buf, " %-37s | %-37s", left.c_str(), right.c_str());
  return buf;
}

// The two-column part of the report, from the line after its heading.
std::vector<std::string> Results(const ValidateResult& r) {
  auto it = std::find(r.lines.begin(), r.lines.end(), Col("DATA FILE 1", "DATA FILE 2"));
  // A run that failed or was cancelled has no heading, and gives an empty list here.
  if (it == r.lines.end()) return {};
  // Two lines are passed over, the heading and the one under it, so a report with the heading must
  // have at least one more line.
  return {it + 2, r.lines.end()};
}

// The lines of the form "  FIELD = value | FIELD = value": the differences found.
std::vector<std::string> Differences(const ValidateResult& r) {
  std::vector<std::string> out;
  // Three leading blanks are the one from Col and the two that indent a value; key lines such as
  // "ID         = 2" have just the first and drop out. The " = " in the left half drops "Record
  // not found". The size test comes first because compare throws when its start lies beyond the
  // end of the string.
  for (const auto& l : Results(r))
    if (l.size() > 43 && l.rfind("   ", 0) == 0 && l.compare(38, 5, " |   ") == 0 &&
        l.find(" = ") < 38)
      out.push_back(l);
  return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// dir must stay above a and b: members are initialised in the order of declaration, and both paths
// are made from it. Each run opens a new session on the files as they are then, so a test may
// change options between runs; ui is what carries over. If the session cannot be opened, run
// returns a default result, and the reason has to be looked up in ui.
struct Pair {
  ScratchDir dir;
  std::string a = dir.file("first.rec"), b = dir.file("second.rec");
  ScriptedInteraction ui;
  ValidateResult run(const ValidateOptions& o) {
    auto s = ValidateSession::Open(ui, a, b);
    if (!s) return {};
    return ValidateDuplicateFiles(ui, *s, o);
  }
};

// ID has no repeats, so the same rows can be paired by order and by key.
const std::vector<Row> kFirst = {
    {{"1", "Anna", "34", "61.5"}},
    {{"2", "Bo", "41", "80.0"}},
    {{"3", "Carl", "29", "75.2"}},
    {{"4", "Dora", "56", "66.1"}},
};

TEST(Validate, IdenticalFilesAreTheSame) {
  Pair p;
  core::ScopedClock clock(core::DateTime{2024, 3, 5, 14, 7, 0});
  WriteDataFile(p.a, kFields, kFirst, "Visits");
  WriteDataFile(p.b, kFields, kFirst);
  for (bool byKey : {false, true}) {
    ValidateOptions o;
    // The key is given in small letters and the report prints "ID": names are matched without
    // regard to case and shown as the file has them.
    if (byKey) o.keyFields = {"id"};
    ValidateResult r = p.run(o);
    ASSERT_EQ(r.status, ValidateResult::Status::Done);
    EXPECT_FALSE(r.differ());
    EXPECT_EQ(r.commonRecords, 4);
    EXPECT_TRUE(Has(r.lines, "The data in the two data files are the same, given the selected options"));
    EXPECT_TRUE(Has(r.lines, "Records missing in data file 1:           0"));
    EXPECT_TRUE(Has(r.lines, "Number of fields checked per record:      4"));
    // 4 records of 4 fields make 16. The key field is counted too, so the numbers are the same by
    // key and by order.
    EXPECT_TRUE(Has(r.lines, "Total number of fields checked:          16"));
    EXPECT_TRUE(Has(r.lines, "0 out of 4 records had errors ( 0.00 pct.)"));
    EXPECT_TRUE(Has(r.lines, "Report generated 5. Mar 2024 14:07"));
    EXPECT_TRUE(Has(r.lines, "File label:   Visits"));
    EXPECT_TRUE(Has(r.lines, "File label:   [none]"));
    EXPECT_TRUE(Has(r.lines, byKey ? "  ID" : "  None"));
    EXPECT_TRUE(Differences(r).empty());
  }
}

TEST(Validate, ByOrderFindsChangedValuesAndExtraRecords) {
  Pair p;
  WriteDataFile(p.a, kFields, kFirst);
  std::vector<Row> second = kFirst;
  second[1].values[2] = "14";     // AGE keyed wrongly
  second[3].values[1] = "dora";   // letter case only
  second[3].values[3] = "61.1";
  // Without key fields, records are paired by position, so a fifth row in file 2 has no partner
  // and counts as missing in file 1.
  second.push_back({{"5", "Eli", "22", "55.0"}});  // one record more
  WriteDataFile(p.b, kFields, second);
  ValidateResult r = p.run({});
  ASSERT_EQ(r.status, ValidateResult::Status::Done);
  EXPECT_EQ(Differences(r), (std::vector<std::string>{Col("  AGE = 41", "  AGE = 14"),
                                                      Col("  NAME = Dora", "  NAME = dora"),
                                                      Col("  WEIGHT = 66.1", "  WEIGHT = 61.1")}));
  std::vector<std::string> res = Results(r);
  EXPECT_TRUE(Has(res, Col("Record # 2", "Record # 2")));
  EXPECT_TRUE(Has(res, Col("", "Record #5")));
  EXPECT_TRUE(Has(res, Col("  Record not found", "  Record not found in data file 1")));
  EXPECT_EQ(r.missingIn1, 1);
  EXPECT_EQ(r.missingIn2, 0);
  EXPECT_EQ(r.recordsWithDifferences, 2);
  EXPECT_EQ(r.fieldDifferences, 3);
  // The extra record is outside both percentages: 2 of the 4 paired records are 50 pct., and 3 of
  // their 4 x 4 = 16 fields are 18.75 pct.
  EXPECT_TRUE(Has(r.lines, "2 out of 4 records had errors (50.00 pct.)"));
  EXPECT_TRUE(Has(r.lines, "3 out of 16 fields had errors (18.75 pct.)"));

  ValidateOptions caseless;
  caseless.ignoreCase = true;
  r = p.run(caseless);
  EXPECT_EQ(r.fieldDifferences, 2);
  // When case is ignored, values are shown in capitals, so a NAME wrongly reported would read DORA
  // on both sides. AGE and WEIGHT are the two differences left.
  EXPECT_FALSE(Has(Differences(r), Col("  NAME = DORA", "  NAME = DORA")));
}

TEST(Validate, ByKeyPairsRecordsWhereverTheyStand) {
  Pair p;
  std::vector<Row> first = kFirst;
  first.push_back({{"7", "Gus", "70", "90.0"}});  // not keyed in file 2
  first.push_back({{"", "", "", ""}, true});     // deleted, no key
  first.push_back({{"", "", "", ""}, true});     // a second one: not a duplicate key
  WriteDataFile(p.a, kFields, first);
  // ID 3 stands here twice, as record 4, deleted, and as record 6. While deleted records are
  // ignored, record 6 is the partner, and the ID is neither missing nor a duplicate.
  std::vector<Row> second = {
      {{"4", "Dora", "56", "66.1"}},
      {{"9", "Ivy", "18", "50.0"}},  // not keyed in file 1
      {{"2", "Bo", "41", "8.0"}},
      {{"3", "Carl", "29", "75.2"}, true},  // deleted in file 2: missing there
      {{"1", "Anna", "34", "61.5"}},
      {{"3", "Carl", "29", "75.2"}},
  };
  WriteDataFile(p.b, kFields, second);
  ValidateOptions o;
  o.keyFields = {"ID"};
  ValidateResult r = p.run(o);
  ASSERT_EQ(r.status, ValidateResult::Status::Done) << (p.ui.messages.empty() ? "" : p.ui.messages[0].text);
  EXPECT_EQ(Differences(r), std::vector<std::string>{Col("  WEIGHT = 80.0", "  WEIGHT = 8.0")});
  std::vector<std::string> res = Results(r);
  EXPECT_TRUE(Has(res, Col("Record key field(s): (Rec. # 2)", "Record key field(s): (Rec. # 3)")));
  // For a paired record the key is printed in the left half alone; the record numbers above it
  // differ because the partners stand at different places.
  EXPECT_TRUE(Has(res, Col("ID         = 2", "")));
  EXPECT_TRUE(Has(res, Col("Record key field(s): (Rec. # 5)", "")));
  EXPECT_TRUE(Has(res, Col("ID         = 7", "")));
  EXPECT_TRUE(Has(res, Col("Record not found in data file 2", "Record not found")));
  EXPECT_TRUE(Has(res, Col("", "Record key field(s): (Rec. # 2)")));
  EXPECT_TRUE(Has(res, Col("", "ID         = 9")));
  EXPECT_TRUE(Has(res, Col("Record not found", "Record not found in data file 1")));
  EXPECT_EQ(r.missingIn1, 1);
  EXPECT_EQ(r.missingIn2, 1);
  // IDs 1 to 4 are paired. ID 7 is what file 2 lacks and ID 9 what file 1 lacks.
  EXPECT_EQ(r.commonRecords, 4);

  // With deleted records taking part, the two deleted records of file 1 share
  // a key: the run stops with the duplicate-key message.
  o.ignoreDeleted = false;
  // The first run's messages must go, or the count of one below would not speak for this run
  // alone.
  p.ui.messages.clear();
  r = p.run(o);
  EXPECT_EQ(r.status, ValidateResult::Status::Failed);
  ASSERT_EQ(p.ui.messages.size(), 1u);
  // The later record is named first. File 2 now repeats ID 3 as well, but a single message is
  // expected: the run ends with the duplicate in file 1.
  EXPECT_EQ(p.ui.messages[0].text, "Duplicate key(s) found in " + p.a +
                                       "\rKey(s) in record 7 are the same as record 6\r\r"
                                       "Validate duplicate data files terminates.");

  // Records missing in file 2 are not reported when the user says so.
  o.ignoreDeleted = true;
  // This switch silences one direction: ID 7 is no longer counted or printed as missing.
  o.ignoreMissingInFile2 = true;
  r = p.run(o);
  EXPECT_EQ(r.missingIn2, 0);
  EXPECT_FALSE(Has(Results(r), Col("Record not found in data file 2", "Record not found")));
}

TEST(Validate, DuplicateKeyInTheSecondFileStopsTheRun) {
  Pair p;
  WriteDataFile(p.a, kFields, kFirst);
  std::vector<Row> second = kFirst;
  // Record 4 now has the ID of record 2. File 1 is free of repeats, so the message has to name the
  // second path.
  second[3].values[0] = "2";
  WriteDataFile(p.b, kFields, second);
  ValidateOptions o;
  o.keyFields = {"ID"};
  ValidateResult r = p.run(o);
  EXPECT_EQ(r.status, ValidateResult::Status::Failed);
  ASSERT_EQ(p.ui.messages.size(), 1u);
  EXPECT_NE(p.ui.messages[0].text.find(p.b), std::string::npos);
  EXPECT_NE(p.ui.messages[0].text.find("record 4 are the same as record 2"), std::string::npos);
  EXPECT_TRUE(r.lines.empty());
}

TEST(Validate, TwoKeyFieldsAndFieldsInOneFileOnly) {
  Pair p;
  std::vector<FieldDef> f1 = {{"SITE", core::ftUpperText, 3}, {"ID", core::ftInteger, 4},
                              {"ONLY1", core::ftText, 5}, {"SCORE", core::ftInteger, 3}};
  // The shared fields stand in another order and partly in small letters, so they must be matched
  // by name, not by position. SCORE also has another type here, which is reported but does not
  // keep its values from being compared.
  std::vector<FieldDef> f2 = {{"id", core::ftInteger, 4}, {"SCORE", core::ftFloat, 5, 2},
                              {"site", core::ftUpperText, 3}, {"ONLY2", core::ftInteger, 2}};
  WriteDataFile(p.a, f1, {{{"AB", "1", "x", "10"}}, {{"CD", "1", "y", "12"}}, {{"AB", "2", "z", "13"}}});
  WriteDataFile(p.b, f2, {{{"1", "12", "CD", "5"}}, {{"1", "10", "AB", "6"}}, {{"2", "14", "AB", "7"}}});
  ValidateOptions o;
  // Neither field is enough alone: ID 1 occurs with both AB and CD. Together they pair record 1 of
  // file 1 with record 2 of file 2.
  o.keyFields = {"SITE", "ID"};
  o.reportTypeDifferences = true;
  ValidateResult r = p.run(o);
  ASSERT_EQ(r.status, ValidateResult::Status::Done);
  EXPECT_EQ(Differences(r), std::vector<std::string>{Col("  SCORE = 13", "  SCORE = 14")});
  EXPECT_EQ(r.commonRecords, 3);
  // SITE, ID and SCORE: key fields count, ONLY1 and ONLY2 do not.
  EXPECT_EQ(r.fieldsPerRecord, 3);
  // Gives the position of a heading; the names belonging to it stand on the next line, hence the +
  // 1 below.
  auto at = [&](const std::string& line) {
    return std::find(r.lines.begin(), r.lines.end(), line) - r.lines.begin();
  };
  EXPECT_EQ(r.lines[at("Fields in both data files that were used in the validation:") + 1], "  SITE,ID,SCORE");
  EXPECT_EQ(r.lines[at("Fields excluded from data file 1:") + 1], "  ONLY1");
  EXPECT_EQ(r.lines[at("Fields excluded from data file 2:") + 1], "  ONLY2");
  EXPECT_TRUE(Has(r.lines, Col("  SCORE is " + core::FieldTypeName(core::ftInteger) + " field",
                               "  SCORE is " + core::FieldTypeName(core::ftFloat) + " field")));
  EXPECT_TRUE(Has(r.lines, Col("SITE       = AB", "")));

  // Text fields left out: SITE (upper-case text in both) is no longer compared.
  o.ignoreText = true;
  o.keyFields = {"ID"};
  o.reportTypeDifferences = false;
  p.ui.messages.clear();
  r = p.run(o);
  EXPECT_EQ(r.status, ValidateResult::Status::Failed);  // ID alone repeats in both files
  o.keyFields.clear();
  r = p.run(o);
  ASSERT_EQ(r.status, ValidateResult::Status::Done);
  EXPECT_EQ(r.fieldsPerRecord, 2);
  // By order, the scores 10, 12, 13 meet 12, 10, 14 and all three differ. The IDs run 1, 1, 2 in
  // both files and add nothing.
  EXPECT_EQ(Differences(r), (std::vector<std::string>{Col("  SCORE = 10", "  SCORE = 12"),
                                                      Col("  SCORE = 12", "  SCORE = 10"),
                                                      Col("  SCORE = 13", "  SCORE = 14")}));
}

TEST(Validate, IntegerAgainstFloatWithoutDecimalsIsNoTypeDifference) {
  Pair p;
  WriteDataFile(p.a, {{"N", core::ftInteger, 3}}, {{{"1"}}});
  WriteDataFile(p.b, {{"N", core::ftFloat, 3, 0}}, {{{"1"}}});
  ValidateOptions o;
  o.reportTypeDifferences = true;
  ValidateResult r = p.run(o);
  ASSERT_EQ(r.status, ValidateResult::Status::Done);
  // SCORE in the test above was reported with two decimals on the float side; with none, integer
  // and float count as the same type.
  EXPECT_TRUE(Has(r.lines, Col("  None", "  None")));
}

TEST(Validate, LongFieldListsWrapAfterACommaAtSeventyCharacters) {
  Pair p;
  std::vector<FieldDef> fields;
  std::vector<std::string> values;
  for (int i = 0; i < 14; ++i) {
    // Counting from 100 keeps each name at 8 characters, 9 with its comma. Seven names take 63; an
    // eighth would make 72 and pass the limit of 70.
    fields.push_back({"FIELD" + std::to_string(100 + i), core::ftInteger, 1});
    values.push_back("1");
  }
  WriteDataFile(p.a, fields, {{values}});
  WriteDataFile(p.b, fields, {{values}});
  ValidateResult r = p.run({});
  auto it = std::find(r.lines.begin(), r.lines.end(), "Fields in both data files that were used in the validation:");
  ASSERT_NE(it, r.lines.end());
  // Nine names of 8 characters and their commas fill 9 x 9 = 81 > 70: seven go on the first line.
  EXPECT_EQ(it[1], "  FIELD100,FIELD101,FIELD102,FIELD103,FIELD104,FIELD105,FIELD106,");
  // The second line holds the other seven names and has no comma at its end.
  EXPECT_EQ(it[2], "  FIELD107,FIELD108,FIELD109,FIELD110,FIELD111,FIELD112,FIELD113");
}

TEST(Validate, BadInputGivesAClearMessage) {
  struct Case {
    const char* what;
    std::function<void(Pair&)> make;
    std::string expected;  // part of the one message shown
  };
  const std::vector<Case> cases = {
      {"empty file",
       [](Pair& p) {
         WriteDataFile(p.a, kFields, kFirst);
         // No rows: the file exists with its fields but holds no record.
         WriteDataFile(p.b, kFields, {});
       },
       "is empty.\r\rValidate duplicate data files terminates."},
      {"missing file", [](Pair& p) { WriteDataFile(p.a, kFields, kFirst); }, "does not exist."},
      {"encrypted without password",
       [](Pair& p) {
         WriteDataFile(p.a, kFields, kFirst);
         // No password is scripted in ui, so the request goes unanswered and the file cannot be
         // opened.
         WriteDataFile(p.b, {{"ID", core::ftInteger, 4}, {"SECRET", core::ftCrypt, 12}}, {{{"1", "abc"}}}, "",
                       "letmein");
       },
       ""},
      {"check file with errors",
       [](Pair& p) {
         WriteDataFile(p.a, kFields, kFirst);
         WriteDataFile(p.b, kFields, kFirst);
         // The stream is a temporary and closes at the end of this statement, so the check file is
         // complete on disk before the session is opened.
         std::ofstream(p.dir.file("second.chk")) << "AGE\n  RANGE 1\nEND\n";
       },
       "contains errors and cannot be applied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Pair for each case gives it an empty directory and no earlier messages.
    Pair p;
    c.make(p);
    EXPECT_EQ(ValidateSession::Open(p.ui, p.a, p.b), nullptr);
    if (!c.expected.empty()) {
      ASSERT_FALSE(p.ui.messages.empty());
      EXPECT_NE(p.ui.messages.back().text.find(c.expected), std::string::npos) << p.ui.messages.back().text;
    } else {
      // An empty expected text marks the password case: what counts there is that the user was
      // asked once, not what was shown.
      EXPECT_EQ(p.ui.passwordRequests.size(), 1u);
    }
  }
  // Key fields that the files do not share, and files without a common field.
  Pair p;
  WriteDataFile(p.a, kFields, kFirst);
  WriteDataFile(p.b, {{"OTHER", core::ftInteger, 2}}, {{{"1"}}});
  ValidateOptions o;
  o.keyFields = {"ID"};
  // Both runs below share one ui, so the last message is the one that belongs to the run just
  // made.
  EXPECT_EQ(p.run(o).status, ValidateResult::Status::Failed);
  EXPECT_NE(p.ui.messages.back().text.find("ID is not a field of both"), std::string::npos);
  EXPECT_EQ(p.run({}).status, ValidateResult::Status::Failed);
  EXPECT_NE(p.ui.messages.back().text.find("no fields in common"), std::string::npos);
}

TEST(Validate, EncryptedFieldsAreComparedAsTyped) {
  Pair p;
  std::vector<FieldDef> f = {{"ID", core::ftInteger, 2}, {"NAME", core::ftCrypt, 16}};
  WriteDataFile(p.a, f, {{{"1", "Anna"}}, {{"2", "Bo"}}}, "", "first-pw");
  WriteDataFile(p.b, f, {{{"1", "Anna"}}, {{"2", "Bob"}}}, "", "other-pw");
  // The answers are in the order of the files. Each file has its own password, so "Anna" can match
  // only if the values are decrypted before they are compared.
  p.ui.passwords = {std::string("first-pw"), std::string("other-pw")};
  ValidateResult r = p.run({});
  ASSERT_EQ(r.status, ValidateResult::Status::Done);
  EXPECT_EQ(Differences(r), std::vector<std::string>{Col("  NAME = Bo", "  NAME = Bob")});
}

TEST(Validate, CancelShowsNothing) {
  Pair p;
  std::vector<Row> many;
  for (int i = 1; i <= 200; ++i) many.push_back({{std::to_string(i), "x", "1", "1.0"}});
  WriteDataFile(p.a, kFields, many);
  WriteDataFile(p.b, kFields, many);
  // The cancel comes after two progress steps and is confirmed by the Yes below, so the files must
  // be long enough to get that far.
  p.ui.cancelAfterSteps = 2;
  p.ui.answers = {core::mbYes};
  ValidateResult r = p.run({});
  EXPECT_EQ(r.status, ValidateResult::Status::Cancelled);
  // As many progress displays are ended as were begun, even though the run breaks off halfway.
  EXPECT_EQ(p.ui.progressEnds, p.ui.progressBegins);
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace
}  // namespace quendra::reports
