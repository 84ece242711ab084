/*
 * Reads check files from disk the way the program meets them: with includes, in two encodings,
 * with labels taken from another data file, and applied to a data file by name. Most tests use a
 * fixture that gives them a temporary folder; they write their files there, parse them into a
 * fresh data file and compare the errors and the resulting checks. Some go through ApplyCheckFile
 * or LoadCheckFile instead, where messages land in a scripted user interface. The last two tests
 * need no folder of their own and read the example check file and the fuzz seeds from the source
 * tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "check_fixture.h"
#include "checks/apply_checks.h"
#include "checks/check_file_data.h"
#include "checks/check_writer.h"
#include "core/rec/rec_file.h"
#include "support/scripted_interaction.h"

namespace quendra::checks::test {
namespace {

namespace fs = std::filesystem;

// All tests of one process use the same folder name, so each must leave nothing behind: TearDown
// removes the folder and the next SetUp makes it anew.
class CheckFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / ("quendra-chk-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writes in binary mode so that the CR LF line ends stay as given, replaces a file of the same
  // name, and returns the full path, ready for ReadFile.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Parses a check file the way a data file beside it would use it. Both paths are set before the
  // parse, because included files and labels files are looked for in that folder. The file
  // main.rec itself is not made. Errors are left in the result instead of failing here, so that
  // tests can examine them.
  Read ReadFile(const std::string& chkPath) {
    Read r;
    r.df = MakeDatafile();
    r.df->RecFileName = dir + "/main.rec";
    r.df->ChkFileName = chkPath;
    r.reader = std::make_unique<TCheckObj>();
    r.reader->ShowLines = false;
    std::ifstream in(chkPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    r.ok = r.reader->ParseChecks(*r.df, text);
    return r;
  }
  std::string dir;
};

TEST_F(CheckFiles, IncludeInsertsTheFileAndReportsEachFilesOwnLines) {
  Write("Labels.INC", Chk({"LABELBLOCK", "LABEL yn", "1 yes", "END", "END", "NOSUCH", "END"}));
  std::string chk = Write("main.chk", Chk({"* main", "include \"labels.inc\"", "CIGS", "RANGE 1", "END"}));
  Read r = ReadFile(chk);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.df->CheckData->HasIncludeCmd);
  ASSERT_EQ(r.df->ValueLabels.size(), 1u);
  // The unknown word in the included file is reported by that file's name
  // and line; the error after it keeps its own line number in the main file.
  EXPECT_EQ(r.errors(), (std::vector<std::string>{"labels.inc, line 6: " + core::GetText(22732),
                                                  ErrorLine(4, 22714)}));
  // With the lines shown, the same places.
  r.reader->ShowLines = true;
  // A fresh data file, because the first read has already put its label set into the other one.
  auto df = MakeDatafile();
  df->ChkFileName = chk;
  std::ifstream in(chk, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(r.reader->ParseChecks(*df, text));
  const auto& lines = r.reader->ErrorLines();
  // With the lines shown the place follows the message; without them it came first, as compared
  // above.
  EXPECT_NE(std::find(lines.begin(), lines.end(), core::GetText(22732) + " in labels.inc, line 6:"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), core::Format(core::GetText(22700), {core::GetText(22714), "4"})),
            lines.end());
}

// The report as the user reads it: each message once, then its line.
TEST_F(CheckFiles, ErrorMessagesReadOnceBeforeTheirLine) {
  Write("inc.chk", Chk({"NOSUCH", "END"}));
  // An unknown word at the top level opens a block that is skipped to its END, so the MUSTENTER in
  // the first case is not reported as well. Within a field block only the faulty line itself is
  // reported. Each error takes three entries: the message, the line as it was typed, and an empty
  // one.
  const struct {
    std::vector<std::string> checks;
    std::vector<std::string> report;  // after the heading
  } cases[] = {
      {{"AGE", "END", "NOSUCH", "  MUSTENTER", "END"}, {"Unknown command in line 3:", "NOSUCH", ""}},
      {{"AGE", "  COMMENT LABELS", "END"}, {"Unknown command in line 2:", "  COMMENT LABELS", ""}},
      {{"AGE", "  MUSTENTR", "END"}, {"Unknown command in line 2:", "  MUSTENTR", ""}},
      {{"BEFORE ENTRY"}, {"Unknown command after BEFORE in line 1:", "BEFORE ENTRY", ""}},
      {{"include inc.chk"}, {"Unknown command in inc.chk, line 1:", "NOSUCH", ""}},
  };
  for (const auto& c : cases) {
    std::string chk = Write("main.chk", Chk(c.checks));
    SCOPED_TRACE(c.checks.at(0) + " ...");
    auto df = MakeDatafile();
    df->ChkFileName = chk;
    // ShowLines is left at its default here, and the expected report relies on that default
    // quoting the faulty lines.
    TCheckObj reader;
    EXPECT_FALSE(reader.ParseChecks(*df, Chk(c.checks)));
    // The heading is framed by one empty line before it and two after it; the errors follow
    // directly.
    std::vector<std::string> expected = {"", "The check file " + chk + " contains the following errors:", "", ""};
    expected.insert(expected.end(), c.report.begin(), c.report.end());
    EXPECT_EQ(reader.ErrorLines(), expected);
  }
}

TEST_F(CheckFiles, IncludeIsOneLevelSoASelfIncludeCannotLoop) {
  std::string chk = Write("self.chk", Chk({"INCLUDE self.chk", "AGE", "MUSTENTER", "END"}));
  Read r = ReadFile(chk);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{"self.chk, line 1: " + core::GetText(22732)}));
}

// Check files written on Linux are UTF-8: read as such and held as
// Windows-1252; a character Windows-1252 lacks is an error of its own line,
// in the main file and in an included one. Other files stay Windows-1252.
TEST_F(CheckFiles, Utf8CheckFilesAreConvertedAndUnstorableCharactersReported) {
  Write("inc.chk", Chk({"LABELBLOCK", "LABEL sure", "1 \"s\xE2\x9C\x93r\"", "END", "END"}));
  std::string chk = Write("utf8.chk", Chk({"LABELBLOCK", "LABEL places", "1 Hvorn\xC3\xA5r", "2 \xE2\x82\xAC", "END",
                                           "END", "INCLUDE inc.chk", "* \xE2\x9C\x93 ok"}));
  Read r = ReadFile(chk);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{
                            ErrorLine(8, "A character that Windows-1252 cannot hold (shown as \"?\")"),
                            "inc.chk, line 3: A character that Windows-1252 cannot hold (shown as \"?\")"}));
  // The set is found by name because the included file adds a set of its own to the same list.
  const core::ValueLabelSet* places = nullptr;
  for (const auto& set : r.df->ValueLabels)
    if (set && set->name == "places") places = set.get();
  ASSERT_NE(places, nullptr);
  ASSERT_EQ(places->items.size(), 2u);
  EXPECT_EQ(places->items[0].label, "Hvorn\xE5r");
  EXPECT_EQ(places->items[1].label, "\x80");

  // A file that is not valid UTF-8 is Windows-1252 as it stands.
  std::string old = Write("old.chk", Chk({"LABELBLOCK", "LABEL places", "1 Hvorn\xE5r", "END", "END"}));
  // E5 would have to start a sequence of three bytes in UTF-8, but a plain r follows, so the text
  // is not valid UTF-8 and the byte is kept as it is.
  Read o = ReadFile(old);
  EXPECT_TRUE(o.ok);
  ASSERT_EQ(o.df->ValueLabels.size(), 1u);
  EXPECT_EQ(o.df->ValueLabels[0]->items[0].label, "Hvorn\xE5r");
}

TEST_F(CheckFiles, MissingIncludeEndsTheRead) {
  std::string chk = Write("m.chk", Chk({"AGE", "END", "INCLUDE nowhere.chk", "CIGS", "MUSTENTER", "END"}));
  Read r = ReadFile(chk);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{ErrorLine(3, core::Format(core::GetText(22870), {"nowhere.chk"}))}));
  // CIGS comes after the failed include and must not have been read.
  EXPECT_FALSE(r.field("CIGS").FMustEnter);
}

TEST_F(CheckFiles, IncludeCannotBeRevised) {
  // No x.chk exists, yet the error is not the one for a missing file: in revise mode the command
  // is refused before a file is looked for.
  Read r = ReadChecks(Chk({"INCLUDE x.chk"}), nullptr, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{ErrorLine(1, 22868)}));
}

TEST_F(CheckFiles, ApplyFindsTheCheckFileInAnyLetterCaseAndSetsKeys) {
  Write("VISITS.CHK", Chk({"ID", "KEY UNIQUE 2", "END", "AGE", "KEY 4", "END"}));
  auto df = MakeDatafile();
  df->RecFileName = dir + "/visits.rec";
  // Applying must clear the checks a field already has, or this mark would survive a check file
  // that does not mention CIGS.
  df->GetField("CIGS")->FMustEnter = true;  // left over from an earlier read
  quendra::testing::ScriptedInteraction ui;
  CheckLoadResult result = ApplyCheckFile(ui, *df);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.found);
  EXPECT_TRUE(df->HasCheckFile);
  // The path takes the name as it is on disk, in capitals, not the one derived from visits.rec.
  EXPECT_EQ(df->ChkFileName, dir + "/VISITS.CHK");
  // The file uses the key numbers 2 and 4, which are closed up to 1 and 2 in the same order.
  // IndexFields holds field positions counted from zero: ID is 0 and AGE is 1.
  EXPECT_EQ(df->IndexCount, 2);
  EXPECT_EQ(df->IndexFields[1], 0);
  EXPECT_TRUE(df->IndexIsUnique[1]);
  EXPECT_EQ(df->IndexFields[2], 1);
  EXPECT_FALSE(df->GetField("CIGS")->FMustEnter);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CheckFiles, ApplyWithoutCheckFileAndWithErrors) {
  auto df = MakeDatafile();
  df->RecFileName = dir + "/none.rec";
  quendra::testing::ScriptedInteraction ui;
  CheckLoadResult none = ApplyCheckFile(ui, *df);
  // Having no check file is no failure, so callers must look at found to tell this case from a
  // file that was read.
  EXPECT_TRUE(none.ok);
  EXPECT_FALSE(none.found);
  EXPECT_FALSE(df->HasCheckFile);

  Write("bad.chk", Chk({"AGE", "RANGE 1", "END"}));
  // The same data file now points to another name, so the second call has to look for its check
  // file again.
  df->RecFileName = dir + "/bad.rec";
  CheckLoadResult bad = ApplyCheckFile(ui, *df);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.errorCount, 1);
  // The full text also has a heading, so only the message with its line number is searched for.
  EXPECT_NE(bad.errorText.find(core::Format(core::GetText(22700), {core::GetText(22714), "2"})), std::string::npos);
}

TEST_F(CheckFiles, UnreadableCheckFileIsAnErrorMessage) {
  // The name exists, so this is not the case of a missing check file: the open or the read has to
  // fail and be reported.
  fs::create_directories(dir + "/dir.chk");  // a folder where the file should be
  auto df = MakeDatafile();
  df->ChkFileName = dir + "/dir.chk";
  quendra::testing::ScriptedInteraction ui;
  CheckLoadResult r = LoadCheckFile(ui, *df);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, core::Format(core::GetText(20130), {dir + "/dir.chk"}));
}

// A labels file `name`.rec with the codes 12 "Twelve" and 3 "Three".
void MakeCodesFile(const std::string& dir, const std::string& name) {
  quendra::testing::ScriptedInteraction ui;
  {
    // The inner block ends the life of this object before the file is opened again below through a
    // new one.
    auto codes = MakeDatafile({{"CODE", core::ftInteger, 2}, {"TEXT", core::ftText, 20}});
    codes->RecFileName = dir + "/" + name + ".rec";
    // A failed ASSERT leaves only this helper. The calling test goes on and then fails at its own
    // checks.
    ASSERT_EQ(core::CreateDataFile(ui, *codes), core::CreateResult::Created);
  }
  auto codes = core::NewDataFileInfo();
  codes->RecFileName = dir + "/" + name + ".rec";
  ASSERT_TRUE(core::OpenDataFile(ui, *codes));
  // The records go in as 12, then 3, so that key order and record order differ and a test can tell
  // them apart.
  for (auto [code, text] : {std::pair{"12", "Twelve"}, std::pair{"3", "Three"}}) {
    codes->FieldList[0]->FFieldText = code;
    codes->FieldList[1]->FFieldText = text;
    core::WriteRecord(ui, *codes, core::NewRecord);
  }
  // Both fields need a key: the codes are read by key 1 and the texts by key 2. A labels file with
  // one key is an error, as the end of the next test shows.
  std::ofstream(dir + "/" + name + ".chk", std::ios::binary)
      << Chk({"CODE", "KEY 1", "END", "TEXT", "KEY 2", "END"});
}

TEST_F(CheckFiles, CommentLegalTakesLabelsFromAnotherDataFileInKeyOrder) {
  MakeCodesFile(dir, "codes");
  // The two fields name the same file, once without and once with .rec, to show that both forms
  // lead to one set.
  Read r = ReadFile(Write("main.chk", Chk({"CIGS", "COMMENT LEGAL codes SHOW", "END", "AGE",
                                           "COMMENT LEGAL codes.rec", "END"})));
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors());
  const auto& cigs = r.field("CIGS");
  EXPECT_EQ(cigs.FValueLabel, "labels from codes.rec");
  EXPECT_TRUE(cigs.FShowLegalPickList);
  ASSERT_TRUE(cigs.FValueLabelRec);
  ASSERT_EQ(cigs.FValueLabelRec->items.size(), 2u);
  // 3 comes before 12, so the order is that of numbers. Record order and text order would both put
  // 12 first.
  EXPECT_EQ(cigs.FValueLabelRec->items[0].value, "3");
  EXPECT_EQ(cigs.FValueLabelRec->items[0].label, "Three");
  EXPECT_EQ(r.field("AGE").FValueLabelRec, cigs.FValueLabelRec);  // read once, used twice
  EXPECT_EQ(r.df->ValueLabels.size(), 1u);

  Write("codes.eix", std::string(1, '\x03') + "1@0" + std::string(27, ' '));  // an index with one key only
  // codes.chk still lists two keys, so it is the index file that decides here. The message gives
  // the full path of the data file.
  Read oneKey = ReadFile(Write("one.chk", Chk({"CIGS", "COMMENT LEGAL codes", "END"})));
  EXPECT_EQ(oneKey.errors(),
            (std::vector<std::string>{ErrorLine(2, core::Format(core::GetText(22832), {dir + "/codes.rec"}))}));
}

// The check file names a labels file lower-cased and the field keeps only 40
// characters of "labels from <file>": checks written back must still find a
// file with capitals and a long name.
TEST_F(CheckFiles, WrittenChecksFindALabelsFileWithCapitalsAndALongNameAgain) {
  // "labels from " has 12 characters, this name 33 and ".rec" 4, together 49, so the 40 characters
  // kept in the field cut off the end of the file name.
  MakeCodesFile(dir, "Household_Codes_2024_Survey_Final");
  Read first = ReadFile(
      Write("main.chk", Chk({"CIGS", "COMMENT LEGAL Household_Codes_2024_Survey_Final", "END"})));
  ASSERT_TRUE(first.ok) << ::testing::PrintToString(first.errors());
  const std::string written = CheckFileText(*first.df);
  // The written text is saved in the same folder, so the labels file is again found beside it.
  Read second = ReadFile(Write("written.chk", written));
  ASSERT_TRUE(second.ok) << ::testing::PrintToString(second.errors()) << written;
  ASSERT_TRUE(second.field("CIGS").FValueLabelRec) << written;
  EXPECT_EQ(second.field("CIGS").FValueLabelRec->items.size(), 2u);
  // Writing what was read back must give the same text, so repeated saving does not alter the
  // check file.
  EXPECT_EQ(CheckFileText(*second.df), written);
}

// The example check file goes with the example questionnaire.
TEST(Example, ClinicCheckFileReadsClean) {
  // The names and types must go with the example check file; a field missing here would make its
  // block an unknown command.
  auto df = MakeDatafile({{"ID", core::ftIdNum, 5},       {"VISITDATE", core::ftDateDMY, 10},
                          {"NAME", core::ftText, 30},     {"SEX", core::ftUpperText, 1},
                          {"AGE", core::ftInteger, 3},    {"WEIGHT", core::ftFloat, 5, 1},
                          {"SMOKER", core::ftBoolean, 1}, {"CIGS", core::ftInteger, 2},
                          {"DIAGNOSIS", core::ftInteger, 2}, {"ENTERED", core::ftTodayDMY, 10}});
  std::string path = std::string(QUENDRA_SOURCE_DIR) + "/examples/clinic.chk";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The example must keep its CR LF line ends. A checkout that converts them fails here with a
  // clear cause.
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  TCheckObj reader;
  reader.ShowLines = false;
  EXPECT_TRUE(reader.ParseChecks(*df, text)) << reader.ErrorText();
  EXPECT_EQ(reader.ErrorCount(), 0);
  EXPECT_EQ(df->IndexCount, 1);
  EXPECT_TRUE(df->IndexIsUnique[1]);
  EXPECT_TRUE(df->GetField("AGE")->FMustEnter);
  EXPECT_TRUE(df->GetField("DIAGNOSIS")->FValueLabelRec);
  EXPECT_FALSE(df->GetField("SMOKER")->FJumps.empty());
}

// Every seed of the fuzz corpus must read without crashing, hanging or leaking.
TEST(FuzzCorpus, EverySeedReads) {
  std::string folder = std::string(QUENDRA_FIXTURES) + "/fuzz/chk";
  // Counted so that an empty or wrongly placed corpus folder fails the test instead of passing
  // with nothing read.
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first byte is read below, so an empty file has nothing to pick a mode with. It does not
    // count as a seed.
    if (bytes.empty()) continue;
    auto df = MakeDatafile();
    TCheckObj reader;  // as the fuzz target: the first byte picks the mode
    // Bit 0 switches revise mode and bit 1 the shown lines, so a first byte of 2 shows the lines
    // without revising and 3 does both.
    reader.ReviseMode = (bytes[0] & 1) != 0;
    reader.ShowLines = (bytes[0] & 2) != 0;
    // The mode byte is not part of the text. The result is ignored because seeds may well hold
    // faulty checks.
    reader.ParseChecks(*df, bytes.substr(1));
    ++seeds;
    // A file cut short anywhere (a block, quote or IF left open) must read too.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      auto cutDf = MakeDatafile();
      TCheckObj cutReader;
      cutReader.ShowLines = false;
      // A read may fail or succeed, but it must not report success while it has counted errors.
      EXPECT_FALSE(cutReader.ParseChecks(*cutDf, bytes.substr(1, cut)) && cutReader.ErrorCount() > 0);
    }
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace quendra::checks::test
