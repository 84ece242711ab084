// Text import: the date rules value by value, and the cutting of lines into
// fields with the Part's own examples.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_support.h"
#include "core/values/values.h"
#include "exchange/text_import/text_import.h"
#include "support/scripted_interaction.h"

namespace quendra::testing {
namespace {

using exchange::DateOrder;

// Covers date conversion value by value, then whole imports that are read back from the new data
// file. Import writes the form and the text into the scratch directory, runs the importer with a
// scripted answer and collects the records, so the tests compare plain strings. When the importer
// refuses a text, Import checks that no data file exists and returns without rows; status, line
// number and messages are then what a test can look at.
TEST(TextImportDates, ValueByValue) {
  struct Case {
    const char* text;
    // `order` is how the text is read, `type` how the result is written: 5/6/2004 read as DMY
    // comes out as 06/05/2004 in an MDY field.
    DateOrder order;
    // 0 means no separator: the digits are cut by position, as 31122004 into 31, 12 and 2004.
    char separator;
    // Without a separator, zeroPrefix demands the leading zero. When it is off, 3122004 is read as
    // 03122004, and 40605 as 04, 06 and 05. Two-digit years fall in two centuries: 04 is 2004, 51
    // is 1951.
    bool zeroPrefix, fourDigits;
    int type;
    const char* want;  // nullptr: refused
  } cases[] = {
      {"05/06/2004", DateOrder::DMY, '/', true, true, core::ftDateDMY, "05/06/2004"},
      {"5/6/2004", DateOrder::DMY, '/', true, true, core::ftDateMDY, "06/05/2004"},
      {"06/05/2004", DateOrder::MDY, '/', true, true, core::ftDateDMY, "05/06/2004"},
      {"2004-06-05", DateOrder::YMD, '-', true, true, core::ftDateYMD, "2004/06/05"},
      {"5/6/04", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},  // four digits wanted
      {"5/6/04", DateOrder::DMY, '/', true, false, core::ftDateDMY, "05/06/2004"},
      {"5/6/51", DateOrder::DMY, '/', true, false, core::ftDateDMY, "05/06/1951"},
      {"5/6/100", DateOrder::DMY, '/', true, false, core::ftDateDMY, nullptr},
      {"05062004", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},  // separator missing
      {"31122004", DateOrder::DMY, 0, true, true, core::ftDateDMY, "31/12/2004"},
      {"3122004", DateOrder::DMY, 0, true, true, core::ftDateDMY, nullptr},
      {"3122004", DateOrder::DMY, 0, false, true, core::ftDateDMY, "03/12/2004"},
      {"5062004", DateOrder::DMY, 0, false, true, core::ftDateDMY, "05/06/2004"},
      {"20040605", DateOrder::YMD, 0, true, true, core::ftDateYMD, "2004/06/05"},
      {"2004065", DateOrder::YMD, 0, false, true, core::ftDateYMD, nullptr},  // no padding for ymd
      {"40605", DateOrder::YMD, 0, false, false, core::ftDateYMD, "2004/06/05"},
      {"29/02/2000", DateOrder::DMY, '/', true, true, core::ftDateDMY, "29/02/2000"},
      {"29/02/1900", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},
      {"31/04/2001", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},
      {"1/13/2001", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},
      {"1/1/0999", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},
      {"a/1/2001", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},
      {"1/1/2001/1", DateOrder::DMY, '/', true, true, core::ftDateDMY, nullptr},
  };
  for (const Case& c : cases) {
    exchange::TextImportOptions o;
    o.dateOrder = c.order;
    o.dateSeparator = c.separator;
    o.zeroPrefix = c.zeroPrefix;
    o.fourDigitYears = c.fourDigits;
    const auto got = exchange::ConvertImportDate(c.text, c.type, o);
    // value_or shows an unexpected refusal as a failed comparison, where * would read an empty
    // optional.
    if (c.want) EXPECT_EQ(got.value_or("refused"), c.want) << c.text;
    else EXPECT_FALSE(got.has_value()) << c.text << " gave " << *got;
  }
}

struct Imported {
  exchange::TextImportResult result;
  std::vector<std::vector<std::string>> rows;
  std::vector<core::MessageRequest> messages;
};

Imported Import(const ScratchDir& dir, const std::string& qes, const std::string& text,
                const exchange::TextImportOptions& options) {
  WriteBytes(dir.file("in.qes"), qes);
  WriteBytes(dir.file("in.txt"), text);
  // Loops call this with the same directory, so a data file from an earlier case would otherwise
  // spoil the check that a refused import leaves none.
  std::filesystem::remove(dir.file("out.rec"));
  exchange::TextImportRequest r;
  r.qesFile = dir.file("in.qes");
  r.textFile = dir.file("in.txt");
  r.dataFile = dir.file("out.rec");
  r.options = options;
  ScriptedInteraction ui;
  ui.texts.push_back(std::string("Imported people"));
  // Without a label in the request the importer asks for one and takes the text queued above; the
  // check of FileLabel below relies on it.
  r.label.reset();
  core::FixedPitchMeasure measure;
  Imported out;
  out.result = exchange::ImportTextFile(ui, r, measure);
  out.messages = ui.messages;
  if (out.result.status != exchange::TextImportStatus::Imported) {
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.rec")));
    return out;
  }
  auto df = core::NewDataFileInfo();
  df->RecFileName = dir.file("out.rec");
  EXPECT_TRUE(core::OpenDataFile(ui, *df));
  EXPECT_EQ(df->FileLabel, "Imported people");
  auto in = core::RecReader::Open(*df);
  while (core::ReadNextRecord(*df, *in)) {
    std::vector<std::string> row;
    // Question fields hold no entered value and would add columns to the rows.
    for (const auto& f : df->FieldList)
      if (f->Felttype != core::ftQuestion) row.push_back(core::Trim(f->FFieldText));
    out.rows.push_back(row);
  }
  return out;
}

const char* kQes = "ID ###\r\nNAME ______________\r\nDOB <dd/mm/yyyy>\r\nOK <Y>\r\n";

TEST(TextImport, LinesBecomeRecords) {
  ScratchDir dir;
  exchange::TextImportOptions o;
  Imported got = Import(dir, kQes, "1;\"Smith, J\";05/06/2004;t\r\n2;\"B\"\r\n3;;;0;more;text\r\n", o);
  ASSERT_EQ(got.result.status, exchange::TextImportStatus::Imported);
  EXPECT_EQ(got.rows, (std::vector<std::vector<std::string>>{
                          {"1", "Smith, J", "05/06/2004", "Y"}, {"2", "B", "", ""}, {"3", "", "", "N"}}));
  EXPECT_NE(got.messages.back().text.find("3 records were imported"), std::string::npos);
  EXPECT_NE(ReadBytes(dir.file("out.not")).find("Data file created by importing text file"), std::string::npos);
}

// Entry stores an upper-case field's letters in upper case, and verify expects them so.
TEST(TextImport, UpperCaseFieldsAreStoredInUpperCase) {
  ScratchDir dir;
  exchange::TextImportOptions fixed;
  fixed.fixedFormat = true;
  // CITY is an upper-case field six characters wide and NAME plain text of the same width, so the
  // fixed lines need the blank after paris. The same word in both shows that NAME keeps its case.
  const char* qes = "CITY <A     >\r\nNAME ______\r\n";
  struct Case {
    const char* text;
    exchange::TextImportOptions options;
  } cases[] = {
      {"\"paris\";\"paris\"\r\n\"St-\xe9t\";\"St-\xe9t\"\r\n", {}},
      {"paris paris \r\nSt-\xe9t St-\xe9t \r\n", fixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Imported got = Import(dir, qes, c.text, c.options);
    ASSERT_EQ(got.result.status, exchange::TextImportStatus::Imported);
    // The t becomes T but the byte 0xE9 stays as it is, and IsCompliant must accept that mix.
    EXPECT_EQ(got.rows, (std::vector<std::vector<std::string>>{{"PARIS", "paris"}, {"ST-\xe9T", "St-\xe9t"}}));
    for (const auto& row : got.rows) EXPECT_TRUE(core::IsCompliant(row[0], core::ftUpperText)) << row[0];
  }
}

TEST(TextImport, RefusedLinesNameTheirNumber) {
  ScratchDir dir;
  // The skipped heading still counts: the fault is in the second data line, and the expected
  // number is 3.
  exchange::TextImportOptions skip;
  skip.skipFirstLine = true;
  // The fixed-format line ends before the date, which is refused as too short; in the separated
  // format a line may stop early.
  exchange::TextImportOptions fixed;
  fixed.fixedFormat = true;
  struct Case {
    const char* text;
    exchange::TextImportOptions options;
    int line;
    const char* message;
  } cases[] = {
      {"ID;NAME\r\n1;\"A\"\r\n2;\"B\r\n", skip, 3, "Missing end quote for the field NAME."},
      {"1;B\r\n", {}, 1, "Missing start quote for the field NAME."},
      {"x;\"A\"\r\n", {}, 1, "Data ('x') cannot be imported to field ID (Number) - incompatible type."},
      {"1234;\"A\"\r\n", {}, 1, "Data ('1234') too wide to fit field ID"},
      {"  1Ann           \r\n", fixed, 1, "The data ('') for field DOB is too short."},
  };
  for (const Case& c : cases) {
    Imported got = Import(dir, kQes, c.text, c.options);
    EXPECT_EQ(got.result.status, exchange::TextImportStatus::Failed) << c.text;
    EXPECT_EQ(got.result.errorLine, c.line) << c.text;
    ASSERT_FALSE(got.messages.empty());
    EXPECT_NE(got.messages.back().text.find(c.message), std::string::npos) << got.messages.back().text;
  }
}

}  // namespace
}  // namespace quendra::testing
