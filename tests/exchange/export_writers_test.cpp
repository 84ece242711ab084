// The text writer's bytes, the copy to a new data file with its check file,
// and what every bad input and failure leaves behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "checks/apply_checks.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "exchange/datafile_writer.h"
#include "exchange/export_options.h"
#include "exchange/export_validation.h"
#include "exchange/label_check_text.h"
#include "exchange/output_file.h"
#include "exchange/run_export.h"
#include "tests/exchange/export_fixture.h"

namespace quendra::exchange {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Counts the direct entries of the folder, subfolders included, up to the default-made end
// iterator. The tests use it to show that a refused or failed export leaves no extra file behind.
int FilesIn(const std::string& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// SetUp gives each test a data file without a check file. A test that needs checks calls Make
// again, which writes the same path anew and replaces df, so pointers taken from the earlier df
// must not be used after it.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(""); }
  void Make(const std::string& checkText) {
    rec = dir.file("fix.rec");
    testing::WriteFixtureDataFile(rec, checkText);
    df = testing::OpenFixture(ui, rec);
    ASSERT_TRUE(df);
  }
  // Goes through validation and then the run. The options come in by value because ValidateExport
  // may change them, for example by adding an extension; the accepted copy is kept in the member
  // so that a test can read the final output name. A refusal returns a default result and leaves
  // the member as it was.
  ExportResult Export(ExportKind kind, ExportOptions o) {
    if (!ValidateExport(ui, kind, rec, o).ok) return {};
    options = o;
    return RunExport(ui, *df, kind, o);
  }

  // Members are destroyed in reverse order, so df goes before the scratch folder object that its
  // file belongs to.
  ScratchDir dir;
  ScriptedInteraction ui;
  std::string rec;
  std::unique_ptr<core::TDatafileInfo> df;
  ExportOptions options;
};

struct TextCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  char separator;
  bool qualifier;
  bool names;
  int nameCase;
  const char* expected;
  const char* note = "";  // added to the closing message
};

// Record 4 is deleted and appears in none of the outputs. With the qualifier on, text is quoted
// and an inner quote doubled, while numbers and dates stay bare and an empty value leaves nothing
// between its separators. With it off, "Alder; Jr" is quoted only where the separator is a
// semicolon, and the quotes in the third name stay single. The slash case shows that a date is
// quoted too once it holds the separator.
const TextCase kTextCases[] = {
    {"qualified", ';', true, true, kNameUpper,
     "\"ID\";\"NAME\";\"AGE\";\"COLOR\";\"BORN\";\"WEIGHT\"\r\n"
     "1;\"Hansen\";40;1;01/02/1980;70.5\r\n"
     "2;\"Alder; Jr\";25;2;;60.0\r\n"
     "3;\"Say \"\"hi\"\"\";33;1;15/06/1990;\r\n"
     "5;\"Berg\";;1;05/05/2005;55.5\r\n"
     "6;\"Zeta\";19;2;01/01/2001;\r\n"},
    {"unqualified_quotes_only_where_needed", ';', false, false, kNameUpper,
     "1;Hansen;40;1;01/02/1980;70.5\r\n"
     "2;\"Alder; Jr\";25;2;;60.0\r\n"
     "3;Say \"hi\";33;1;15/06/1990;\r\n"
     "5;Berg;;1;05/05/2005;55.5\r\n"
     "6;Zeta;19;2;01/01/2001;\r\n",
     "Values holding the separator or a line break were put in double quotes all the same: NAME (1 value)."},
    {"tab_lower_names", '\t', false, true, kNameLower,
     "id\tname\tage\tcolor\tborn\tweight\r\n"
     "1\tHansen\t40\t1\t01/02/1980\t70.5\r\n"
     "2\tAlder; Jr\t25\t2\t\t60.0\r\n"
     "3\tSay \"hi\"\t33\t1\t15/06/1990\t\r\n"
     "5\tBerg\t\t1\t05/05/2005\t55.5\r\n"
     "6\tZeta\t19\t2\t01/01/2001\t\r\n"},
    {"separator_in_a_date", '/', true, false, kNameUpper,
     "1/\"Hansen\"/40/1/\"01/02/1980\"/70.5\r\n"
     "2/\"Alder; Jr\"/25/2//60.0\r\n"
     "3/\"Say \"\"hi\"\"\"/33/1/\"15/06/1990\"/\r\n"
     "5/\"Berg\"//1/\"05/05/2005\"/55.5\r\n"
     "6/\"Zeta\"/19/2/\"01/01/2001\"/\r\n"},
};

