// The structure listing and the list of data: their layout rules, fed by the
// export fixture and by small field lists made here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/clock.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "exchange/export_validation.h"
#include "reports/list_data.h"
#include "reports/report_text.h"
#include "reports/structure_report.h"
#include "tests/exchange/export_fixture.h"

namespace quendra::reports {
namespace {

using testing::ScratchDir;
using testing::ScriptedInteraction;

// Checks report text down to the single blank: the listing of a file's fields, the list of its
// data, and the helpers that wrap text and write times. Some tests build a field list in memory
// and hand it to StructureListing, AppendObservation or ListValueText. Others write the fixture
// file to a scratch directory and run DataFileStructure or ListData on it, with a
// ScriptedInteraction in place of the user. Lines cuts a report that comes as one string at CR LF,
// and a last piece without an ending still counts as a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Equality is on the whole line, trailing blanks included, and position plays no part: a line
// passes wherever it stands.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(StructureListing, FileFactsSizesAndTheSixColumnTable) {
  auto df = core::NewDataFileInfo();
  df->RecFileName = "/data/survey.rec";
  df->FieldList.push_back(testing::MakeField("LONG", core::ftText, 12, "abcdefghijklmnopqrstuvwxyzabcdefghijklmn"));
  // A question has no name and takes no number: the list holds three entries, yet the listing says
  // 2 fields and gives W the number 2.
  df->FieldList.push_back(testing::MakeField("", core::ftQuestion, 0, "A question only"));
  df->FieldList.push_back(testing::MakeField("W", core::ftFloat, 6, "Weight @W in kg", 2));
  df->FieldList[2]->FMustEnter = true;
  // The quotes around 9 are gone in the listing. The column is 20 wide: "Legal: 1-5,7,9,11," has
  // 18 characters and "13," would make 21, so the break comes after 11.
  df->FieldList[2]->FLegal = "1-5,7,\"9\",11,13,15,17,19";
  // The key number is also the index into IndexIsUnique; the two settings together give "Key
  // unique 1".
  df->FieldList[2]->FIndex = 1;
  df->IndexIsUnique[1] = true;

