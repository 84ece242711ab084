// The consistency check: the records each check reports, the block reader's
// errors, the stops, and the report's layout.

#include <gtest/gtest.h>

#include <filesystem>

#include "checks/consistency.h"
#include "core/clock.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::checks {
namespace {

namespace fs = std::filesystem;
using core::Format;
using core::GetText;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// The expected failures, record numbers and record count below depend on the contents of the
// visits files in this folder, so a change to them means recounting the expectations.
const std::string kFixtures = std::string(QUENDRA_FIXTURES) + "/tools/";

// The failure line(s) of the check named `name` in a report, joined.
std::string FailuresOf(const std::string& report, const std::string& name) {
  // The name must fill a whole line, so a check called "must" is not found inside a longer name or
  // an expression. After the name comes the line with the check's expression, and the first blank
  // line after it ends that heading, so the failure text starts four characters past that point.
  std::size_t at = report.find("\r\n" + name + "\r\n");
  // A visible marker instead of an empty string lets a failed comparison tell a check that is
  // absent from one that has no text.
  if (at == std::string::npos) return "(no check " + name + ")";
  std::size_t start = report.find("\r\n\r\n", at) + 4;
  std::size_t end = report.find(std::string(80, '-'), start);
  // When no dashed line follows, end is npos and the huge length makes substr take everything up
  // to the end of the report.
  std::string text = report.substr(start, end - start);
  std::string joined;
  // Dropping the line breaks undoes the wrapping. Nothing has to be put back, since a wrapped line
  // keeps the blank after its last comma.
  for (char c : text)
    if (c != '\r' && c != '\n') joined += c;
  return joined;
}

// Gives each test its own copy of the data file and, beside it under the same base name, its check
// file, so that a test can damage either one without touching the fixtures.
class ConsistencyTest : public ::testing::Test {
 protected:
  // copy_file throws if the target exists, so the scratch folder must not hold a visits.rec yet.
  void SetUp() override {
    fs::copy_file(kFixtures + "visits.rec", rec);
    own = ReadBytes(kFixtures + "consistency.chk");
    WriteBytes(chk, own);
  }
  // The data file is fixed and the file with the checks is a parameter, because the checks may
  // come from a file other than the data file's own visits.chk.
  ConsistencyResult Run(ScriptedInteraction& ui, const std::string& checks) {
    return RunConsistencyCheck(ui, {rec, checks});
  }
  // The guard matters because back() on an empty list is undefined, and this is also called to
  // explain a failed assertion when there may be no message.
  std::string LastMessage(const ScriptedInteraction& ui) const {
    return ui.messages.empty() ? std::string() : ui.messages.back().text;
  }
  ScratchDir dir;
  // These initialisers call dir.file, and members are built in the order of declaration, so dir
  // has to stay above them.
  std::string rec = dir.file("visits.rec"), chk = dir.file("visits.chk"), own;
};

TEST_F(ConsistencyTest, ReportsExactlyTheFailingRecords) {
  // The report head carries the date and time, so the clock is held still to make the text
  // predictable.
  core::ScopedClock clock(core::DateTime{2026, 3, 5, 9, 7, 0});
  ScriptedInteraction ui;
  ConsistencyResult r = Run(ui, chk);
  ASSERT_EQ(r.status, ConsistencyStatus::Reported) << LastMessage(ui);
  const std::string prefix = GetText(23334) + " NAME = ";
  struct Case {
    const char* check;
    std::string failures;
  };
  // A record is named by its NAME value, or by its number as in (#5). The built-in tests add the
  // field in brackets, with the stored value for range and legal failures and without one for a
  // field that must be entered.
  const std::vector<Case> cases = {
      {"Age known", prefix + "Bob, (#5)"},
      {"Adult", prefix + "Dan"},
      {"ranges", prefix + "Dan (AGE=5)"},
      {"legal", prefix + "Dan (WEIGHT=20.25)"},  // 61.50 equals the legal 61.5 as a value
      {"must", prefix + "Bob (WEIGHT), Cecilia (WEIGHT), (#5) (WEIGHT)"},
      {"rl", GetText(23336)},  // WEIGHT has legal values but no range: never both
  };
  for (const Case& c : cases) EXPECT_EQ(FailuresOf(r.report, c.check), c.failures) << c.check;
  // Counts records and not entries: the lists above hold eight entries, but they come from just
  // Bob, Cecilia, Dan and (#5). Five of the six checks have failures, as "rl" passes.
  EXPECT_EQ(r.failingRecords, 4);
  EXPECT_EQ(r.failedChecks, 5);
  // Compared as a prefix up to the first check's expression. The paths are absolute, and the day
  // has no leading zero.
  std::string head = Format(GetText(23322), {fs::absolute(rec).string()}) + "\r\n" +
                     Format(GetText(23324), {fs::absolute(chk).string()}) + "\r\n5 Mar 2026 09:07\r\n\r\n" +
                     GetText(23326) + " " + GetText(23330) + " NAME\r\n" + Format(GetText(23332), {"NAME"}) +
                     "\r\n\r\n" + std::string(80, '-') + "\r\nAge known\r\nNOT ISBLANK(AGE)\r\n\r\n";
  EXPECT_EQ(r.report.substr(0, head.size()), head);
  EXPECT_EQ(ReadBytes(rec), ReadBytes(kFixtures + "visits.rec"));  // only read
}

TEST_F(ConsistencyTest, WithoutReportFieldRecordsAreNumbered) {
  std::string checks = dir.file("numbered.chk");
  // A record fails when its expression is false. The ISBLANK part lets records with an empty
  // WEIGHT pass, and with no REPORT line the one that fails is listed as record number 1.
  WriteBytes(checks, "CONSISTENCYBLOCK\r\n  CHECK weight (ISBLANK(WEIGHT)) OR (WEIGHT < 50)\r\nEND\r\n");
  ScriptedInteraction ui;
  ConsistencyResult r = Run(ui, checks);
  ASSERT_EQ(r.status, ConsistencyStatus::Reported) << LastMessage(ui);
  EXPECT_EQ(FailuresOf(r.report, "weight"), GetText(23334) + " " + GetText(23328) + " 1");
  EXPECT_NE(r.report.find(GetText(23326) + " " + GetText(23328) + "\r\n"), std::string::npos);
}

TEST_F(ConsistencyTest, BlockErrorsNameFileAndLine) {
  struct Case {
    std::string text, message;
  };
  const std::string f = dir.file("bad.chk");
  const std::vector<Case> cases = {
      {"AGE\r\nEND\r\n", Format(GetText(22844), {f})},
      {"CONSISTENCYBLOCK\r\n  REPORT NOSUCH\r\nEND\r\n", Format(GetText(22846), {f, "NOSUCH", "2"})},
      {"* top\r\nCONSISTENCYBLOCK\r\n\r\n  CHECK\r\nEND\r\n", Format(GetText(22848), {f, "4"})},
      {"CONSISTENCYBLOCK\r\n  CHECK lonely\r\nEND\r\n", Format(GetText(22850), {f, "2"})},
  };
  for (const Case& c : cases) {
    WriteBytes(f, c.text);
    ScriptedInteraction ui;
    EXPECT_EQ(Run(ui, f).status, ConsistencyStatus::Failed);
    EXPECT_EQ(LastMessage(ui), c.message) << c.text;
  }
  // A well-formed block without checks is no reading error, but it still fails the run with a
  // message of its own.
  WriteBytes(f, "CONSISTENCYBLOCK\r\nEND\r\n");
  ScriptedInteraction none;
  EXPECT_EQ(Run(none, f).status, ConsistencyStatus::Failed);
  EXPECT_EQ(LastMessage(none), Format(GetText(23308), {f}));
}

TEST_F(ConsistencyTest, RunStopsWithoutReport) {
  struct Case {
    std::string check, messageStart, messagePart;
  };
  const std::string f = dir.file("stop.chk");
  // In the first case the expression can be worked out but gives a number where a check needs true
  // or false, and the message has to say so as well.
  const std::vector<Case> cases = {
      {"AGE + 1", Format(GetText(23316), {f, "AGE + 1"}), GetText(23318)},
      // An empty AGE compared with > is an error of the expression, not a failure.
      {"AGE > 15", Format(GetText(23316), {f, "AGE > 15"}), ""},
      {"NOSUCHFIELD = 1", Format(GetText(23316), {f, "NOSUCHFIELD = 1"}), ""},
  };
  for (const Case& c : cases) {
    WriteBytes(f, "CONSISTENCYBLOCK\r\n  CHECK x " + c.check + "\r\nEND\r\n");
    ScriptedInteraction ui;
    ConsistencyResult r = Run(ui, f);
    EXPECT_EQ(r.status, ConsistencyStatus::Failed) << c.check;
    EXPECT_TRUE(r.report.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test. The next
    // line passes for an empty messagePart, because an empty string is found anywhere.
    EXPECT_EQ(LastMessage(ui).rfind(c.messageStart, 0), 0u) << LastMessage(ui);
    EXPECT_NE(LastMessage(ui).find(c.messagePart), std::string::npos) << LastMessage(ui);
  }
}

TEST_F(ConsistencyTest, BadStoredNumberStopsTheBuiltInTests) {
  std::string bytes = ReadBytes(rec);
  // The replaced text and the new one are both 23 characters long, so the record keeps its width
  // and only the AGE value becomes unreadable. If the fixture no longer holds this text, replace
  // throws.
  bytes.replace(bytes.find("Cecilia              71"), 23, "Cecilia              7x");
  WriteBytes(rec, bytes);
  std::string checks = dir.file("range.chk");
  WriteBytes(checks, "CONSISTENCYBLOCK\r\n  CHECK a CHECKRANGE\r\nEND\r\n");
  ScriptedInteraction ui;
  EXPECT_EQ(Run(ui, checks).status, ConsistencyStatus::Failed);
  EXPECT_EQ(LastMessage(ui), Format(GetText(23312), {"AGE", "3"}));
}

TEST_F(ConsistencyTest, OwnCheckFileWithErrorsStopsBeforeAnyRecord) {
  std::string checks = dir.file("other.chk");
  WriteBytes(checks, "CONSISTENCYBLOCK\r\n  CHECK a CHECKRANGE\r\nEND\r\n");
  // The checks file is sound here and the data file's own check file is not, which shows that both
  // are read and that the error names the latter.
  WriteBytes(chk, "AGE\r\n  RANGE x\r\nEND\r\n");
  ScriptedInteraction ui;
  EXPECT_EQ(Run(ui, checks).status, ConsistencyStatus::Failed);
  EXPECT_EQ(LastMessage(ui), Format(GetText(20800), {chk}) + "\r\r" + GetText(23306));
  // visits.chk still has its error at this point, yet the message is about the absent checks file,
  // so that one is reported first.
  ScriptedInteraction missing;
  EXPECT_EQ(Run(missing, dir.file("none.chk")).status, ConsistencyStatus::Failed);
  EXPECT_EQ(LastMessage(missing), Format(GetText(22114), {dir.file("none.chk")}));
}

// Lines hold at most 60 characters. The text before the numbers takes 44 and "1, 2, 3, 4, 5, "
// another 15, so the first line ends at 59, because "6," would need 61. Text without a comma or
// blank is cut hard at 60, so 70 characters give 60 and 10.
TEST(ConsistencyReport, LongListsWrapAfterTheLastCommaOrBlank) {
  std::string list = "Consistency checks failed for record number 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13";
  std::vector<std::string> lines = WrapReportText(list);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LE(lines[0].size(), 60u);
  EXPECT_EQ(lines[0], "Consistency checks failed for record number 1, 2, 3, 4, 5, ");
  EXPECT_EQ(lines[1], "6, 7, 8, 9, 10, 11, 12, 13");
  EXPECT_EQ(WrapReportText(std::string(70, 'x')), (std::vector<std::string>{std::string(60, 'x'), std::string(10, 'x')}));
}

}  // namespace
}  // namespace quendra::checks