class TextFormat : public ::testing::TestWithParam<TextCase> {};

// Starts from the default options, which supply the output name and leave out deleted records, and
// overrides only what the case varies. The options then pass through ValidateExport before
// RunExport, the order the export needs because validation may still change them.
TEST_P(TextFormat, WritesTheExpectedBytes) {
  const TextCase& c = GetParam();
  ScratchDir dir;
  const std::string rec = dir.file("fix.rec");
  testing::WriteFixtureDataFile(rec);
  ScriptedInteraction ui;
  auto df = testing::OpenFixture(ui, rec);
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
  o.separator = c.separator;
  o.textQualifier = c.qualifier;
  o.namesInFirstLine = c.names;
  o.nameCase = c.nameCase;
  ASSERT_TRUE(ValidateExport(ui, ExportKind::Text, rec, o).ok);
  const ExportResult r = RunExport(ui, *df, ExportKind::Text, o);
  ASSERT_EQ(r.status, ExportStatus::Exported);
  EXPECT_EQ(ReadBytes(o.outputFile), c.expected);
  // The counter follows the line of names: it is 6 when that line is written and 0 when it is not,
  // although six fields are written per record either way.
  EXPECT_EQ(r.counters.fieldsExported, c.names ? 6 : 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  // Five records are written and one is skipped. A case with a note expects it after two carriage
  // returns; an empty note adds nothing, not even the returns.
  EXPECT_EQ(ui.messages[0].text,
            ExportClosingMessage(rec, o.outputFile, 5, 1) + (*c.note ? std::string("\r\r") + c.note : ""));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFormat, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFormatNames, FormatExportFieldName) {
  EXPECT_EQ(FormatExportFieldName(" age ", kNameUpper), "AGE");
  EXPECT_EQ(FormatExportFieldName("AgE", kNameLower), "age");
  EXPECT_EQ(FormatExportFieldName("AgE", kNameAsIs), "AgE");
  // Under this mode the 26 letters are cut to the first 20, ending at "t".
  EXPECT_EQ(FormatExportFieldName("abcdefghijklmnopqrstuvwxyz", 2), "abcdefghijklmnopqrst");
}

// With deleted records included, all six are written and the message is the plain numbered text
// with no word about skipping. The last line checks the other branch directly, where a skipped
// count of 1 adds a line of its own.
TEST_F(ExportTest, ClosingMessageCountsSkippedRecords) {
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
  o.skipDeleted = false;
  ASSERT_EQ(Export(ExportKind::Text, o).status, ExportStatus::Exported);
  EXPECT_EQ(ui.messages.back().text,
            core::Format(core::GetText(25620), {rec, options.outputFile, "6"}));
  EXPECT_EQ(ui.messages.back().text.find("skipped"), std::string::npos);
  EXPECT_NE(ExportClosingMessage("a", "b", 5, 1).find("\r1 records skipped"), std::string::npos);
}

struct BadCase {
  const char* name;
  const char* output;  // "{dir}" is the scratch folder
  const char* filter;
  bool noFields;
  int text;            // the numbered text shown first
};

// The filter COLOR=1 is refused because the field name itself ends in the letters OR. The last
// case names a folder that the test creates, so its extension is right and the refusal comes from
// what is already at that path.
const BadCase kBadCases[] = {
    {"wrong_extension", "{dir}/out.csv", "", false, 25636},
    {"empty_name", "  ", "", false, 25634},
    {"no_fields", "{dir}/out.txt", "", true, 25632},
    {"or_inside_a_name_needs_brackets", "{dir}/out.txt", "COLOR=1", false, 25630},
    {"and_without_closing_bracket", "{dir}/out.txt", "(AGE>1 AND COLOR=1", false, 25630},
    {"folder_missing", "{dir}/no/such/folder/out.txt", "", false, 22348},
    {"folder_is_output", "{dir}/sub.txt", "", false, 22348},
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

// Each case must stop in ValidateExport with exactly one message, so a second complaint about the
// same input also fails the test.
TEST_P(BadInput, IsRefusedWithItsMessageAndLeavesNothing) {
  const BadCase& c = GetParam();
  ScratchDir dir;
  const std::string rec = dir.file("fix.rec");
  testing::WriteFixtureDataFile(rec);
  std::filesystem::create_directory(dir.file("sub.txt"));
  ScriptedInteraction ui;
  auto df = testing::OpenFixture(ui, rec);
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
  std::string out = c.output;
  // Six characters are skipped, the five of the mark and the slash after it. The blank name has no
  // mark and is passed on as it stands.
  if (out.rfind("{dir}", 0) == 0) out = dir.file(out.substr(6));
  o.outputFile = out;
  // A case with a filter text also switches the filter on; an empty text leaves it off.
  o.useFilter = *c.filter != 0;
  o.filterText = c.filter;
  if (c.noFields) o.fields.clear();
  EXPECT_FALSE(ValidateExport(ui, ExportKind::Text, rec, o).ok);
  ASSERT_EQ(ui.messages.size(), 1u);
  std::string first = core::GetText(c.text);
  // The numbered text may hold placeholders that are filled in when shown, so only the part before
  // the first percent sign is compared. Without one, find returns npos and the whole text is used.
  first = first.substr(0, first.find('%'));
  EXPECT_EQ(ui.messages[0].text.rfind(first, 0), 0u) << ui.messages[0].text;
  EXPECT_EQ(FilesIn(dir.file("")), 2);  // fix.rec and sub.txt
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, ValidationAddsTheExtensionAndAcceptsBracketedFilters) {
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
  o.outputFile = dir.file("plain");
  o.filterText = "(COLOR=1) AND (AGE>1)";
  EXPECT_TRUE(ValidateExport(ui, ExportKind::Text, rec, o).ok);
  EXPECT_EQ(o.outputFile, dir.file("plain.TXT"));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(o.outputFile));  // nothing is created before the export runs

  // The extension is matched without regard to case, so this name is accepted as it is.
  o.outputFile = dir.file("Upper.TxT");
  EXPECT_TRUE(ValidateExport(ui, ExportKind::Text, rec, o).ok);
  o.outputFile = dir.file("new");
  EXPECT_TRUE(ValidateExport(ui, ExportKind::DataFile, rec, o).ok);
  EXPECT_EQ(o.outputFile, dir.file("new.REC"));
  // For a data file the default name gets ".new" before the extension, since the plain name would
  // be the source itself. In the next line the dot belongs to the folder, so it must not be taken
  // for the start of an extension.
  EXPECT_EQ(DefaultOutputName("/a/survey.rec", ExportKind::DataFile), "/a/survey.new.rec");
  EXPECT_EQ(DefaultOutputName("/a.b/survey", ExportKind::Text), "/a.b/survey.txt");
}

// Position 0 is listed twice with another field between, so comparing neighbours alone would not
// find it. The messages are cleared for each kind because exactly one is expected every time.
TEST_F(ExportTest, AFieldSelectedTwiceIsRefusedByEveryKind) {
  for (ExportKind kind : {ExportKind::Text, ExportKind::DataFile, ExportKind::DBase, ExportKind::ListData}) {
    ExportOptions o = DefaultExportOptions(*df, kind);
    o.fields = {0, 1, 0};
    ui.messages.clear();
    const ValidationResult v = ValidateExport(ui, kind, *df, o);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.part, InvalidPart::Fields);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("The field ID is selected more than once.", 0), 0u) << ui.messages[0].text;
  }
  EXPECT_EQ(FilesIn(dir.file("")), 1);  // fix.rec only
}

