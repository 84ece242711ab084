// Record selection of the shared walk: range, filter, deleted records, index
// order and the position rule of the copy to a new data file, as one table.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/rec/rec_reader.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "exchange/export_options.h"
#include "exchange/export_validation.h"
#include "exchange/record_walk.h"
#include "exchange/run_export.h"
#include "tests/exchange/export_fixture.h"

namespace quendra::exchange {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;

// The first column of every line of a text export.
std::vector<std::string> FirstColumn(const std::string& text) {
  // The cut is made at the first semicolon, quoted or not, so this works only while the first
  // column is a plain value such as the ID. A line without a semicolon is kept whole, because find
  // then returns npos.
  std::vector<std::string> ids;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) ids.push_back(line.substr(0, line.find(';')));
  return ids;
}

// One row of the selection table: the options as a user would type them and the IDs that must come
// out, in order. A row is run against a fresh fixture file of six records, of which record 4 is
// the deleted one.
struct SelectionCase {
  const char* name;
  bool keys;           // the check file makes NAME key 1
  // For Text the range means record numbers: 2 to 5 in index order gives 4, 2, 5, 3. For DataFile
  // it means positions in the walk: the order 4, 2, 5, 1, 3, 6 has 2, 5, 1, 3 at positions 2 to 5.
  // The deleted record 4 still takes position 1 although it is skipped; were it not counted, the
  // result would be 5, 1, 3, 6.
  ExportKind kind;     // Text, or DataFile for the position rule
  bool allRecords;
  // Texts, not numbers, since the rows also try what is no number. The row with abc and an empty
  // end selects as if there were no limits, while +2 to -1 is read with its signs and selects
  // nothing, still as a successful export.
  const char* from;
  const char* to;
  const char* filter;  // empty: no filter
  bool skipDeleted;
  // Has an effect only together with keys; without an index the records come in file order even
  // when this is true.
  bool indexOrder;
  std::vector<std::string> ids;
};

// Index order by NAME: 4 (empty), 2 Alder, 5 Berg, 1 Hansen, 3 Say, 6 Zeta.
const SelectionCase kCases[] = {
    {"all_file_order", false, ExportKind::Text, true, "", "", "", true, true, {"1", "2", "3", "5", "6"}},
    {"deleted_included", false, ExportKind::Text, true, "", "", "", false, true, {"1", "2", "3", "4", "5", "6"}},
    {"range", false, ExportKind::Text, false, "2", "4", "", true, true, {"2", "3"}},
    {"range_letters_and_empty", false, ExportKind::Text, false, "abc", "", "", true, true, {"1", "2", "3", "5", "6"}},
    {"range_signs", false, ExportKind::Text, false, "+2", "-1", "", false, true, {}},
    {"filter", false, ExportKind::Text, true, "", "", "(COLOR = 1)", true, true, {"1", "3", "5"}},
    {"filter_and_range", false, ExportKind::Text, false, "1", "5", "(COLOR = 1) AND (AGE <> 40)", false, true,
     {"3", "5"}},
    {"filter_empty_value", false, ExportKind::Text, true, "", "", "ISBLANK(AGE)", true, true, {"5"}},
    {"no_keys_ignores_index", false, ExportKind::Text, true, "", "", "", true, true, {"1", "2", "3", "5", "6"}},
    {"index_order", true, ExportKind::Text, true, "", "", "", true, true, {"2", "5", "1", "3", "6"}},
    {"index_order_off", true, ExportKind::Text, true, "", "", "", true, false, {"1", "2", "3", "5", "6"}},
    {"index_order_range_by_number", true, ExportKind::Text, false, "2", "5", "", false, true,
     {"4", "2", "5", "3"}},
    {"index_order_filter", true, ExportKind::Text, true, "", "", "(COLOR = 2)", false, true, {"4", "2", "6"}},
    {"new_file_positions_in_index_order", true, ExportKind::DataFile, false, "2", "5", "", true, true,
     {"2", "5", "1", "3"}},
    {"new_file_positions_in_file_order", false, ExportKind::DataFile, false, "3", "6", "", true, true,
     {"3", "5", "6"}},
};

class RecordSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