  // The sizes stand on either side of a change of unit: 9999 is given in bytes, while 10001 / 1024
  // = 9.77 is cut, not rounded, to 9 kb.
  struct SizeCase {
    std::int64_t size;
    const char* line;
  } sizes[] = {{9999, "File size:             9999 bytes"}, {10001, "File size:             9 kb"}};
  for (const auto& s : sizes) {
    // Size, times and record count are handed in, so the path above need not lead to a file.
    StructureFacts facts;
    facts.fileSize = s.size;
    facts.fileTime = "5. Mar 2024 14:05";
    facts.recordCount = 3;
    facts.checkFileFound = true;
    facts.checkFileTime = "6. Mar 2024 09:00";
    const auto lines = StructureListing(*df, facts);
    EXPECT_TRUE(Has(lines, s.line)) << s.line;
    EXPECT_TRUE(Has(lines, "DATA FILE:             /data/survey.rec"));
    EXPECT_TRUE(Has(lines, "File label:            [none]"));
    EXPECT_TRUE(Has(lines, "Number of fields:      2"));
    EXPECT_TRUE(Has(lines, "Checks applied:        Yes (Last revision 6. Mar 2024 09:00)"));
    // Without value labels the table is 80 wide. The seventh column in the next test adds a gap of
    // 2 and 20 characters, which makes 102.
    EXPECT_TRUE(Has(lines, std::string(80, '-')));
    EXPECT_TRUE(Has(lines, "No. Name       Variable label        Field type      Width  Checks              "));
    // 40 characters without blanks: 16, 16 and 8.
    EXPECT_TRUE(Has(lines, "  1 LONG       abcdefghijklmnop      Text            12                         "));
    EXPECT_TRUE(Has(lines, "               qrstuvwxyzabcdef                                                 "));
    EXPECT_TRUE(Has(lines, "               ghijklmn                                                         "));
    // "@" removed, the label wrapped at a blank, decimals in the width, checks in order.
    EXPECT_TRUE(Has(lines, "  2 W          Weight W in kg        Number          6:2    Key unique 1        "));
    EXPECT_TRUE(Has(lines, "                                                            Must enter          "));
    EXPECT_TRUE(Has(lines, "                                                            Legal: 1-5,7,9,11,  "));
    EXPECT_TRUE(Has(lines, "                                                            13,15,17,19         "));
  }
}

TEST(StructureListing, ValueLabelColumnAndCheckFileErrors) {
  auto df = core::NewDataFileInfo();
  df->RecFileName = "s.rec";
  df->FieldList.push_back(testing::MakeField("SEX", core::ftInteger, 1, "Sex"));
  auto set = std::make_shared<core::ValueLabelSet>();
  set->name = "sexes";
  for (int i = 0; i < 30; ++i) set->items.push_back({std::to_string(i), "Label number " + std::to_string(i)});
  set->items.insert(set->items.begin(), {"*", "comment"});
  // The field carries both the name of the set and the set itself. The listing prints the name on
  // the field's own line and the labels on lines under it.
  df->FieldList[0]->FValueLabel = "sexes";
  df->FieldList[0]->FValueLabelRec = set;
  df->FieldList[0]->FRepeat = true;

  StructureFacts facts;
  // These facts report no check file, yet Repeat and the labels are listed: both columns are
  // filled from the field list, while the "Checks applied" line follows the facts.
  auto lines = StructureListing(*df, facts);
  EXPECT_TRUE(Has(lines, std::string(102, '-')));
  const std::string first = "  1 SEX        Sex                   Number          1      Repeat                sexes               ";
  EXPECT_TRUE(Has(lines, first));
  EXPECT_TRUE(Has(lines, PadRight("", 82) + PadRight("0: Label number 0", 20)));
  EXPECT_TRUE(Has(lines, PadRight("", 82) + "...                 "));
  // "23: Label number 23" has 19 characters and would fit the column of 20 unbroken, so its
  // absence means that the long set was cut off at the "..." line.
  EXPECT_FALSE(Has(lines, PadRight("", 82) + PadRight("23: Label number 23", 20)));
  EXPECT_TRUE(Has(lines, "Checks applied:        No"));

  facts.checkFileFound = true;
  // An error in the check file overrides what the fields hold: the same field list now gives a
  // table of 80 without Repeat and without the label column.
  facts.checkFileErrors = true;
  lines = StructureListing(*df, facts);
  EXPECT_TRUE(Has(lines, std::string(80, '-')));
  EXPECT_TRUE(Has(lines, std::string(23, ' ') + "Warning: A check file exists but it contains errors."));
  EXPECT_TRUE(Has(lines, "  1 SEX        Sex                   Number          1                          "));
}

TEST(StructureListing, OpensTheFileAndAppliesItsCheckFile) {
  ScratchDir dir;
  testing::WriteFixtureDataFile(dir.file("fix.rec"), "NAME\r\n  KEY 1\r\nEND\r\n");
  ScriptedInteraction ui;
  const Report r = DataFileStructure(ui, dir.file("fix.rec"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.caption, core::Format(core::GetText(25760), {dir.file("fix.rec")}));
  const auto lines = Lines(r.text);
  EXPECT_TRUE(Has(lines, "Number of records:     6"));
  // Either key number passes. The test holds that KEY in the check text reaches the checks column
  // and leaves open which number NAME gets.
  EXPECT_TRUE(Has(lines, "  2 NAME       Name of person        Text            20     Key 2               ") ||
              Has(lines, "  2 NAME       Name of person        Text            20     Key 1               "));
  EXPECT_TRUE(ui.passwordRequests.empty());
  EXPECT_FALSE(DataFileStructure(ui, dir.file("missing.rec")).ok);
}

TEST(ListData, ColumnWidthsAndCutValues) {
  EXPECT_EQ(exchange::ListDataColumnWidth(80, 3), 14);
  // A width of 0 means that three columns do not fit into 40 characters.
  EXPECT_EQ(exchange::ListDataColumnWidth(40, 3), 0);
  auto df = core::NewDataFileInfo();
  df->FieldList.push_back(testing::MakeField("A", core::ftText, 20));
  df->FieldList.push_back(testing::MakeField("B", core::ftInteger, 2));
  df->FieldList.push_back(testing::MakeField("C", core::ftInteger, 2));
  // C and D get no text and are listed as ".". D is the fourth field with three to a line, so it
  // opens a second row.
  df->FieldList.push_back(testing::MakeField("D", core::ftInteger, 2));
  df->FieldList[0]->FFieldText = "abcdefghijklmnopqrst";
  df->FieldList[1]->FFieldText = "7";
  df->CurRecord = 12;
  std::vector<const core::TeField*> fields;
  for (const auto& f : df->FieldList) fields.push_back(f.get());
  std::vector<std::string> out;
  AppendObservation(out, *df, fields, 3, 3, 24, false);
  // Six lines: heading, blank, two rows of fields, and two blanks that part this observation from
  // the next.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], "Observation 3  (record # 12)");
  EXPECT_EQ(out[1], "");
  // A value has 14 places. The text of 20 characters keeps its first 12 and gets "--" for the
  // rest; numbers are pushed to the right edge, so the 7 ends 16 places after the B.
  EXPECT_EQ(out[2], "         A  abcdefghijkl--             B               7             C               .");
  EXPECT_EQ(out[3], "         D               .");
  EXPECT_EQ(out[4], "");
  EXPECT_EQ(out[5], "");
}

TEST(ListData, ValueTextWithLabelsAndMissingValues) {
  auto df = core::NewDataFileInfo();
  df->FieldList.push_back(testing::MakeField("L", core::ftInteger, 2));
  df->FieldList.push_back(testing::MakeField("M", core::ftInteger, 2));
  df->FieldList.push_back(testing::MakeField("G", core::ftFloat, 4));
  df->FieldList.push_back(testing::MakeField("H", core::ftFloat, 4, "", 1));
  auto set = std::make_shared<core::ValueLabelSet>();
  set->name = "s";
  // The set has a label for 1 alone. With labels asked for, 2 is listed as ".", like a missing
  // value, while the plain list keeps the 2.
  set->items = {{"1", "One"}};
  df->FieldList[0]->FValueLabel = "s";
  df->FieldList[0]->FValueLabelRec = set;
  df->FieldList[1]->FMissingValues = {"99", "", ""};
  // The global code 9 works beside the field's own 99 in M, and also for G, a float without
  // decimals. H has one decimal, and there 9 stays an ordinary value.
  df->GlobalMissing = {"9", "", ""};
  struct Case {
    int field;
    const char* value;
    const char* withLabels;
    const char* plain;
  } cases[] = {
      {0, "1", "One", "1"}, {0, "2", ".", "2"}, {0, "", ".", "."},  {1, "99", ".", "99"},
      {1, "9", ".", "9"},   {2, "9", ".", "9"}, {3, "9", "9", "9"},
  };
  for (const auto& c : cases) {
    const core::TeField& f = *df->FieldList[static_cast<std::size_t>(c.field)];
    // f refers to this same field object, so the text set here is what both calls below read.
    df->FieldList[static_cast<std::size_t>(c.field)]->FFieldText = c.value;
    EXPECT_EQ(ListValueText(*df, f, true), c.withLabels) << c.field << " " << c.value;
    EXPECT_EQ(ListValueText(*df, f, false), c.plain) << c.field << " " << c.value;
  }
}

TEST(ListData, WholeListWithRangeFilterAndLabels) {
  ScratchDir dir;
  testing::WriteFixtureDataFile(dir.file("fix.rec"),
                                "COLOR\r\n  COMMENT LEGAL\r\n    1  Red\r\n    2  Blue\r\n  END\r\nEND\r\n");
  ScriptedInteraction ui;
  auto df = testing::OpenFixture(ui, dir.file("fix.rec"));
  exchange::ExportOptions o = exchange::DefaultExportOptions(*df, exchange::ExportKind::ListData);
  o.allRecords = false;
  o.fromRecord = "2";
  o.toRecord = "6";
  // Range, filter and deletion marks narrow the list together: of records 2 to 6, the numbers 3, 5
  // and 6 remain. The filter reads AGE, which is not among the listed fields.
  o.useFilter = true;
  o.filterText = "(AGE <> 25)";
  o.listLabels = true;
  o.fields = {df->GetFieldNumber("ID"), df->GetFieldNumber("COLOR")};
  // The report prints its creation time, so the clock must be fixed before ListData runs.
  core::ScopedClock clock(core::DateTime{2024, 3, 5, 14, 7, 0});
  const Report r = ListData(ui, *df, o);
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(ui.messageTexts());
  // Observations are counted through the list, 1 to 3, while the record number keeps the place in
  // the file. The whole text is compared, so order and blank lines count as well.
  EXPECT_EQ(r.text,
            "\r\n"
            "List of observations in " + dir.file("fix.rec") + "\r\n"
            "List created 5. Mar. 2024 14:07\r\n"
            "\r\n"
            "Records in file: 6\r\n"
            "Records in list: 2-6\r\n"
            "Records in list limited by filter: (AGE <> 25)\r\n"
            "Deleted records are skipped.\r\n"
            "\r\n\r\n"
            "Observation 1  (record # 3)\r\n\r\n"
            "        ID               3         COLOR             Red\r\n\r\n\r\n"
            "Observation 2  (record # 5)\r\n\r\n"
            "        ID               5         COLOR             Red\r\n\r\n\r\n"
            "Observation 3  (record # 6)\r\n\r\n"
            "        ID               6         COLOR            Blue\r\n\r\n\r\n");
}

TEST(ListData, CheckFileErrorsAskBeforeListingValues) {
  ScratchDir dir;
  // RANGE stands without limits, which is the error in this check file.
  testing::WriteFixtureDataFile(dir.file("fix.rec"), "AGE\r\n  RANGE\r\nEND\r\n");
  ScriptedInteraction ui;
  auto df = testing::OpenFixture(ui, dir.file("fix.rec"));
  exchange::ExportOptions o = exchange::DefaultExportOptions(*df, exchange::ExportKind::ListData);
  o.listLabels = true;
  EXPECT_FALSE(ListData(ui, *df, o).ok);  // the safe answer: No
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find(core::GetText(25784)), std::string::npos);

  // With Yes the list is made all the same. This check file gives COLOR no labels, so its value 1
  // is shown although labels are asked for.
  ui.answers = {core::mbYes};
  const Report r = ListData(ui, *df, o);
  ASSERT_TRUE(r.ok);
  EXPECT_NE(r.text.find("     COLOR               1"), std::string::npos);
}

TEST(ReportText, WrapAndTimes) {
  // The first line ends after "6," at 19 characters: the 7 would be the 20th but its comma the
  // 21st, and a comma stays with the item before it.
  EXPECT_EQ(WrapText("Legal: 1,2,3,4,5,6,7,8,9", 20, " ,"),
            (std::vector<std::string>{"Legal: 1,2,3,4,5,6,", "7,8,9"}));
  EXPECT_EQ(WrapText("", 20, " "), std::vector<std::string>{});
  // The day has no leading zero, while hour and minute are filled to two digits.
  EXPECT_EQ(ReportTime(core::DateTime{2003, 12, 1, 8, 5, 0}), "1. Dec 2003 08:05");
}

}  // namespace
}  // namespace quendra::reports