// Follows one existing file through four steps: refused on No, accepted on Yes, a run that fails
// while writing, and a run that succeeds. The old bytes must survive the first three, so the
// output may be replaced only after everything has been written.
TEST_F(ExportTest, ExistingOutputIsKeptOnNoAndReplacedOnlyWhenComplete) {
  const std::string out = dir.file("fix.txt");
  WriteBytes(out, "old");
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
  EXPECT_FALSE(ValidateExport(ui, ExportKind::Text, rec, o).ok);  // the safe answer: No
  EXPECT_EQ(ReadBytes(out), "old");

  ui.answers = {core::mbYes};
  ASSERT_TRUE(ValidateExport(ui, ExportKind::Text, rec, o).ok);
  EXPECT_EQ(ReadBytes(out), "old");  // Yes does not delete it yet
  OutputFile::FailWritesForTesting(true);
  const ExportResult failed = RunExport(ui, *df, ExportKind::Text, o);
  // The switch is static and would also break the writes of later tests, so it is turned off
  // before any check that could leave this test early.
  OutputFile::FailWritesForTesting(false);
  EXPECT_EQ(failed.status, ExportStatus::Failed);
  EXPECT_EQ(ui.messages.back().text, "Disk full!");
  EXPECT_EQ(ReadBytes(out), "old");
  // Only fix.rec and fix.txt remain, so the failed run has left no partial output beside them.
  EXPECT_EQ(FilesIn(dir.file("")), 2);

  ASSERT_EQ(RunExport(ui, *df, ExportKind::Text, o).status, ExportStatus::Exported);
  EXPECT_EQ(ReadBytes(out).rfind("\"ID\";", 0), 0u);
}