// Runs one row through the same steps as a real export: default options, the row's choices on top,
// validation, then the run. The IDs are read back from the output, so the test sees what was
// written and not just what was counted.
TEST_P(RecordSelectionTest, ExportsTheExpectedRecordsInOrder) {
  const SelectionCase& c = GetParam();
  ScratchDir dir;
  const std::string rec = dir.file("fix.rec");
  testing::WriteFixtureDataFile(rec, c.keys ? "NAME\r\n  KEY 1\r\nEND\r\n" : "");
  ScriptedInteraction ui;
  auto df = testing::OpenFixture(ui, rec);
  ASSERT_TRUE(df);
  ExportOptions o = DefaultExportOptions(*df, c.kind);
  o.allRecords = c.allRecords;
  o.fromRecord = c.from;
  o.toRecord = c.to;
  o.useFilter = *c.filter != 0;
  o.filterText = c.filter;
  o.skipDeleted = c.skipDeleted;
  o.useIndexOrder = c.indexOrder;
  // A line of field names would be read back by FirstColumn as if it were a record's ID.
  o.namesInFirstLine = false;
  ASSERT_TRUE(ValidateExport(ui, c.kind, rec, o).ok) << ::testing::PrintToString(ui.messageTexts());
  const ExportResult r = RunExport(ui, *df, c.kind, o);
  ASSERT_EQ(r.status, ExportStatus::Exported) << ::testing::PrintToString(ui.messageTexts());
  EXPECT_EQ(r.counters.recordsExported, static_cast<int>(c.ids.size()));
  // Skipped covers whatever was not exported: deleted records, those outside the range and those
  // the filter turned down. With the fixture's six records the two counts must add up to 6.
  EXPECT_EQ(r.recordsSkipped, 6 - static_cast<int>(c.ids.size()));

  std::vector<std::string> ids;
  if (c.kind == ExportKind::Text) {
    ids = FirstColumn(ReadBytes(o.outputFile));
  } else {
    // The copy is a data file, so it is opened and read record by record. Each read replaces the
    // text in the copy's fields, and the ID is taken before the next one.
    auto copy = testing::OpenFixture(ui, o.outputFile);
    ASSERT_TRUE(copy);
    auto reader = core::RecReader::Open(*copy);
    while (core::ReadNextRecord(*copy, *reader)) ids.push_back(copy->FieldList[0]->FFieldText);
  }
  EXPECT_EQ(ids, c.ids);
}

// The row's name becomes part of the test name, so names in the table must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, RecordSelectionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordSelection, WholeNumbersAndRangeDefaults) {
  // Blanks around the number are accepted, but not inside it. A minus sign alone passes too, while
  // an empty or blank text does not.
  for (const char* yes : {"1", " 12 ", "+3", "-4", "-"}) EXPECT_TRUE(IsWholeNumber(yes)) << yes;
  for (const char* no : {"", "  ", "1 2", "1-", "a1", "1.0", "--1"}) EXPECT_FALSE(IsWholeNumber(no)) << no;
}

TEST(RecordSelection, FilterThatIsNotAConditionOrFailsStopsTheExport) {
  ScratchDir dir;
  const std::string rec = dir.file("fix.rec");
  testing::WriteFixtureDataFile(rec);
    // An empty AGE cannot be compared with ">": the run stops there (record 5).
  for (const char* filter : {"AGE + 1", "(AGE >", "(NOSUCHFIELD = 1)", "(AGE > 30)"}) {
    ScriptedInteraction ui;
    auto df = testing::OpenFixture(ui, rec);
    ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
    o.useFilter = true;
    o.filterText = filter;
    // Validation lets all four filters through, even the one that breaks off after the operator.
    // The failure must therefore come from the run itself.
    ASSERT_TRUE(ValidateExport(ui, ExportKind::Text, rec, o).ok);
    const ExportResult r = RunExport(ui, *df, ExportKind::Text, o);
    EXPECT_EQ(r.status, ExportStatus::Failed) << filter;
    ASSERT_EQ(ui.messages.size(), 1u) << filter;
    EXPECT_EQ(ui.messages[0].kind, core::MsgKind::Error);
    // rfind with position 0 looks at the start of the text only, so this demands that the message
    // begins with the filter, a carriage return and the fixed text. What follows may vary.
    EXPECT_EQ(ui.messages[0].text.rfind(std::string(filter) + "\r" + core::GetText(23318), 0), 0u)
        << ui.messages[0].text;
    // This matters most for the last filter, which is a proper condition and fails only after
    // earlier records have been read.
    EXPECT_FALSE(std::filesystem::exists(o.outputFile)) << filter;
  }
}

