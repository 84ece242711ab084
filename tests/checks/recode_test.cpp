// Recode: the commands on every record, the backup and notes, bad command
// files and failing commands, and the rewrite killed at random moments.

#include <gtest/gtest.h>

#include <filesystem>

#include "checks/recode.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_sample.h"
#include "core/rec/rec_writer.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "core/tools/tools_kill_support.h"
#include "support/scripted_interaction.h"

namespace quendra::checks {
namespace {

namespace fs = std::filesystem;
using core::Format;
using core::GetText;
using testing::AgreeingInteraction;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

const std::string kFixtures = std::string(QUENDRA_FIXTURES) + "/tools/";

std::vector<std::string> Records(const std::string& rec) {
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = rec;
  df->IsReadOnly = true;
  EXPECT_TRUE(core::OpenDataFile(ui, *df));
  std::vector<std::string> out;
  auto in = core::RecReader::Open(*df);
  while (in && core::ReadNextRecord(*df, *in)) {
    std::string line;
    for (const auto& f : df->FieldList) line += f->FFieldText + "|";
    out.push_back(line + (df->CurRecDeleted ? "?" : ""));
  }
  return out;
}

class RecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kFixtures + "visits.rec", rec);
    original = ReadBytes(rec);
  }
  RecodeResult Recode(ScriptedInteraction& ui, const std::string& commands) {
    WriteBytes(cmd, commands);
    return RecodeDataFile(ui, {rec, cmd});
  }
  void ExpectUnchanged() const {
    EXPECT_EQ(ReadBytes(rec), original);
    EXPECT_FALSE(fs::exists(dir.file("visits.old.rec")));
    EXPECT_FALSE(fs::exists(dir.file("visits.re$")));
  }
  std::string LastMessage(const ScriptedInteraction& ui) const {
    return ui.messages.empty() ? std::string() : ui.messages.back().text;
  }
  ScratchDir dir;
  std::string rec = dir.file("visits.rec"), cmd = dir.file("recode.chk"), original;
};

const char* const kCommands =
    "RECODEBLOCK\r\n"
    "  IF ISBLANK(AGE) THEN\r\n"
    "    LET AGE = 0\r\n"
    "  ENDIF\r\n"
    "  IF AGE >= 18 THEN\r\n"
    "    LET SEX = \"N\"\r\n"
    "    EXIT\r\n"
    "  ENDIF\r\n"
    "  LET NAME = \"Child \" + NAME\r\n"
    "  CLEAR WEIGHT\r\n"
    "  HELP \"ignored here\"\r\n"
    "  LET WEIGHT = 2.5 * 3\r\n"
    "END\r\n";