TEST_F(ExportTest, TheDataFileItselfIsNeverTheOutput) {
  ExportOptions o = DefaultExportOptions(*df, ExportKind::DataFile);
  o.outputFile = rec;
  // With two Yes answers waiting, the refusal cannot come from a question answered No.
  ui.answers = {core::mbYes, core::mbYes};
  EXPECT_FALSE(ValidateExport(ui, ExportKind::DataFile, rec, o).ok);
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(ExportTest, CheckFileWithErrorsStopsTheExport) {
  // The error is a RANGE without its limits; kLabelChecks has the full form, RANGE 0 120.
  Make("AGE\r\n  RANGE\r\nEND\r\n");
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Text);
  const ExportResult r = Export(ExportKind::Text, o);
  EXPECT_EQ(r.status, ExportStatus::CheckFileErrors);
  EXPECT_FALSE(r.checkErrorText.empty());
  EXPECT_FALSE(std::filesystem::exists(o.outputFile));
}

TEST_F(ExportTest, EmptyDataFileIsReported) {
  // The empty list gives a file with all its fields and no records. Validation accepts it, and it
  // is the run that reports it.
  testing::WriteFixtureDataFile(dir.file("empty.rec"), "", {});
  auto empty = testing::OpenFixture(ui, dir.file("empty.rec"));
  ExportOptions o = DefaultExportOptions(*empty, ExportKind::Text);
  ASSERT_TRUE(ValidateExport(ui, ExportKind::Text, dir.file("empty.rec"), o).ok);
  EXPECT_EQ(RunExport(ui, *empty, ExportKind::Text, o).status, ExportStatus::Empty);
  EXPECT_EQ(ui.messages.back().text, core::Format(core::GetText(22334), {dir.file("empty.rec")}));
}

// Holds both forms of labels, a named set that COLOR refers to and a set written inside AGE, along
// with MUSTENTER, RANGE and KEY, which the copy is expected to drop.
const char* const kLabelChecks =
    "LABELBLOCK\r\n"
    "  LABEL colours\r\n"
    "    1  Red\r\n"
    "    2  \"Dark blue\"\r\n"
    "  END\r\n"
    "END\r\n"
    "\r\n"
    "COLOR\r\n"
    "  COMMENT LEGAL USE colours\r\n"
    "  MUSTENTER\r\n"
    "END\r\n"
    "\r\n"
    "AGE\r\n"
    "  RANGE 0 120\r\n"
    "  COMMENT LEGAL\r\n"
    "    19  Young\r\n"
    "    40  \"Forty years\"\r\n"
    "  END\r\n"
    "END\r\n"
    "NAME\r\n"
    "  KEY 1\r\n"
    "END\r\n";

TEST_F(ExportTest, NewDataFileCarriesRecordsAndLabelsOnly) {
  Make(kLabelChecks);
  ExportOptions o = DefaultExportOptions(*df, ExportKind::DataFile);
  o.skipDeleted = false;
  // File order lets the loop below pair each record with FixtureRecords() by position, whatever
  // the KEY on NAME would give.
  o.useIndexOrder = false;
  const ExportResult r = Export(ExportKind::DataFile, o);
  ASSERT_EQ(r.status, ExportStatus::Exported) << ::testing::PrintToString(ui.messageTexts());
  EXPECT_EQ(o.outputFile, dir.file("fix.new.rec"));

  ScriptedInteraction ui2;
  auto copy = testing::OpenFixture(ui2, o.outputFile);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->FileLabel, "Export fixture");
  ASSERT_EQ(copy->FieldList.size(), 6u);  // the question line is not a field
  // The labels come from the copy's check file, so it has to be applied before the fields are
  // looked at.
  const checks::CheckLoadResult loaded = checks::ApplyCheckFile(ui2, *copy);
  ASSERT_TRUE(loaded.ok) << loaded.errorText;
  EXPECT_TRUE(loaded.found);
  const core::TeField* color = copy->GetField("COLOR");
  const core::TeField* age = copy->GetField("AGE");
  ASSERT_TRUE(color && color->FValueLabelRec && age && age->FValueLabelRec);
  ASSERT_EQ(color->FValueLabelRec->items.size(), 2u);
  EXPECT_EQ(color->FValueLabelRec->items[1].label, "Dark blue");
  EXPECT_EQ(age->FValueLabelRec->items[1].label, "Forty years");
  EXPECT_FALSE(color->FMustEnter);
  EXPECT_FALSE(age->FRangeDefined);
  EXPECT_EQ(copy->IndexCount, 0);

  auto reader = core::RecReader::Open(*copy);
  std::size_t i = 0;
  while (core::ReadNextRecord(*copy, *reader)) {
    const auto& want = testing::FixtureRecords()[i++];
    EXPECT_EQ(copy->CurRecDeleted, want.deleted);
    // The positions run without a gap here, unlike those in WriteFixtureDataFile, because the
    // question line has not been copied.
    const int positions[] = {0, 1, 2, 3, 4, 5};
    for (std::size_t f = 0; f < 6; ++f)
      EXPECT_EQ(copy->FieldList[static_cast<std::size_t>(positions[f])]->FFieldText, want.values[f]);
  }
  // Without this count a copy that ended early, or held no records, would pass the loop unnoticed.
  EXPECT_EQ(i, 6u);
}