TEST(RecordSelection, CancelAsksAndYesStopsWithoutMessageOrFile) {
  ScratchDir dir;
  const std::string rec = dir.file("fix.rec");
  testing::WriteFixtureDataFile(rec);
  const std::string out = dir.file("fix.txt");
  // The file exists beforehand so that validation asks about overwriting. That question uses up
  // the first answer and leaves the second for the abort question.
  testing::WriteBytes(out, "old contents");

  ScriptedInteraction ui;
  auto df = testing::OpenFixture(ui, rec);
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
  ui.cancelAfterSteps = 2;
  ui.answers = {core::mbYes /* overwrite */, core::mbYes /* abort */};
  ASSERT_TRUE(ValidateExport(ui, ExportKind::Text, rec, o).ok);
  EXPECT_EQ(RunExport(ui, *df, ExportKind::Text, o).status, ExportStatus::Cancelled);
  // Two questions and nothing else: a cancelled run adds no closing message. The count also guards
  // the index used next.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, core::GetText(25624));
  EXPECT_EQ(ReadBytes(out), "old contents");
  // Counting the directory entries also catches a half-written temporary file under some other
  // name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 2);  // fix.rec, fix.txt

  // No goes on to the end: asked once for the one request.
  ScriptedInteraction ui2;
  // This run reuses df and the options, so a cancelled walk must leave both usable. Validation is
  // not repeated, hence no overwrite question and just one answer.
  ui2.cancelAfterSteps = 2;
  ui2.answers = {core::mbNo};
  EXPECT_EQ(RunExport(ui2, *df, ExportKind::Text, o).status, ExportStatus::Exported);
  EXPECT_EQ(ui2.messages.size(), 2u);  // the question, the closing message
  EXPECT_EQ(FirstColumn(ReadBytes(out)).size(), 6u);
}

// A walk that looks at a few fields reads only those, unless a filter may
// need the others: then every field is read, as in any other walk.
TEST(RecordSelection, OnlyTheFieldsAskedForAreReadWithoutAFilter) {
  ScratchDir dir;
  const std::string rec = dir.file("fix.rec");
  testing::WriteFixtureDataFile(rec);
  for (const char* filter : {"", "(COLOR = 1)"}) {
    ScriptedInteraction ui;
    auto df = testing::OpenFixture(ui, rec);
    ASSERT_TRUE(df);
    core::TeField& name = *df->FieldList[1];
    core::TeField& weight = *df->FieldList[6];
    // The selection holds only the address of this vector, so it must outlive the walk.
    const std::vector<const core::TeField*> only{&name};
    RecordSelection s;
    s.to = df->NumRecords;
    s.filterActive = *filter != 0;
    s.filterText = filter;
    s.onlyFields = &only;
    // A marker that survives only if the walk never reads WEIGHT into the field.
    weight.FFieldText = "untouched";
    std::vector<std::string> names, weights;
    // The walk puts each record into the same field objects, so the callback copies the texts out
    // before the next record replaces them.
    const WalkResult r = WalkRecords(ui, *df, s, ExportWalkTexts(), [&] {
      names.push_back(name.FFieldText);
      weights.push_back(weight.FFieldText);
    });
    ASSERT_EQ(r.status, WalkStatus::Completed) << filter;
    if (*filter == 0) {
      EXPECT_EQ(names, (std::vector<std::string>{"Hansen", "Alder; Jr", "Say \"hi\"", "Berg", "Zeta"}));
      EXPECT_EQ(weights, std::vector<std::string>(5, "untouched"));
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"Hansen", "Say \"hi\"", "Berg"}));
      // Records 1, 3 and 5 match the filter. Record 3 has an empty WEIGHT, and the empty text
      // proves that the field was read, since the marker is gone.
      EXPECT_EQ(weights, (std::vector<std::string>{"70.5", "", "55.5"}));
    }
  }
}

}  // namespace
}  // namespace quendra::exchange