TEST_F(RecodeTest, CommandsRunOnEveryRecordAndTheNotesKeepThem) {
  ScriptedInteraction ui;
  ui.answers = {core::mbOK};
  RecodeResult r = Recode(ui, kCommands);
  ASSERT_EQ(r.status, RecodeStatus::Recoded) << LastMessage(ui);
  std::vector<std::string> expected = {
      "1|Ann|34|61.50|N|",                 // adult: SEX set, then EXIT
      "2|Child Bob|0|7.50|N|?",            // blank AGE became 0; deleted stays deleted
      "3|Cecilia|71||N|",                  // adult, already N: still counted as changed
      "4|Child Dan|5|7.50|Y|?",
      "5||0|7.50||",                       // "Child " + an empty NAME is missing: empty
  };
  EXPECT_EQ(Records(rec), expected);
  EXPECT_EQ(r.changed, 5);
  EXPECT_EQ(r.backupName, dir.file("visits.old.rec"));
  EXPECT_EQ(ReadBytes(r.backupName), original);
  EXPECT_NE(LastMessage(ui).find(Format(GetText(23522), {rec, "5", r.backupName})), std::string::npos);
  std::string notes = ReadBytes(dir.file("visits.not"));
  EXPECT_NE(notes.find(Format(GetText(23526), {"5"}) + "\r\nRECODEBLOCK\r\n  IF ISBLANK(AGE) THEN\r\n    LET AGE=0\r\n"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("  CLEAR WEIGHT\r\n"), std::string::npos);
  EXPECT_NE(notes.find("\r\nEND\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.file("visits.re$")));

  // A second recode replaces the backup with the file as it was before it.
  std::string once = ReadBytes(rec);
  ScriptedInteraction again;
  again.answers = {core::mbOK};
  ASSERT_EQ(Recode(again, "RECODEBLOCK\r\n  * nothing\r\nEND\r\n").status, RecodeStatus::Recoded);
  EXPECT_EQ(ReadBytes(dir.file("visits.old.rec")), once);
  EXPECT_EQ(ReadBytes(rec), once);
}

TEST_F(RecodeTest, BadCommandFilesChangeNothing) {
  struct Case {
    std::string commands, message;
  };
  const std::vector<Case> cases = {
      {"RECODEBLOCK\r\n  LET NOSUCH = 1\r\n  IF AGE > THEN\r\nEND\r\n", Format(GetText(23510), {cmd})},
      {"AGE\r\n  RANGE 1 5\r\nEND\r\n", Format(GetText(23512), {cmd})},
  };
  for (const Case& c : cases) {
    ScriptedInteraction ui;
    RecodeResult r = Recode(ui, c.commands);
    EXPECT_EQ(r.status, RecodeStatus::Failed);
    EXPECT_EQ(LastMessage(ui).rfind(c.message, 0), 0u) << LastMessage(ui);
    ExpectUnchanged();
  }
  // The errors are listed with their lines.
  ScriptedInteraction ui;
  RecodeResult r = Recode(ui, cases[0].commands);
  EXPECT_NE(r.errorReport.find("2"), std::string::npos) << r.errorReport;
  ScriptedInteraction missing;
  EXPECT_EQ(RecodeDataFile(missing, {rec, dir.file("none.chk")}).status, RecodeStatus::Failed);
  EXPECT_EQ(LastMessage(missing), Format(GetText(22114), {dir.file("none.chk")}));
}

// The message names the command file once, then each error with its line.
TEST_F(RecodeTest, ACommandFileWithErrorsIsNamedOnce) {
  ScriptedInteraction ui;
  EXPECT_EQ(Recode(ui, "RECODEBLOCK\r\n  COMMENT X\r\n  AGE = 1\r\nEND\r\nNOSUCH\r\n").status, RecodeStatus::Failed);
  EXPECT_EQ(LastMessage(ui), "The recode file " + cmd + " has errors and cannot be applied\r\r" +
                                 "Unknown command in line 2:\r\n  COMMENT X\r\n\r\n"
                                 "Unknown command in line 5:\r\nNOSUCH\r\n");
}

TEST_F(RecodeTest, AFailingCommandStopsAndReplacesNothing) {
  struct Case {
    std::string commands, messagePart;
  };
  const std::vector<Case> cases = {
      {"RECODEBLOCK\r\n  LET AGE = 1000\r\nEND\r\n", Format(GetText(23502), {"AGE"})},
      {"RECODEBLOCK\r\n  LET AGE = \"abc\"\r\nEND\r\n", Format(GetText(23500), {"'abc'", "AGE"})},
      {"RECODEBLOCK\r\n  IF AGE + 1 THEN\r\n    CLEAR NAME\r\n  ENDIF\r\nEND\r\n", GetText(23318)},
      {"RECODEBLOCK\r\n  IF AGE > 40 THEN\r\n    CLEAR NAME\r\n  ENDIF\r\nEND\r\n", GetText(21672)},
  };
  for (const Case& c : cases) {
    ScriptedInteraction ui;
    ui.answers = {core::mbOK};
    EXPECT_EQ(Recode(ui, c.commands).status, RecodeStatus::Failed) << c.commands;
    EXPECT_NE(LastMessage(ui).find(c.messagePart), std::string::npos) << LastMessage(ui);
    ExpectUnchanged();
  }
}

TEST_F(RecodeTest, CancelAtTheEndChangesNothing) {
  ScriptedInteraction ui;  // Cancel to 23520
  EXPECT_EQ(Recode(ui, kCommands).status, RecodeStatus::Cancelled);
  EXPECT_EQ(LastMessage(ui), Format(GetText(23524), {rec}));
  ExpectUnchanged();
  EXPECT_FALSE(fs::exists(dir.file("visits.not")));
}

TEST(RecodeCrash, KilledAtRandomMomentsLeavesOriginalOrCompleteFile) {
  ScratchDir dir;
  const std::string rec = dir.file("sample.rec"), cmd = dir.file("let.chk");
  AgreeingInteraction make;
  core::SampleOptions options;
  options.records = 20000;
  ASSERT_TRUE(core::WriteSampleDataFile(make, rec, options));
  const std::string original = ReadBytes(rec);
  const std::string commands = "RECODEBLOCK\r\n  LET GRP = 7\r\nEND\r\n";
  auto prepare = [&] {
    for (const auto& e : fs::directory_iterator(dir.file(""))) fs::remove(e.path());
    WriteBytes(rec, original);
    WriteBytes(cmd, commands);
  };
  auto tool = [&] {
    AgreeingInteraction ui;
    RecodeDataFile(ui, {rec, cmd});
  };
  prepare();
  auto took = testing::TimeInChild(tool);
  const std::string expected = ReadBytes(rec);
  ASSERT_NE(expected, original);
  testing::KillReport report = testing::KillAtRandomPoints(20, 2 * took, 21, prepare, tool, rec, original, expected,
                                                           [](const std::string& p) { return ReadBytes(p); });
  EXPECT_EQ(report.kept + report.replaced, 20);
  std::cout << "  kept " << report.kept << ", replaced " << report.replaced << " (a run takes " << took.count()
            << " us)\n";
}

// Every value is written back as the record writer writes it, whether the
// commands changed it or not: whole numbers plainly, "," in a float as ".",
// texts as read (trimmed) and left-aligned; a deleted record keeps its mark.
TEST(RecodeValues, UntouchedValuesAreWrittenInTheirStoredForm) {
  ScratchDir dir;
  const std::string rec = dir.file("forms.rec"), cmd = dir.file("forms.chk");
  {
    ScriptedInteraction ui;
    auto df = core::NewDataFileInfo();
    df->RecFileName = rec;
    df->FieldList.push_back(testing::MakeField("N", core::ftInteger, 4, "N"));
    df->FieldList.push_back(testing::MakeField("W", core::ftFloat, 5, "W", 1));
    df->FieldList.push_back(testing::MakeField("T", core::ftText, 6, "T"));
    ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
    auto out = core::RecWriter::Append(*df);
    ASSERT_TRUE(out);
    // N (4), W (5), T (6) as typed by hand.
    out->Write("  +5" "  1,5" "  x   " "!\r\n"
               "-007" " -0.5" "ab    " "?\r\n"
               "  -0" "     " "      " "!\r\n"
               "0012" "  ,7 " " y y  " "!\r\n");
    out->Close();
  }
  const std::string header = ReadBytes(rec).substr(0, ReadBytes(rec).find("  +5"));
  WriteBytes(cmd, "RECODEBLOCK\r\n  * nothing\r\nEND\r\n");
  AgreeingInteraction ui;
  ASSERT_EQ(RecodeDataFile(ui, {rec, cmd}).status, RecodeStatus::Recoded);
  EXPECT_EQ(ReadBytes(rec), header +
                                "   5" "  1.5" "x     " "!\r\n"
                                "  -7" " -0.5" "ab    " "?\r\n"
                                "   0" "     " "      " "!\r\n"
                                "  12" "   .7" "y y   " "!\r\n");
}

}  // namespace
}  // namespace quendra::checks