TEST_F(ExportTest, NewDataFileWithChosenFieldsAndNoLabelsGetsAnEmptyCheckFile) {
  Make(kLabelChecks);
  // Neither WEIGHT nor ID has labels, so there is nothing to write to the check file. It must
  // still be emptied, or these old lines would be applied to the new data file.
  WriteBytes(dir.file("part.chk"), "stale check file of an older part.rec\r\n");
  ExportOptions o = DefaultExportOptions(*df, ExportKind::DataFile);
  o.outputFile = dir.file("part.rec");
  // The fields are given in reverse of their file order, and the copy must follow the selection:
  // WEIGHT comes first.
  o.fields = {df->GetFieldNumber("WEIGHT"), df->GetFieldNumber("ID")};
  ASSERT_EQ(Export(ExportKind::DataFile, o).status, ExportStatus::Exported);
  ScriptedInteraction ui2;
  auto copy = testing::OpenFixture(ui2, o.outputFile);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->FieldList.size(), 2u);
  EXPECT_EQ(copy->FieldList[0]->FName, "WEIGHT");
  EXPECT_EQ(ReadBytes(dir.file("part.chk")), "");
  EXPECT_EQ(copy->NumRecords, 5);
}

// A and C share one set, which must be written once in the block although C spells its name
// "YesNo"; both fields then refer to it by the set's own spelling. The set of B goes inside B, and
// its name does not appear in the text.
TEST(LabelCheckText, NamedSetsOnceInTheLabelBlockInlineSetsInTheirFields) {
  auto df = core::NewDataFileInfo();
  auto set = std::make_shared<core::ValueLabelSet>();
  set->name = "yesno";
  // The "*" entry stands for a comment line and is joined to its text as it is, giving "*
  // comment". Ordinary entries get two spaces between value and label, and a label with a space in
  // it, such as "No way", is quoted.
  set->items = {{"1", "Yes"}, {"*", " comment"}, {"2", "No way"}};
  auto own = std::make_shared<core::ValueLabelSet>();
  own->name = "labels in field b$";
  own->items = {{"9", "Nine"}};
  for (const char* name : {"A", "B", "C"}) df->FieldList.push_back(testing::MakeField(name, core::ftInteger, 2));
  df->FieldList[0]->FValueLabel = "yesno";
  df->FieldList[0]->FValueLabelRec = set;
  df->FieldList[1]->FValueLabel = own->name;
  df->FieldList[1]->FValueLabelRec = own;
  df->FieldList[2]->FValueLabel = "YesNo";
  df->FieldList[2]->FValueLabelRec = set;
  EXPECT_EQ(ValueLabelCheckText(*df),
            "LABELBLOCK\r\n"
            "  LABEL yesno\r\n"
            "    1  Yes\r\n"
            "    * comment\r\n"
            "    2  \"No way\"\r\n"
            "  END\r\n"
            "END\r\n\r\n"
            "A\r\n  COMMENT LEGAL USE yesno\r\nEND\r\n\r\n"
            "B\r\n  COMMENT LEGAL\r\n    9  Nine\r\n  END\r\nEND\r\n\r\n"
            "C\r\n  COMMENT LEGAL USE yesno\r\nEND\r\n\r\n");
}

}  // namespace
}  // namespace quendra::exchange
