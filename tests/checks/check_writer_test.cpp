// The check writer against the reader: every fixture that reads without
// errors is written, read again and compared, and written once more to the
// same bytes; plus the written forms users see and saving over a check file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "check_fixture.h"
#include "checks/check_file_data.h"
#include "checks/check_file_save.h"
#include "checks/check_model_compare.h"
#include "checks/check_writer.h"

namespace quendra::checks {
namespace {

namespace fs = std::filesystem;
using test::Chk;
using test::FieldSpec;

// The fields of the check-file fuzz target and its seed files.
std::vector<FieldSpec> RoundTripFields() {
  // WEIGHT names no decimals here, so FieldSpec's default of 0 applies; the shared default list
  // gives it 1. Fixtures and inputs in this file are read against these fields, not against
  // DefaultFields.
  return {{"ID", core::ftIdNum, 5},         {"AGE", core::ftInteger, 3},       {"NAME", core::ftText, 30},
          {"SEX", core::ftUpperText, 1},    {"SMOKER", core::ftBoolean, 1},    {"WEIGHT", core::ftFloat, 5},
          {"VDATE", core::ftDateDMY, 10},   {"MDATE", core::ftDateMDY, 10},    {"YDATE", core::ftDateYMD, 10},
          {"TODAY", core::ftTodayDMY, 10},  {"Q", core::ftQuestion, 0},        {"SNDX", core::ftSoundex, 20},
          {"CIGS", core::ftInteger, 2},     {"VISITDATE", core::ftDateDMY, 10}, {"DIAGNOSIS", core::ftInteger, 1}};
}

// Opens in binary mode so that CR LF pairs and single bytes such as \xE9 come back exactly as
// stored. A file that cannot be opened gives an empty string rather than an error, so a caller
// that must tell the two apart has to check the result.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Result of one read. It owns the data file and holds copies of the error count and report,
// because the reader that produced them is gone once Read returns.
struct Model {
  std::unique_ptr<core::TDatafileInfo> df;
  bool ok = false;
  int errors = 0;
  std::string report;
};

// Unlike test::ReadChecks, this uses the longer round-trip field list and keeps no reader. With
// keepComments the check data gets an empty TopComments value before parsing, which the test of
// kept comments relies on.
Model Read(const std::string& text, bool revise, bool keepComments = false) {
  Model m;
  m.df = test::MakeDatafile(RoundTripFields());
  if (keepComments) EnsureCheckData(*m.df).TopComments.emplace();
  TCheckObj reader;
  reader.ShowLines = false;
  reader.ReviseMode = revise;
  m.ok = reader.ParseChecks(*m.df, text);
  m.errors = reader.ErrorCount();
  m.report = reader.ErrorText();
  return m;
}

// One list of check files drives the round trip (and seeds the fuzz target).
const char* const kRoundTripFiles[] = {"clinic.chk",
                                       "commands.chk",
                                       "fields.chk",
                                       "labels.chk",
                                       "roundtrip_fields.chk",
                                       "roundtrip_commands.chk",
                                       "roundtrip_label_texts.chk",
                                       "roundtrip_names_and_cuts.chk"};

// Four steps per file and mode: read, write, read the written text, write again. The written text
// is not compared with the original, since the writer may choose another layout for the same
// checks; what must hold is that the second model equals the first and that the second writing
// gives the same bytes as the first.
TEST(CheckWriterRoundTrip, EveryCleanFixtureReadsBackToTheSameChecksAndBytes) {
  for (const char* name : kRoundTripFiles) {
    const std::string original = ReadFile(fs::path(QUENDRA_FIXTURES) / "fuzz" / "chk" / name);
    // ReadFile turns a missing fixture into an empty string, so without this stop a wrong path
    // could pass as a file that has no checks.
    ASSERT_FALSE(original.empty()) << name;
    for (bool revise : {false, true}) {
      SCOPED_TRACE(std::string(name) + (revise ? " (revise mode)" : ""));
      Model first = Read(original, revise);
      ASSERT_TRUE(first.ok && first.errors == 0) << first.report;
      const std::string written = CheckFileText(*first.df);
      Model second = Read(written, revise);
      ASSERT_TRUE(second.ok && second.errors == 0) << second.report << "\n" << written;
      // The comparison returns a description of the first mismatch or an empty string, so a
      // failure prints what differs, followed by the written text.
      EXPECT_EQ(CheckModelDifference(*first.df, *second.df), "") << written;
      EXPECT_EQ(CheckFileText(*second.df), written);
    }
  }
}

// Comments are not settings, so the written text is searched for them directly: one line from the
// top of the file and one from inside a label set, the latter with the indentation of a label
// entry. Comparing the models after a second read then covers the rest.
TEST(CheckWriterRoundTrip, RevisingKeepsTopCommentsAndCommentEntries) {
  const std::string original = ReadFile(fs::path(QUENDRA_FIXTURES) / "fuzz" / "chk" / "roundtrip_fields.chk");
  Model first = Read(original, true, true);
  ASSERT_TRUE(first.ok) << first.report;
  const std::string written = CheckFileText(*first.df);
  EXPECT_NE(written.find("* Keys, ranges, legal values, jumps, labels and TYPE statements.\r\n"), std::string::npos);
  EXPECT_NE(written.find("    * a comment entry in a label set\r\n"), std::string::npos);
  Model second = Read(written, true, true);
  EXPECT_EQ(CheckModelDifference(*first.df, *second.df), "");
}

// The missing value in a LET: written, read and written again to the same
// bytes, and read back to the same expression.
TEST(CheckWriterRoundTrip, LetWithTheMissingValueIsWrittenTheSameWayTwice) {
  // A lone _M keeps its spelling, upper or lower case, while _M inside a longer expression is
  // turned into a point. So "_M + 1" becomes ". + 1", and "AGE = _M" becomes "AGE =  ." with a
  // second blank before the point. The reader makes this change, so readBack must equal what
  // stands after the equal sign in the written line.
  const struct {
    const char* let;
    const char* written;
    const char* readBack;  // the expression read from the written file
  } cases[] = {
      {"LET CIGS = _M", "    LET CIGS=_M", "_M"},
      {"CIGS = _m", "    CIGS=_m", "_m"},
      {"LET CIGS = _M + 1", "    LET CIGS=. + 1", ". + 1"},
      {"LET CIGS = IF(AGE = _M, 1, 2)", "    LET CIGS=IF(AGE =  ., 1, 2)", "IF(AGE =  ., 1, 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.let);
    Model first = Read(Chk({"AGE", "AFTER ENTRY", c.let, "END", "END"}), false);
    ASSERT_TRUE(first.ok && first.errors == 0) << first.report;
    const std::string written = CheckFileText(*first.df);
    // The line breaks on both sides make this a whole-line match, so the indentation counts and a
    // longer expression that merely starts the same way does not pass.
    EXPECT_NE(written.find(std::string("\r\n") + c.written + "\r\n"), std::string::npos) << written;
    Model second = Read(written, false);
    ASSERT_TRUE(second.ok && second.errors == 0) << second.report;
    EXPECT_EQ(second.df->GetField("AGE")->FAfterCmds->Items.at(0).LetExpr, c.readBack);
    EXPECT_EQ(CheckFileText(*second.df), written);
  }
}

// The written form of single settings, as users read it in the check file.
struct FormCase {
  const char* what;
  std::vector<std::string> input;
  std::vector<std::string> expectedLines;  // must appear, in this order, as whole lines
};

// Each input is read without errors and written, and the expected lines are then looked for in
// order; other lines may stand between them. Several rows show the writer's own choices: TYPE=W
// comes out as TYPE=WARNING, and key numbers 3 and 5 come out as 1 and 2, with AGE keeping the
// lower one although the ID block is written first.
TEST(CheckWriter, WritesSettingsInTheirUsualForm) {
  const FormCase cases[] = {
      {"range and a legal value", {"AGE", "RANGE 1 5", "LEGAL 9 END", "END"},
       {"AGE", "  RANGE 1 5", "  LEGAL", "    9", "  END", "END"}},
      {"help text with a line break",
       {"AGE", "AFTER ENTRY", "HELP \"one\\ntwo\" TYPE=W", "END", "END"},
       {"  AFTER ENTRY", "    HELP \"one\\ntwo\" TYPE=WARNING", "  END"}},
      {"colour number", {"BEFORE FILE", "COLOR QUESTION 30", "END"}, {"BEFORE FILE", "  COLOR QUESTION 30", "END"}},
      {"missing value in an expression",
       {"AGE", "AFTER ENTRY", "LET CIGS = IF(AGE = _M, 1, 2)", "END", "END"}, {"    LET CIGS=IF(AGE =  ., 1, 2)"}},
      {"a name holding _M stays whole",
       {"BEFORE FILE", "DEFINE AGE_MAX ###", "END", "AGE", "AFTER ENTRY", "CIGS = AGE_MAX", "END", "END"},
       {"    CIGS=AGE_MAX"}},
      {"legal value with a blank", {"NAME", "LEGAL \"a b\" c END", "END"}, {"  LEGAL", "    \"a b\"", "    c", "  END"}},
      {"keys keep their slots", {"AGE", "KEY UNIQUE 3", "END", "ID", "KEY 5", "END"},
       {"ID", "  KEY 2", "END", "", "AGE", "  KEY UNIQUE 1", "END"}},
      {"TYPE COMMENT to another field only", {"AGE", "TYPE COMMENT NAME", "END"}, {"AGE", "  TYPE COMMENT NAME", "END"}},
      {"Float variables without decimals keep their point",
       {"BEFORE FILE", "DEFINE v ##.", "DEFINE w .", "DEFINE x #####", "END"},
       {"BEFORE FILE", "  DEFINE v ##.", "  DEFINE w .", "  DEFINE x #####", "END"}},
      {"set names lose the inline and library markers, unused sets are kept",
       {"LABELBLOCK", "LABEL spare$", "1 One", "END", "LABEL lib\x08$\x08\xA4", "2 Two", "END", "END", "AGE",
        "COMMENT LEGAL USE lib\xA4", "END"},
       {"LABELBLOCK", "  LABEL lib", "    2  Two", "  END", "  LABEL spare", "    1  One", "  END", "END", "AGE",
        "  COMMENT LEGAL USE lib", "END"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = Read(Chk(c.input), false);
    ASSERT_TRUE(m.ok && m.errors == 0) << m.report;
    std::vector<std::string> lines = WriteCheckText(*m.df);
    auto at = lines.begin();
    for (const auto& expected : c.expectedLines) {
      // The search starts where the previous match ended, which is what enforces the order of the
      // expected lines.
      at = std::find(at, lines.end(), expected);
      ASSERT_NE(at, lines.end()) << "missing line \"" << expected << "\" in\n" << JoinLines(lines);
      // Stepping past the match makes repeated lines count separately. The label row expects "
      // END" twice; without this step one such line would satisfy both.
      ++at;
    }
  }
}

// The sets are placed in the data file by hand, so no label library has to be read. Only the
// library set that a field refers to may reach the text, in contrast to the unused set from the
// file's own LABELBLOCK, which the test above expects to be kept.
TEST(CheckWriter, LibrarySetUsedByAFieldGoesIntoTheLabelBlockWithoutItsMarker) {
  Model m = Read(Chk({"SEX", "MUSTENTER", "END"}), false);
  auto library = std::make_shared<core::ValueLabelSet>();
  library->name = std::string("sexes") + kLibraryMarker;
  library->items = {{"M", "Male"}, {"F", "Female"}};
  auto unusedLibrary = std::make_shared<core::ValueLabelSet>();
  unusedLibrary->name = std::string("other") + kLibraryMarker;
  unusedLibrary->items = {{"1", "x"}};
  m.df->ValueLabels = {library, unusedLibrary};
  // The field refers to its set both by name and by pointer. The name still carries the library
  // marker here, so the expected USE line also shows that the marker is dropped there.
  m.df->GetField("SEX")->FValueLabel = library->name;
  m.df->GetField("SEX")->FValueLabelRec = library;
  const std::string text = CheckFileText(*m.df);
  EXPECT_NE(text.find("LABELBLOCK\r\n  LABEL sexes\r\n    M  Male\r\n    F  Female\r\n  END\r\nEND\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  COMMENT LEGAL USE sexes\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("other"), std::string::npos) << text;
}

// Gives each test a folder of its own holding just one small check file, so that counting the
// folder's entries reveals any work file or backup a save leaves behind.
class CheckFileSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quendra-chk-save-" + std::to_string(::getpid()));
    // Clears what an aborted run with the same process id may have left; stray files would upset
    // the counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    chk_ = (dir_ / "study.chk").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads or replaces the file.
    std::ofstream(chk_, std::ios::binary) << "AGE\r\n  MUSTENTER\r\nEND\r\n";
  }
  void TearDown() override {
    // The hook is set through a free function and outlives the fixture object. Left in place, it
    // would make saves in later tests fail too.
    SetSaveWriteHook(nullptr);
    fs::remove_all(dir_);
  }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
  std::string chk_;
};

TEST_F(CheckFileSaveTest, KeepsThePreviousFileAsBakOnlyWhenAsked) {
  ASSERT_TRUE(SaveCheckText(chk_, "NEW1\r\n", false).ok);
  EXPECT_EQ(ReadFile(chk_), "NEW1\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "study.bak"));
  // An existing backup is planted so that the next save has to replace it: afterwards study.bak
  // must hold NEW1, the text that was current just before that save.
  std::ofstream(dir_ / "study.bak") << "older backup";
  ASSERT_TRUE(SaveCheckText(chk_, "NEW2\r\n", true).ok);
  EXPECT_EQ(ReadFile(chk_), "NEW2\r\n");
  EXPECT_EQ(ReadFile(dir_ / "study.bak"), "NEW1\r\n");
  EXPECT_EQ(FileCount(), 2u);  // no work file left behind
}

// The hook stands in for a failing write by returning false. A backup is asked for as well, so the
// final count of one file shows that neither a backup nor a work file remains.
TEST_F(CheckFileSaveTest, AFailedWriteLeavesTheCheckFileAndNoWorkFile) {
  SetSaveWriteHook([](const std::string&) { return false; });
  SaveCheckResult r = SaveCheckText(chk_, "NEW\r\n", true);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("study.chk"), std::string::npos);
  EXPECT_EQ(ReadFile(chk_), "AGE\r\n  MUSTENTER\r\nEND\r\n");
  EXPECT_EQ(FileCount(), 1u);
}

// Saving a check file read as UTF-8 writes UTF-8 again (with its byte-order
// mark when it had one): the user's file is not turned into Windows-1252.
TEST_F(CheckFileSaveTest, SavingKeepsTheEncodingTheFileWasReadIn) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string mark;   // at the start of the file
    std::string label;  // the label's bytes in the file
  } cases[] = {
      {"Windows-1252", "", "Caf\xE9"},
      {"UTF-8", "", "Caf\xC3\xA9"},
      {"UTF-8 with a byte-order mark", bom, "Caf\xC3\xA9"},
      {"UTF-8 with a byte-order mark, all ASCII", bom, "Cafe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(chk_, std::ios::binary | std::ios::trunc)
        << c.mark << "LABELBLOCK\r\n  LABEL places\r\n    1  " << c.label << "\r\n  END\r\nEND\r\n";
    // The raw bytes go to the reader, which works out the encoding itself. In memory labels are
    // Windows-1252, which is why the entry added below uses the single byte \xE7 in every case.
    Model read = Read(ReadFile(chk_), false);
    ASSERT_TRUE(read.ok && read.errors == 0) << read.report;
    ASSERT_EQ(read.df->ValueLabels.size(), 1u);
    // An edit before the save: a second entry.
    read.df->ValueLabels[0]->items.push_back({"2", "Gar\xE7on"});
    // SaveCheckFile takes no path and writes to the name in the data file. MakeDatafile filled in
    // a fixed path elsewhere, so it must be pointed at the test's file first.
    read.df->ChkFileName = chk_;
    ASSERT_TRUE(SaveCheckFile(*read.df, false).ok);

    const std::string saved = ReadFile(chk_);
    EXPECT_EQ(saved.rfind(bom, 0) == 0, !c.mark.empty()) << saved;
    // UTF-8 is expected if the label has the lead byte \xC3 or the file had a mark. The all-ASCII
    // case depends on the mark alone: its added label must be written as \xC3\xA7, not \xE7.
    const bool utf8 = c.label.find('\xC3') != std::string::npos || !c.mark.empty();
    EXPECT_NE(saved.find("    1  " + c.label + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find(utf8 ? "    2  Gar\xC3\xA7on\r\n" : "    2  Gar\xE7on\r\n"),
              std::string::npos)
        << saved;
    Model again = Read(saved, false);
    ASSERT_TRUE(again.ok && again.errors == 0) << again.report;
    EXPECT_EQ(CheckModelDifference(*read.df, *again.df), "");
  }
}

// Windows-1252 text whose bytes the reader would take for UTF-8 cannot be
// written as it stands: it goes out as UTF-8 with a byte-order mark.
TEST(CheckFileEncoding, TextThatWouldReadAsUtf8IsWrittenAsUtf8) {
  // In memory \xC3\xA9 is two Windows-1252 characters, but as bare bytes in a file the same pair
  // would be read as one UTF-8 character. A lone \xE9 followed by a line break is not valid UTF-8,
  // so that text goes out unchanged.
  const std::string text = "LABELBLOCK\r\n  LABEL x\r\n    1  Caf\xC3\xA9\r\n  END\r\nEND\r\n";
  EXPECT_EQ(EncodeCheckText("AGE\r\n  Caf\xE9\r\n", CheckFileEncoding::Cp1252),
            "AGE\r\n  Caf\xE9\r\n");
  const std::string bytes = EncodeCheckText(text, CheckFileEncoding::Cp1252);
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
  Model m = Read(bytes, false);
  ASSERT_TRUE(m.ok && m.errors == 0) << m.report;
  ASSERT_EQ(m.df->ValueLabels.size(), 1u);
  // Still the two characters from before, not the single \xE9 that reading the bare bytes would
  // have given.
  EXPECT_EQ(m.df->ValueLabels[0]->items[0].label, "Caf\xC3\xA9");
}

// The parent folder does not exist, so the save has to report failure with a text of its own
// instead of creating the folder.
TEST_F(CheckFileSaveTest, AMissingFolderFailsWithAMessage) {
  SaveCheckResult r = SaveCheckText((dir_ / "nowhere" / "x.chk").string(), "X\r\n", true);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
}

}  // namespace
}  // namespace quendra::checks
