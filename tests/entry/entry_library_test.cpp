// Check-file commands during entry that reach beyond one record: functions
// of a LOADed external library, defined variables that live across records
// (GLOBAL and CUMULATIVE beside local ones) and COMMENT LEGAL switched by a
// command. A check file beside a copy of visits.rec, keyed through the
// session and a form without a screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "checks/process_state.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/command_executor.h"
#include "entry/open_for_entry.h"
#include "entry/run_flags.h"
#include "expr/external_library.h"
#include "expr/resolver.h"
#include "fake_form.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;

enum { kId = 1, kName, kAge, kSex, kVisit, kWeight };
// No Enter follows the Y because SEX is one character wide and a full field moves the focus on by
// itself. The date and the weight are shorter than their fields, so they need one. The last Enter
// leaves WEIGHT, the last field, and so brings up the save question.
constexpr const char* kRecordKeys = "7\rAnn\r25\rY1/2/2003\r71.50\r";

class EntryLibraryTest : public ::testing::Test {
 protected:
  // The directory name carries the process id and the test name, so tests running side by side do
  // not share files. The flags, the check state, the last key press and the library approvals
  // outlive a fixture, and left alone they would leak from one test into the next. With trust set
  // to Ask, a test that loads a library has to answer the approval question itself.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quendra_entrylib_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    rec = dir / "visits.rec";
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "entry" / "visits.rec", rec);
    Flags() = RunFlags{};
    checks::ResetProcessCheckState();
    expr::SetKeyPressResult("", 0);
    expr::ForgetApprovedLibraries();
    expr::SetLibraryTrust(expr::LibraryTrust::Ask);
  }
  void TearDown() override {
    // The order is the reverse of Start(): the executor was built on the session and the session
    // on the data file, so each goes before the object it refers to.
    exec.reset();
    session.reset();
    df.reset();
    checks::ResetProcessCheckState();
    expr::ForgetApprovedLibraries();
    fs::remove_all(dir);
  }

  // Writes the check text beside the data file under the same base name, then opens the data file
  // for entry. A failed ASSERT_TRUE returns from this function alone, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a null session. Answers to questions
  // asked while entry starts must be in ui.answers before the call.
  void Start(const std::string& chk, bool showExprErr = false) {
    std::ofstream(dir / "visits.chk", std::ios::binary) << chk;
    OpenForEntryResult opened = OpenForEntry(ui, rec.string());
    ASSERT_TRUE(opened.df) << opened.checkErrorText;
    df = std::move(opened.df);
    session = std::make_unique<EntrySession>(*df, form, ui);
    exec = std::make_unique<CommandExecutor>(*session, form, ui);
    exec->setShowExprErr(showExprErr);
    exec->install();
    session->begin();
  }
  // Reads the record from the file into df, replacing the field texts held there, so it belongs
  // after the typing is done. Padding is trimmed: a blank field comes back as "".
  std::string Saved(int n, int field) {
    core::ReadRecord(ui, *df, n);
    return core::Trim(df->FieldList[static_cast<std::size_t>(field)]->FFieldText);
  }
  // Adds one per message that contains the text, however often the text occurs within it.
  int CountMessages(const std::string& part) const {
    int n = 0;
    for (const auto& m : ui.messages) n += m.text.find(part) != std::string::npos;
    return n;
  }

  fs::path dir, rec;
  quendra::testing::ScriptedInteraction ui;
  testing::FakeForm form;
  std::unique_ptr<core::TDatafileInfo> df;
  std::unique_ptr<EntrySession> session;
  std::unique_ptr<CommandExecutor> exec;
};

// afterRecord must end with a line break, since END is put straight behind it.
std::string LoadChecks(const std::string& afterRecord) {
  return "BEFORE FILE\n LOAD \"" + std::string(QUENDRA_EXAMPLE_UDF) + "\"\nEND\nAFTER RECORD\n" + afterRecord +
         "END\n";
}

// The typed AGE of 25 gives TWICE = 50, stored as 50.00, and ISEVEN false, so SEX turns from the
// typed Y to N. NARGS counts its three arguments, and that 3 replaces the typed ID of 7. All of it
// must happen before the record is written, because the values are read back from the file.
TEST_F(EntryLibraryTest, FunctionsOfTheLoadedLibraryAreCallableFromCommands) {
  ui.answers = {core::mbYes};  // run the library's code
  ASSERT_NO_FATAL_FAILURE(Start(LoadChecks(" WEIGHT=TWICE(AGE)\n NAME=GREET(\"Ann\")\n IF ISEVEN(AGE) THEN\n  SEX=\"Y\"\n ELSE\n"
                   "  SEX=\"N\"\n ENDIF\n ID=NARGS(1, 2, 3)\n"),
        true));
  // The library is approved once, by its full path, when entry starts.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find(QUENDRA_EXAMPLE_UDF), std::string::npos) << ui.messages[0].text;
  ui.messages.clear();
  ui.answers = {core::mbYes};
  session->typeText(kRecordKeys);
  ASSERT_EQ(df->NumRecords, 3);
  // Expression errors are switched on for this test, so a call that failed would add a message
  // here.
  EXPECT_EQ(ui.messages.size(), 1u) << "only the save question";
  EXPECT_EQ(Saved(3, kWeight), "50.00");
  EXPECT_EQ(Saved(3, kName), "Hello Ann");
  EXPECT_EQ(Saved(3, kSex), "N");
  EXPECT_EQ(Saved(3, kId), "3");
}

