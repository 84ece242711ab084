// The native statistics-package files: the naming rule of each format, text
// conversion, what the writers report, and imports of bad files that must
// leave nothing behind. Real readers (pspp, readstat, pandas, openpyxl) check
// the files themselves in tests/cli/native_exports.sh.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "exchange/export_validation.h"
#include "exchange/readstat/native_names.h"
#include "exchange/readstat/readstat_reader.h"
#include "exchange/run_export.h"
#include "support/scripted_interaction.h"
#include "tests/exchange/native_formats_fixture.h"

namespace quendra::exchange {
namespace {

using testing::MakeField;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Checks variable names and text conversion for the SPSS, Stata and SAS transport formats by
// direct calls, and the closing notes and failed imports through real files in a scratch
// directory. The direct tests walk tables of input and wanted output; here fields and want line up
// by position. The file tests write a .rec, export it, and judge the outcome by the returned
// status, the messages caught by the scripted ui and the bytes on disk. The import test depends on
// order, since it cuts and garbles files that it has exported just before.
struct NameCase {
  NativeFormat format;
  int nameCase;
  std::vector<std::string> fields;
  std::vector<std::string> want;
};

TEST(NativeNames, EachFormatRenamesByItsDocumentedRule) {
  // A name already taken gets a number, and where the length is limited the number displaces
  // letters. In the .xpt row LONGNAME01 is cut to LONGNAME; LONGNAME02 is cut to the same eight
  // letters, so its last one gives way and it becomes LONGNAM1. In the first Stata row A-B turns
  // into a_b, which pushes the later A_B on to a_b1. The order of the fields therefore decides who
  // keeps the plain name.
  const std::vector<NameCase> cases{
      {NativeFormat::Sav, 2, {"AGE", "age", "Age"}, {"AGE", "age1", "Age2"}},  // SPSS names ignore case
      {NativeFormat::Sav, 0, {"1ST", "AND", "a$b", "with"}, {"V1ST", "AND_", "a_b", "with_"}},
      {NativeFormat::Dta118, 1, {"AGE", "IN", "1X", "A-B", "A_B"}, {"age", "in_", "_1x", "a_b", "a_b1"}},
      {NativeFormat::Dta118, 2, {"Age", "age"}, {"Age", "age"}},  // Stata names are case-sensitive
      {NativeFormat::Xpt, 2, {"LONGNAME01", "LONGNAME02", "age", "9A"}, {"LONGNAME", "LONGNAM1", "AGE", "_9A"}},
  };
  for (const NameCase& c : cases) {
    // The unique pointers keep the fields alive while the raw pointers in the second vector are in
    // use. Growth of this vector moves the pointers, not the fields, so the addresses taken below
    // stay valid.
    std::vector<std::unique_ptr<core::TeField>> owned;
    std::vector<const core::TeField*> fields;
    for (const std::string& n : c.fields) {
      owned.push_back(MakeField(n, core::ftInteger, 2));
      fields.push_back(owned.back().get());
    }
    EXPECT_EQ(NativeVariableNames(fields, c.format, c.nameCase), c.want) << c.fields[0];
  }
}

TEST(NativeText, ConvertsToUtf8AndCutsOnlyBetweenCharacters) {
  bool cut = false;
  // Five source bytes grow to nine: two each for the letters C6 and F8, three for the euro sign at
  // 80, one each for r and the blank. The limit is therefore tested against the converted length,
  // and 100 is far from it.
  EXPECT_EQ(NativeText("\xC6r\xF8 \x80", true, 100, cut), "\xC3\x86r\xC3\xB8 \xE2\x82\xAC");
  EXPECT_FALSE(cut);
  // Three letters would need six bytes. Two fill four of the five allowed, and the fifth byte
  // stays unused because half a character would be invalid UTF-8.
  EXPECT_EQ(NativeText("\xC6\xC6\xC6", true, 5, cut), "\xC3\x86\xC3\x86");  // not half of the third
  EXPECT_TRUE(cut);
  // Reset by hand because the call above set it; otherwise the last check would depend on whether
  // the call clears the flag.
  cut = false;
  EXPECT_EQ(NativeText("\xC6\xC6\xC6", false, 5, cut), "\xC6\xC6\xC6");  // .xpt keeps Windows-1252
  EXPECT_FALSE(cut);

  std::string out;
  // The question mark at the end is a real one in the source. It must pass as an exact conversion
  // and not be taken for a replacement character.
  EXPECT_TRUE(Utf8ToCp1252Exact("\xC3\x86r\xC3\xB8 \xE2\x82\xAC?", out));
  EXPECT_EQ(out, "\xC6r\xF8 \x80?");
  EXPECT_FALSE(Utf8ToCp1252Exact("\xE4\xB8\xAD", out));  // a character Windows-1252 cannot hold
  EXPECT_FALSE(Utf8ToCp1252Exact("\xC3", out));          // not UTF-8
}

TEST(NativeText, AsciiTextSpellsEveryWindows1252LetterInAscii) {
  struct Case {
    std::string text, want;
    bool changed;
  };
  // One byte may become several letters, so the result can be longer than the source: DF gives ss
  // and 99 gives TM. Control characters become one blank each, which is why the carriage return
  // and line feed in the last row leave two.
  const std::vector<Case> cases{
      {"Plain text 1-2", "Plain text 1-2", false},
      {"Z\xFCrich Gro\xDF\xE9", "Zurich Grosse", true},
      {"\xC6r\xF8 \xC5\xE6\xD8 \xDE\xFE\xFF", "AEro AaeO THthy", true},
      {"\x80 5 \xA9 \x99 \x8C\x9C", "EUR 5 (C) TM OEoe", true},
      {"a\tb\r\n\x81", "a b  ?", true},  // control characters and a byte with no character
  };
  for (const Case& c : cases) {
    bool changed = false;
    EXPECT_EQ(AsciiText(c.text, changed), c.want) << c.want;
    EXPECT_EQ(changed, c.changed) << c.want;
  }
  bool changed = false;
  // The counter is an int so that it can pass 0xFF and end the loop; an unsigned char would wrap
  // to 0 and run forever.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string out = AsciiText(std::string(1, static_cast<char>(b)), changed);
    // An empty result would pass the character loop below without a single comparison, so it has
    // to stop the test here.
    ASSERT_FALSE(out.empty()) << b;
    for (char ch : out) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << b;
  }
}

// What a format could not hold as written is named in the closing message.
TEST(NativeExportNotes, RoundedNumbersAndAsciiHeadersAreNamed) {
  ScratchDir dir;
  const std::string rec = dir.file("big.rec");
  // BIG has two values of 18 digits and an empty one, hence 2 values in the note. SMALL stays out
  // of it: 15 digits are still exact, and 123456789012345.0 has a sixteenth that is only a
  // trailing zero. OTHER has one long value, 1234567890123456.78. The first label is split into
  // two literals because the e would otherwise be read as part of the hex escape before it.
  testing::WriteDataFile(rec,
                         {{"BIG", core::ftFloat, 18, 0, "Gr\xF6\xDF" "e"},
                          {"SMALL", core::ftFloat, 18, 0, "Plain"},
                          {"OTHER", core::ftFloat, 20, 2, "Other"}},
                         {{{"123456789012345678", "123456789012345", "1.50"}},
                          {{"999999999999999999", "1", "1234567890123456.78"}},
                          {{"", "123456789012345.0", "2.25"}}},
                         "", "Z\xFCrich");
  const std::string rounded = "BIG (2 values), OTHER (1 value).";
  struct Case {
    ExportKind kind;
    const char* file;
    std::vector<std::string> notes;
  };
  // Only the .xpt row expects a header note, and it comes before the rounding note. The vectors
  // are compared whole, so a missing, additional or reordered note fails.
  const std::vector<Case> cases{
      {ExportKind::Sav, "big.sav", {"Numbers of more than 15 digits were rounded in the SPSS file: " + rounded}},
      {ExportKind::Dta118, "big.dta", {"Numbers of more than 15 digits were rounded in the Stata file: " + rounded}},
      {ExportKind::Xpt, "big.xpt",
       {"A SAS transport file holds only ASCII in its header: letters outside it became the nearest ASCII letters "
        "in the data file label, the label of BIG.",
        "Numbers of more than 15 digits were rounded in the SAS transport file: " + rounded}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScriptedInteraction ui;
    const ExportResult result = testing::ExportFile(ui, rec, c.kind, dir.file(c.file));
    ASSERT_EQ(result.status, ExportStatus::Exported);
    EXPECT_EQ(result.counters.notes, c.notes);
    // Calling back() on an empty vector is undefined, so the test has to stop here if no message
    // was shown.
    ASSERT_FALSE(ui.messages.empty());
    for (const std::string& note : c.notes) EXPECT_NE(ui.messages.back().text.find(note), std::string::npos);
  }
}

// Gives each test its own n.rec with two records, the second with an empty WEIGHT, and short calls
// for export and import. The tests share one ui per fixture, so messages pile up over several
// calls until a test clears them.
class NativeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = dir.file("n.rec");
    auto df = core::NewDataFileInfo();
    df->RecFileName = rec;
    df->FieldList.push_back(MakeField("ID", core::ftInteger, 3, "Id"));
    df->FieldList.push_back(MakeField("WEIGHT", core::ftFloat, 6, "Weight", 2));
    df->FieldList.push_back(MakeField("NAME", core::ftText, 10, "Name"));
    ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
    auto out = core::RecWriter::Append(*df);
    for (const auto& r : std::vector<std::vector<std::string>>{{"1", "1.50", "Ann"}, {"2", "", "Bo"}}) {
      // The fields double as the record buffer: a row is first put into FFieldText, field by
      // field, and WriteNextRecord then writes the record from df.
      for (std::size_t i = 0; i < r.size(); ++i) df->FieldList[i]->FFieldText = r[i];
      core::WriteNextRecord(*df, *out);
    }
    out->Close();
  }
  // Opens the data file afresh on every call, so a test can export several formats in turn. The
  // checks are EXPECT and not ASSERT because a fatal assertion returns without a value, which does
  // not compile in a function that returns a status.
  ExportStatus Export(ExportKind kind, const std::string& output) {
    auto df = core::NewDataFileInfo();
    df->RecFileName = rec;
    df->IsReadOnly = true;
    EXPECT_TRUE(core::OpenDataFile(ui, *df));
    ExportOptions o = DefaultExportOptions(*df, kind);
    o.outputFile = output;
    EXPECT_TRUE(ValidateExport(ui, kind, rec, o).ok);
    return RunExport(ui, *df, kind, o).status;
  }
  NativeImportResult Import(NativeFormat format, const std::string& source, const std::string& target) {
    NativeImportRequest request;
    request.format = format;
    request.sourceFile = source;
    request.dataFile = target;
    return ImportNativeFile(ui, request);
  }
  std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }

  ScratchDir dir;
  ScriptedInteraction ui;
  std::string rec;
};

