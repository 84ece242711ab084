// Double-entry validation: values that run across a record line, keys found
// in any order, keys of different alignment, and a report that is streamed.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/clock.h"
#include "report_rec_builder.h"
#include "reports/validate.h"

namespace quendra::reports {
namespace {

using testing::FieldDef;
using testing::Row;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteDataFile;

std::string Col(const std::string& left, const std::string& right) {
  char buf[256];
  std::snprintf(buf, sizeof buf, " %-37s | %-37s", left.c_str(), right.c_str());
  return buf;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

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

// TAIL starts at character 74 of the record text and runs into its second line.
TEST(ValidatePaths, ValuesAcrossARecordLineAreComparedWhole) {
  const std::vector<FieldDef> fields = {
      {"ID", core::ftInteger, 4}, {"LONG", core::ftText, 70}, {"TAIL", core::ftText, 20}};
  Pair p;
  WriteDataFile(p.a, fields,
                {{{"1", "a", "abcdefghijKLMNOP"}}, {{"2", "b", "same tail"}}, {{"3", "c", "x"}}});
  WriteDataFile(p.b, fields,
                {{{"1", "a", "abcdefghijKLMNOQ"}}, {{"2", "b", "SAME TAIL"}}, {{"3", "c", "x"}}});
  for (bool byKey : {false, true}) {
    ValidateOptions o;
    if (byKey) o.keyFields = {"ID"};
    ValidateResult r = p.run(o);
    ASSERT_EQ(r.status, ValidateResult::Status::Done);
    EXPECT_EQ(r.fieldDifferences, 2);
    EXPECT_TRUE(Has(r.lines, Col("  TAIL = abcdefghijKLMNOP", "  TAIL = abcdefghijKLMNOQ")));
    EXPECT_TRUE(Has(r.lines, Col("  TAIL = same tail", "  TAIL = SAME TAIL")));

    o.ignoreCase = true;  // values are shown upper-cased then
    r = p.run(o);
    EXPECT_EQ(r.fieldDifferences, 1);
    EXPECT_TRUE(Has(r.lines, Col("  TAIL = ABCDEFGHIJKLMNOP", "  TAIL = ABCDEFGHIJKLMNOQ")));
    EXPECT_TRUE(Has(r.lines, "1 out of 3 records had errors (33.33 pct.)"));
  }
}

// Keys in rising order, in no order, and longer than 30 characters: each
// record finds its partner wherever it stands.
TEST(ValidatePaths, KeysArePairedInAnyOrder) {
  const std::vector<FieldDef> fields = {{"KEY", core::ftText, 40}, {"N", core::ftInteger, 3}};
  const std::string longKey(35, 'k');
  struct Case {
    std::vector<std::string> keys1, keys2;
  };
  const Case cases[] = {
      {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {{"b", "a", "d", "c"}, {"a", "b", "c", "d"}},
      {{"a", "b", "c", "d"}, {"d", "c", "b", "a"}},
      {{"c", longKey + "2", "a", longKey + "1"}, {longKey + "1", "c", longKey + "2", "a"}},
      {{"9", "10", "11", "100"}, {"100", "9", "11", "10"}},
  };
  for (const auto& c : cases) {
    Pair p;
    auto rows = [](const std::vector<std::string>& keys) {
      std::vector<Row> out;
      for (const auto& k : keys) out.push_back({{k, std::to_string(k.size() + k.back())}});
      return out;
    };
    std::vector<Row> second = rows(c.keys2);
    second[2].values[1] = "999";  // one planted difference
    WriteDataFile(p.a, fields, rows(c.keys1));
    WriteDataFile(p.b, fields, second);
    ValidateOptions o;
    o.keyFields = {"KEY"};
    ValidateResult r = p.run(o);
    ASSERT_EQ(r.status, ValidateResult::Status::Done) << c.keys1[0];
    EXPECT_EQ(r.commonRecords, 4) << c.keys1[0];
    EXPECT_EQ(r.missingIn1 + r.missingIn2, 0) << c.keys1[0];
    EXPECT_EQ(r.fieldDifferences, 1) << c.keys1[0];
    EXPECT_TRUE(Has(r.lines, Col("  N = " + rows(c.keys2)[2].values[1], "  N = 999")))
        << c.keys1[0];
  }
}

// A number key is right-aligned, a text key left-aligned: the same digits in
// a number field of one file and a text field of the other do not pair, while
// two empty keys do.
TEST(ValidatePaths, KeysOfNumberAndTextFieldsPairOnlyWhenEmpty) {
  Pair p;
  WriteDataFile(p.a, {{"CODE", core::ftInteger, 4}, {"X", core::ftText, 3}},
                {{{"12", "a"}}, {{"", "b"}}});
  WriteDataFile(p.b, {{"CODE", core::ftText, 4}, {"X", core::ftText, 3}},
                {{{"12", "a"}}, {{"", "c"}}});
  ValidateOptions o;
  o.keyFields = {"CODE"};
  ValidateResult r = p.run(o);
  ASSERT_EQ(r.status, ValidateResult::Status::Done);
  EXPECT_EQ(r.missingIn1, 1);
  EXPECT_EQ(r.missingIn2, 1);
  EXPECT_EQ(r.commonRecords, 1);
  EXPECT_TRUE(Has(r.lines, Col("  X = b", "  X = c")));
}

// The streamed report is the collected one line for line; a run stopped by a
// duplicate key streams nothing.
TEST(ValidatePaths, StreamedReportIsTheCollectedOne) {
  const std::vector<FieldDef> fields = {{"ID", core::ftInteger, 4}, {"NAME", core::ftText, 10}};
  Pair p;
  WriteDataFile(p.a, fields, {{{"1", "Anna"}}, {{"2", "Bo"}}, {{"4", "Dora"}}});
  WriteDataFile(p.b, fields, {{{"1", "Anne"}}, {{"3", "Carl"}}, {{"4", "Dora"}}});
  ValidateOptions o;
  o.keyFields = {"ID"};
  core::ScopedClock clock(core::DateTime{2024, 3, 5, 14, 7, 0});
  ValidateResult collected = p.run(o);
  ASSERT_EQ(collected.status, ValidateResult::Status::Done);
  auto s = ValidateSession::Open(p.ui, p.a, p.b);
  ASSERT_TRUE(s);
  ReportLines streamed;
  ValidateResult r = ValidateDuplicateFiles(p.ui, *s, o, streamed);
  EXPECT_EQ(r.status, ValidateResult::Status::Done);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(streamed.lines, collected.lines);
  EXPECT_EQ(r.fieldDifferences, collected.fieldDifferences);

  WriteDataFile(p.b, fields, {{{"1", "Anne"}}, {{"1", "Carl"}}});
  s.reset();
  s = ValidateSession::Open(p.ui, p.a, p.b);
  ASSERT_TRUE(s);
  ReportLines none;
  EXPECT_EQ(ValidateDuplicateFiles(p.ui, *s, o, none).status, ValidateResult::Status::Failed);
  EXPECT_TRUE(none.lines.empty());
}

}  // namespace
}  // namespace quendra::reports