// The typed weight of 71.50 is lost because the failing assignment empties its target, while AGE
// keeps what was typed. The answers are used up in order: Yes to saving, then OK to the error.
TEST_F(EntryLibraryTest, AFailingLibraryFunctionIsShownOnceAndTheRecordIsKept) {
  ui.answers = {core::mbYes};
  ASSERT_NO_FATAL_FAILURE(Start(LoadChecks(" WEIGHT=FAILS(1)\n"), true));
  ui.messages.clear();
  ui.answers = {core::mbYes, core::mbOK};
  session->typeText(kRecordKeys);
  ASSERT_EQ(df->NumRecords, 3);
  EXPECT_EQ(CountMessages(core::GetText(21670)), 1);
  EXPECT_EQ(Saved(3, kWeight), "");
  EXPECT_EQ(Saved(3, kAge), "25");
}

TEST_F(EntryLibraryTest, ARefusedLibraryIsReportedAndEntryGoesOn) {
  ui.answers = {core::mbNo};  // the approval question
  ASSERT_NO_FATAL_FAILURE(Start(LoadChecks(" WEIGHT=TWICE(AGE)\n")));
  // The first message is the approval question and the second reports the refusal.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].kind, core::MsgKind::Error);
  EXPECT_NE(ui.messages[1].text.find("refused"), std::string::npos) << ui.messages[1].text;
  ui.answers = {core::mbYes};
  session->typeText(kRecordKeys);
  ASSERT_EQ(df->NumRecords, 3);
  // Without the library TWICE is an unknown name: the LET empties its target.
  EXPECT_EQ(Saved(3, kWeight), "");
  EXPECT_EQ(Saved(3, kName), "Ann");
}

// AGE packs the three variables into one number. In the first record n=1, g=1 and c=2 give
// 100+10+2 = 112. In the second, n starts empty and becomes 1 again while g reaches 2 and c
// reaches 4: 100+20+4 = 124. Had n been kept the result would be 224, and had all three been
// emptied it would be 112 again.
TEST_F(EntryLibraryTest, GlobalAndCumulativeVariablesKeepTheirValuesAcrossRecords) {
  ASSERT_NO_FATAL_FAILURE(Start(
      "BEFORE FILE\n DEFINE n ##\n DEFINE g ## GLOBAL\n DEFINE c ## CUMULATIVE\nEND\n"
      "AFTER RECORD\n IF ISBLANK(n) THEN\n  n=0\n ENDIF\n IF ISBLANK(g) THEN\n  g=0\n ENDIF\n"
      " IF ISBLANK(c) THEN\n  c=0\n ENDIF\n n=n+1\n g=g+1\n c=c+2\n AGE=n*100+g*10+c\nEND\n"));
  ui.answers = {core::mbYes};
  session->typeText(kRecordKeys);
  ui.answers = {core::mbYes};
  session->typeText("8\rBob\r30\rN1/2/2003\r60\r");
  ASSERT_EQ(df->NumRecords, 4);
  EXPECT_EQ(Saved(3, kAge), "112");
  // The local variable starts empty in the new record; the others go on.
  EXPECT_EQ(Saved(4, kAge), "124");
}

TEST_F(EntryLibraryTest, CommentLegalSetByACommandLabelsTheFieldAndShowsItsList) {
  ASSERT_NO_FATAL_FAILURE(Start(
      "LABELBLOCK\n LABEL names\n  Ann First\n  Bob Second\n END\nEND\n"
      "NAME\nBEFORE ENTRY\n COMMENT LEGAL USE names SHOW\nEND\nEND\n"));
  ASSERT_EQ(df->FieldList[kName]->FValueLabelRec, nullptr);
  // Leaving ID moves the focus to NAME, which runs its BEFORE ENTRY block. Until then the field
  // has no labels, as the assertion above makes sure.
  session->typeText("7\r");
  ASSERT_NE(df->FieldList[kName]->FValueLabelRec, nullptr);
  EXPECT_EQ(form.pickLists, std::vector<int>{kName});
}

}  // namespace
}  // namespace quendra::entry