TEST_F(NativeFiles, ValueLabelsOnFieldsThatAreNotWholeNumbersAreLeftOutAndReported) {
  // The check file shares the base name of n.rec. Its one label belongs to 1.5, a value that is
  // not a whole number, so the export must succeed without the labels and say so.
  WriteBytes(dir.file("n.chk"),
             "LABELBLOCK\r\n  LABEL w\r\n    1.5 \"one and a half\"\r\n  END\r\nEND\r\n\r\n"
             "WEIGHT\r\n  COMMENT LEGAL USE w\r\nEND\r\n");
  for (auto [kind, ext] : {std::pair{ExportKind::Sav, "sav"}, std::pair{ExportKind::Dta118, "dta"}}) {
    SCOPED_TRACE(ext);
    // Without this the report of the SPSS run would still be in the list and satisfy the check for
    // Stata.
    ui.messages.clear();
    EXPECT_EQ(Export(kind, dir.file(std::string("n.") + ext)), ExportStatus::Exported);
    bool reported = false;
    for (const auto& m : ui.messages) reported = reported || m.text.find("Value labels were left out") != std::string::npos;
    EXPECT_TRUE(reported);
  }
}

TEST_F(NativeFiles, ACorruptOrTruncatedFileImportsNothingAndSaysWhy) {
  ASSERT_EQ(Export(ExportKind::Sav, dir.file("good.sav")), ExportStatus::Exported);
  ASSERT_EQ(Export(ExportKind::Dta118, dir.file("good.dta")), ExportStatus::Exported);
  const std::string sav = ReadBytes(dir.file("good.sav"));
  const std::string dta = ReadBytes(dir.file("good.dta"));
  struct Bad {
    NativeFormat format;
    std::string name;
    std::string bytes;
  };
  std::string garbled = sav;
  // Bytes 64 to 399 are overwritten and the length is kept, so the file still starts as a system
  // file and fails further in, unlike the junk and empty cases.
  for (std::size_t i = 64; i < garbled.size() && i < 400; ++i) garbled[i] = static_cast<char>(0xFF);
  const std::vector<Bad> cases{
      {NativeFormat::Sav, "junk.sav", "not a system file at all"},
      {NativeFormat::Sav, "empty.sav", ""},
      {NativeFormat::Sav, "head.sav", sav.substr(0, 100)},
      {NativeFormat::Sav, "cut.sav", sav.substr(0, sav.size() - 20)},
      {NativeFormat::Sav, "garbled.sav", garbled},
      {NativeFormat::Dta118, "cut.dta", dta.substr(0, dta.size() / 2)},
      {NativeFormat::Dta118, "sav.dta", sav},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.name);
    WriteBytes(dir.file(b.name), b.bytes);
    // Every case aims at the same target, which must still be absent after each of them. The good
    // import after the loop thus starts without a data file.
    const std::string target = dir.file("back.rec");
    ui.messages.clear();
    EXPECT_EQ(Import(b.format, dir.file(b.name), target).status, NativeImportStatus::Failed);
    EXPECT_NE(LastMessage().find("could not be imported"), std::string::npos) << LastMessage();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir.file("back.chk")));
  }
  // The good files still import, and a failed import leaves an existing data file as it was.
  EXPECT_EQ(Import(NativeFormat::Sav, dir.file("good.sav"), dir.file("back.rec")).status, NativeImportStatus::Imported);
  const std::string before = ReadBytes(dir.file("back.rec"));
  // cut.sav was written by the loop above. Here the target exists already, so the failure must
  // also keep its bytes, not merely avoid creating a file.
  EXPECT_EQ(Import(NativeFormat::Sav, dir.file("cut.sav"), dir.file("back.rec")).status, NativeImportStatus::Failed);
  EXPECT_EQ(ReadBytes(dir.file("back.rec")), before);
}

}  // namespace
}  // namespace quendra::exchange
