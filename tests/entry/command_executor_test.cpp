// Check-file commands run while a record is keyed: a check file beside a copy
// of visits.rec, entry through the session and a form without a screen, and
// the values the saved record holds.
#include "entry/command_executor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks/process_state.h"
#include "core/clock.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/defined_vars.h"
#include "entry/open_for_entry.h"
#include "entry/run_flags.h"
#include "expr/resolver.h"
#include "fake_form.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;

// Runs check-file commands through a real EntrySession and CommandExecutor. CommandTest writes the
// check file, opens the data file with it and connects both objects to CommandForm, which keeps
// what the commands ask of the screen, and to a ScriptedInteraction, which gives prepared answers.
// Typed keys then set off the commands, and the tests read the saved record, the form's lists or
// the messages. Start has to come before any keys, and answers must be in place before the key
// that raises the question. These numbers index FieldList directly, so ID stands at 1, not 0.
enum { kId = 1, kName, kAge, kSex, kVisit, kWeight };

// ID, NAME, AGE, SEX (fills and moves on), VISIT, WEIGHT: the last Enter
// asks to save.
constexpr const char* kRecordKeys = "7\rAnn\r25\rY1/2/2003\r71.50\r";

// Each override stores the request in a member, so a test can compare what the executor asked for.
// The answers it gives, helpAnswer and executeOutcome, are set by the test before the keys that
// need them.
class CommandForm : public testing::FakeForm {
 public:
  // Field number and whether it is to be hidden, in the order of the commands; HIDE gives true and
  // UNHIDE false.
  std::vector<std::pair<int, bool>> hidden;
  std::vector<std::string> helpBoxes;
  // Number of the chosen key, counted from 1 in the KEYS text of a HELP command.
  int helpAnswer = 0;
  std::vector<ExecuteRequest> executed;
  // By default a program starts and ends with code 3, a value unlike the keyed ID of 7, so that a
  // test can see it arrive in a field.
  ExecuteOutcome executeOutcome{ExecuteOutcome::Status::Started, 3};
  std::string clipboard;
  int sounds = 0, notesShown = 0, quits = 0;
  // Empty until a COLOR command arrives, so that a colour never set differs from one set to 0.
  std::optional<std::uint32_t> questionText, questionBack, background;

  void setFieldHidden(int field, bool on) override { hidden.emplace_back(field, on); }
  int showHelpBox(const std::string& text, int, const std::string&) override {
    helpBoxes.push_back(text);
    return helpAnswer;
  }
  void systemSound(int) override { ++sounds; }
  void setClipboardText(const std::string& text) override { clipboard = text; }
  ExecuteOutcome executeProgram(const ExecuteRequest& r) override {
    executed.push_back(r);
    return executeOutcome;
  }
  void showNotes() override { ++notesShown; }
  void quitProgram() override { ++quits; }
  void setQuestionColours(std::optional<std::uint32_t> t, std::optional<std::uint32_t> b) override {
    questionText = t;
    questionBack = b;
  }
  void setFormBackground(std::uint32_t rgb) override { background = rgb; }
};

std::string ReadAll(const fs::path& p) {
  // Binary mode keeps the "\r\n" line ends that the notes test compares.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs apart. For a parameterized test the name contains a
    // slash, so the folder is nested and needs create_directories.
    dir = fs::temp_directory_path() /
          ("quendra_cmd_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what a broken run may have left under the same name, as copy_file fails when its
    // target exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    rec = dir / "visits.rec";
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "entry" / "visits.rec", rec);
    // The run flags, the check state and the last key result belong to the process, not to the
    // fixture. Without these resets a global variable or a RESULTVALUE from one test would reach
    // the next.
    Flags() = RunFlags{};
    checks::ResetProcessCheckState();
    expr::SetKeyPressResult("", 0);
  }
  void TearDown() override {
    // Taken down in reverse order of creation, since the executor was built on the session and the
    // session on the data file. The folder goes last, after the objects that use its files.
    exec.reset();
    session.reset();
    df.reset();
    checks::ResetProcessCheckState();
    fs::remove_all(dir);
  }

  // Writes the check file, opens the data file with it and starts entry.
  void Start(const std::string& chk, bool showExprErr = false) {
    std::ofstream(dir / "visits.chk", std::ios::binary) << chk;
    OpenForEntryResult opened = OpenForEntry(ui, rec.string());
    ASSERT_TRUE(opened.df) << opened.checkErrorText;
    df = std::move(opened.df);
    session = std::make_unique<EntrySession>(*df, form, ui);
    exec = std::make_unique<CommandExecutor>(*session, form, ui);
    exec->setShowExprErr(showExprErr);
    // Stores the list of a backup instead of copying files, and reports success.
    exec->setBackupRunner([this](core::Interaction&, const std::vector<std::string>& list) {
      backups.push_back(list);
      return true;
    });
    // Installed before entry begins, so that the executor is in place when the first record comes
    // up. Once Start returns, BEFORE FILE and BEFORE RECORD commands have already run.
    exec->install();
    session->begin();
  }
  // The trimmed value of a field in saved record n.
  std::string Saved(int n, int field) {
    // Reads into the same FieldList that entry uses, so the texts of the record on screen are
    // replaced. Call it only after the keying is done.
    core::ReadRecord(ui, *df, n);
    return core::Trim(df->FieldList[static_cast<std::size_t>(field)]->FFieldText);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }
  int CountMessages(const std::string& part) const {
    int n = 0;
    // The comparison adds 1 for a message that contains the part, however often it occurs there.
    for (const auto& m : ui.messages) n += m.text.find(part) != std::string::npos;
    return n;
  }

  // Fixes the time that commands see; WRITENOTE stamps its entry with it. As a member it is set
  // before SetUp runs and lasts until after TearDown.
  core::ScopedClock clock{core::DateTime{2003, 7, 15, 10, 5, 0}};
  fs::path dir, rec;
  quendra::testing::ScriptedInteraction ui;
  CommandForm form;
  std::unique_ptr<core::TDatafileInfo> df;
  std::unique_ptr<EntrySession> session;
  std::unique_ptr<CommandExecutor> exec;
  std::vector<std::vector<std::string>> backups;
};

// One check file, the keys typed into a new record and what must come of it. A row without a
// message also demands that nothing but the save question was shown.
struct ProgramCase {
  const char* name;
  const char* chk;
  // A program that moves the focus needs its own keys: with GOTO AGE after ID the text for NAME is
  // left out, or it would land in AGE.
  const char* keys;  // null: kRecordKeys
  std::vector<std::pair<int, std::string>> saved;  // record 3: field, trimmed value
  const char* message = nullptr;  // a message shown exactly once (part of its text)
  // Passed to setShowExprErr. The same WEIGHT=123456.7 keeps the old value either way, but is
  // reported only when this is true.
  bool showExprErr = false;
};

class ProgramTest : public CommandTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramTest, SavedRecordHoldsWhatTheCommandsDid) {
  const ProgramCase& c = GetParam();
  Start(c.chk, c.showExprErr);
  // Answers are used from the front, one per message, so their order must follow the order in
  // which the messages appear.
  ui.answers = {core::mbYes};  // Save record to disk?
  // A message of AFTER RECORD comes after the save question.
  const bool afterSave = std::string(c.chk).rfind("AFTER RECORD", 0) == 0;
  if (c.message) afterSave ? ui.answers.push_back(core::mbOK) : ui.answers.push_front(core::mbOK);
  session->typeText(c.keys ? c.keys : kRecordKeys);
  // The copied data file holds two records, so the keyed one becomes number 3. The check stops the
  // test here if saving failed, since reading record 3 would then make no sense.
  ASSERT_EQ(df->NumRecords, 3) << "the keyed record is saved";
  for (const auto& [field, value] : c.saved) EXPECT_EQ(Saved(3, field), value) << "field " << field;
  if (c.message) {
    EXPECT_EQ(CountMessages(c.message), 1) << ::testing::PrintToString(Messages());
  } else {
    // One message is the save question itself; a second would mean that a command complained.
    EXPECT_EQ(ui.messages.size(), 1u) << "only the save question: " << ::testing::PrintToString(Messages());
  }
}

const std::string kErrLet = core::GetText(21670);

// Unless a row says otherwise, the record has ID 7, AGE 25 and WEIGHT 71.50, which gives the
// results: AGE*2 is stored as 50.00, and n=AGE+1 doubled as 52.00. A result too wide for its field
// leaves 71.50, while a division by zero or text put into a number empties the field. With AGE
// left blank, AGE+ID is empty, but after IGNOREMISSING the blank adds nothing and 7.00 is stored.
// An IF whose condition is not Boolean runs neither branch.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProgramTest,
    ::testing::Values(
        ProgramCase{"LetAfterRecord", "AFTER RECORD\n LET WEIGHT=AGE*2\nEND\n", nullptr,
                    {{kWeight, "50.00"}, {kName, "Ann"}}},
        ProgramCase{"LetBeforeRecordFillsTheNewRecord", "BEFORE RECORD\n NAME=\"Bob\"\nEND\n",
                    "7\r\r25\rY1/2/2003\r71.50\r", {{kName, "Bob"}}},
        ProgramCase{"IfThen", "AGE\nAFTER ENTRY\n IF AGE>18 THEN\n  LET NAME=\"ADULT\"\n ELSE\n  LET NAME=\"CHILD\"\n ENDIF\nEND\nEND\n",
                    nullptr, {{kName, "ADULT"}}},
        ProgramCase{"IfElse", "AGE\nAFTER ENTRY\n IF AGE>30 THEN\n  LET NAME=\"OLD\"\n ELSE\n  LET NAME=\"YOUNG\"\n ENDIF\nEND\nEND\n",
                    nullptr, {{kName, "YOUNG"}}},
        ProgramCase{"IfNotBooleanRunsNeitherBranch", "AFTER RECORD\n IF AGE THEN\n  NAME=\"T\"\n ELSE\n  NAME=\"F\"\n ENDIF\nEND\n",
                    nullptr, {{kName, "Ann"}}},
        ProgramCase{"ExitInsideIfEndsTheBlock", "AFTER RECORD\n IF AGE>1 THEN\n  EXIT\n ENDIF\n NAME=\"NO\"\nEND\n",
                    nullptr, {{kName, "Ann"}}},
        ProgramCase{"GotoSkipsFields", "ID\nAFTER ENTRY\n GOTO AGE\nEND\nEND\n", "7\r25\rY1/2/2003\r71.50\r",
                    {{kName, ""}, {kAge, "25"}}},
        ProgramCase{"BeforeEntryGoto", "NAME\nBEFORE ENTRY\n GOTO AGE\nEND\nEND\n", "7\r25\rY1/2/2003\r71.50\r",
                    {{kName, ""}, {kAge, "25"}}},
        ProgramCase{"BeforeRecordGoto", "BEFORE RECORD\n GOTO AGE\nEND\n", "25\rY1/2/2003\r71.50\r",
                    {{kId, ""}, {kAge, "25"}}},
        ProgramCase{"ClearField", "AFTER RECORD\n CLEAR NAME\nEND\n", nullptr, {{kName, ""}, {kAge, "25"}}},
        ProgramCase{"LocalVariable", "BEFORE FILE\n DEFINE n ###\nEND\nAFTER RECORD\n n=AGE+1\n WEIGHT=n*2\nEND\n",
                    nullptr, {{kWeight, "52.00"}}},
        ProgramCase{"TextIntoNumberEmptiesTheField", "AFTER RECORD\n AGE=\"abc\"\nEND\n", nullptr, {{kAge, ""}}},
        ProgramCase{"FloatRoundedToItsDecimals", "AFTER RECORD\n WEIGHT=12.346\nEND\n", nullptr, {{kWeight, "12.35"}}},
        ProgramCase{"TooWideKeepsTheValueSilently", "AFTER RECORD\n WEIGHT=123456.7\nEND\n", nullptr,
                    {{kWeight, "71.50"}}},
        ProgramCase{"TooWideShownWithExprErr", "AFTER RECORD\n WEIGHT=123456.7\nEND\n", nullptr,
                    {{kWeight, "71.50"}}, "Result is too wide to fit WEIGHT", true},
        ProgramCase{"DateIntoDateField", "AFTER RECORD\n VISIT=DATE(1,3,2004)\nEND\n", nullptr,
                    {{kVisit, "01/03/2004"}}},
        ProgramCase{"BooleanFromComparison", "AFTER RECORD\n SEX=(AGE>30)\nEND\n", nullptr, {{kSex, "N"}}},
        ProgramCase{"UnderscoreMEmpties", "AFTER RECORD\n AGE=_M\nEND\n", nullptr, {{kAge, ""}}},
        ProgramCase{"DivisionByZeroEmptiesAndSaves", "AFTER RECORD\n WEIGHT=AGE/0\nEND\n", nullptr,
                    {{kWeight, ""}, {kName, "Ann"}}, "Error in LET expression", true},
        ProgramCase{"UnknownNameInIfShownOnce", "AGE\nAFTER ENTRY\n IF NOSUCH=1 THEN\n  NAME=\"X\"\n ENDIF\nEND\nEND\n",
                    nullptr, {{kName, "Ann"}, {kAge, "25"}}, "Error in IF expression", true},
        ProgramCase{"TypeMismatchInIfShownOnce", "AFTER RECORD\n IF NAME*2=1 THEN\n  AGE=1\n ENDIF\nEND\n",
                    nullptr, {{kAge, "25"}}, "Error in IF expression", true},
        ProgramCase{"MissingValuePropagates", "AFTER RECORD\n WEIGHT=AGE+ID\nEND\n", "7\rAnn\r\rY1/2/2003\r71.50\r",
                    {{kWeight, ""}}},
        ProgramCase{"IgnoreMissingComputes", "BEFORE FILE\n IGNOREMISSING\nEND\nAFTER RECORD\n WEIGHT=AGE+ID\nEND\n",
                    "7\rAnn\r\rY1/2/2003\r71.50\r", {{kWeight, "7.00"}}},
        ProgramCase{"HelpShowsFieldContents", "AGE\nAFTER ENTRY\n HELP \"Age is @AGE\" TYPE=WARNING\nEND\nEND\n",
                    nullptr, {{kAge, "25"}}, "Age is 25"},
        ProgramCase{"BackupOutsideAfterFile", "AFTER RECORD\n BACKUP /tmp\nEND\n", nullptr, {{kAge, "25"}},
                    "Place BACKUP command in AFTER FILE block"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, LetInBeforeRecordLeavesTheRecordUnmodifiedButAfterEntryModifies) {
  Start("BEFORE RECORD\n NAME=\"Bob\"\nEND\nAGE\nAFTER ENTRY\n SEX=\"Y\"\nEND\nEND\n");
  // BEFORE RECORD has already run inside Start, and its value must be both in the field and on the
  // form. Still the record does not count as changed, unlike after the AFTER ENTRY assignment
  // below.
  EXPECT_EQ(df->FieldList[kName]->FFieldText, "Bob");
  EXPECT_EQ(form.texts[kName], "Bob");
  EXPECT_FALSE(df->CurRecModified);
  session->requestFocus(kAge);
  session->leaveField();  // an empty AGE is left: its AFTER ENTRY sets SEX
  EXPECT_EQ(df->FieldList[kSex]->FFieldText, "Y");
  EXPECT_TRUE(df->CurRecModified);
}

TEST_F(CommandTest, HelpBoxWithKeysGivesResultValueAndLetter) {
  Start("AGE\nAFTER ENTRY\n HELP \"Male or female?\" KEYS=\"mf\"\n NAME=RESULTLETTER\n ID=RESULTVALUE\nEND\nEND\n");
  // Picks the second letter of "mf": RESULTLETTER gives it in upper case as F, and RESULTVALUE
  // gives 2. Both replace what was keyed, Ann in NAME and 7 in ID.
  form.helpAnswer = 2;
  ui.answers = {core::mbYes};
  session->typeText(kRecordKeys);
  ASSERT_EQ(form.helpBoxes, std::vector<std::string>{"Male or female?"});
  EXPECT_EQ(Saved(3, kName), "F");
  EXPECT_EQ(Saved(3, kId), "2");
}

TEST_F(CommandTest, GotoWriteSavesAndShowsTheNextRecord) {
  Start("SEX\nAFTER ENTRY\n GOTO WRITE\nEND\nEND\n");
  ui.answers = {core::mbYes};
  // The keys stop at SEX, which moves on without Enter. GOTO WRITE then raises the save question,
  // so VISIT and WEIGHT are never reached and stay empty in the saved record.
  session->typeText("7\rAnn\r25\rY");
  EXPECT_EQ(df->NumRecords, 3);
  // After saving, entry stands on a new, empty record with the focus back on its first field.
  EXPECT_EQ(df->CurRecord, core::NewRecord);
  EXPECT_EQ(session->currentField(), kId);
  EXPECT_EQ(Saved(3, kSex), "Y");
  EXPECT_EQ(Saved(3, kVisit), "");
}

TEST_F(CommandTest, FormCommandsReachTheForm) {
  Start(
      "BEFORE FILE\n COLOR QUESTION 1 2\n COLOR BACKGROUND 3\nEND\n"
      "NAME\nAFTER ENTRY\n HIDE AGE\n UNHIDE SEX\n BEEP\n COPYTOCLIPBOARD \"Name: @NAME\"\n"
      " TYPE \"typed\" RED\nEND\nEND\n");
  // The colours were set by BEFORE FILE during Start, before any key. Only their arrival is
  // checked, not their values.
  EXPECT_TRUE(form.questionText && form.questionBack);
  EXPECT_TRUE(form.background);
  session->typeText("7\rAnn\r");
  EXPECT_EQ(form.hidden, (std::vector<std::pair<int, bool>>{{kAge, true}, {kSex, false}}));
  EXPECT_EQ(form.sounds, 1);
  EXPECT_EQ(form.clipboard, "Name: Ann");
  // The TYPE text belongs to the field whose block ran the command, here NAME.
  EXPECT_EQ(form.comments[kName], "typed");
}

TEST_F(CommandTest, ExecuteAsksTheFormWithAnArgumentListAndKeepsTheExitCode) {
  Start("AGE\nAFTER ENTRY\n EXECUTE \"viewer\" \"--name=@NAME file.txt\" WAIT\n ID=RESULTVALUE\nEND\nEND\n");
  ui.answers = {core::mbYes};
  session->typeText("7\rAnn Lee\r25\rY1/2/2003\r71.50\r");
  ASSERT_EQ(form.executed.size(), 1u);
  EXPECT_EQ(form.executed[0].program, "viewer");
  // The keyed name has a blank, yet stays within one argument: the parameter text is split where
  // the check file has its blank, not where a field's contents bring one in.
  EXPECT_EQ(form.executed[0].args, (std::vector<std::string>{"--name=Ann Lee", "file.txt"}));
  EXPECT_TRUE(form.executed[0].wait);
  // The exit code 3 from the form reaches RESULTVALUE and replaces the keyed 7, which needs the
  // WAIT in the command.
  EXPECT_EQ(Saved(3, kId), "3");
}

TEST_F(CommandTest, ExecuteFailureIsReported) {
  Start("ID\nAFTER ENTRY\n EXECUTE \"nothing-here\" NOWAIT\nEND\nEND\n");
  // A default outcome stands for a program that did not start. It must be set before the keys, as
  // the command runs when ID is left.
  form.executeOutcome = ExecuteOutcome{};
  session->typeText("7\r");
  EXPECT_EQ(CountMessages(core::Format(core::GetText(21694), {"nothing-here"})), 1);
  // The failure does not hold up entry, which goes on to the next field.
  EXPECT_EQ(session->currentField(), kName);
}

TEST_F(CommandTest, WriteNoteAppendsAStampedEntry) {
  Start("AGE\nAFTER ENTRY\n WRITENOTE \"Check age @AGE of @NAME\" SHOW\nEND\nEND\n");
  session->typeText("7\rAnn\r25\r");
  std::string notes = ReadAll(dir / "visits.not");
  // Searching back from position 0 tests that the file starts with this text: a new notes file
  // opens with a heading that names the data file, then a line of 80 dashes.
  EXPECT_EQ(notes.rfind(core::Format(core::GetText(22000), {rec.string()}) + "\r\n" + std::string(80, '-'), 0), 0u)
      << notes;
  // The entry follows a blank line. Its time comes from the fixed clock, and the record is called
  // New because it has not been saved yet; the @ references are already replaced by the keyed
  // values.
  EXPECT_NE(notes.find("\r\n\r\n15 Jul 2003 10:05 Record: New  Field: AGE\r\nCheck age 25 of Ann\r\n"),
            std::string::npos)
      << notes;
  EXPECT_EQ(form.notesShown, 1);
}

TEST_F(CommandTest, BackupRunsAtCloseOnlyAfterRecordsWereWritten) {
  Start("AFTER FILE\n BACKUP " + (dir / "safe").string() + "\nEND\n");
  EXPECT_TRUE(session->closeRequest());
  // Closing without a saved record skips the backup, although the command in AFTER FILE is the
  // same as in the second half.
  EXPECT_TRUE(backups.empty()) << "nothing was written";

  // Ends the first session in the same order as TearDown and clears the check state, so that the
  // second Start opens the same folder as a new session would.
  exec.reset();
  session.reset();
  df.reset();
  checks::ResetProcessCheckState();
  Start("AFTER FILE\n BACKUP " + (dir / "safe").string() + "\nEND\n");
  ui.answers = {core::mbYes};
  session->typeText(kRecordKeys);
  ASSERT_TRUE(session->closeRequest());
  ASSERT_EQ(backups.size(), 1u);
  // The list starts with the target folder, followed by the data file.
  EXPECT_EQ(backups[0][0], (dir / "safe").string());
  EXPECT_EQ(fs::path(backups[0][1]).filename(), "visits.rec");
}

TEST_F(CommandTest, QuitEndsTheListAndClosesTheProgram) {
  Start("ID\nAFTER ENTRY\n QUIT\n NAME=\"late\"\nEND\nEND\n");
  session->typeText("7\r");
  EXPECT_EQ(form.quits, 1);
  // The assignment after QUIT must not run, so NAME is still empty.
  EXPECT_EQ(df->FieldList[kName]->FFieldText, "");
}

TEST_F(CommandTest, VariablesBoxListsGlobalAndLocalVariablesAndKeys) {
  Start("BEFORE FILE\n DEFINE n ###\n DEFINE label _____ GLOBAL\n label=\"ab\"\nEND\nNAME\n KEY UNIQUE 1\nEND\n");
  // The two DEFINE pictures set type and length: ### makes an integer of length 3 and five
  // underscores a text of length 5.
  const std::string text = VariablesBoxText(*df);
  const std::string local = core::Format(core::GetText(50228), {"visits.rec"});
  // Global variables come before local ones, each group under its own heading, and the local
  // heading names the data file.
  EXPECT_NE(text.find("\r\nQuendra 3.02 (build 300404)\r\n\r\n\r\n" + core::GetText(50220) + "\r\n" +
                      VariableLine("label", core::ftText, 5, "ab") + "\r\n\r\n" + local + "\r\n" +
                      VariableLine("n", core::ftInteger, 3, "") + "\r\n"),
            std::string::npos)
      << text;
  // The name is right-aligned in 16 places, so LABEL gets 11 blanks before it and N gets 15. Text
  // values stand in quotes, and a blank number is shown as a dot.
  EXPECT_EQ(VariableLine("LABEL", core::ftText, 5, "ab"),
            "           LABEL = \"ab\"   (" + core::FieldTypeName(core::ftText) + ", length 5)");
  EXPECT_EQ(VariableLine("N", core::ftInteger, 3, " "), "               N = .   (" + core::FieldTypeName(core::ftInteger) + ", length 3)");
  EXPECT_NE(text.find("\r\n    NAME      : Key 1 (unique)"), std::string::npos) << text;
}

TEST(ExecuteParams, SplitsAtBlanksAndKeepsQuotedParts) {
  // Several blanks count as one separator. Quotes join what they enclose to the letters around
  // them, so d"e f"g becomes one argument, and an empty pair of quotes still gives an empty
  // argument.
  EXPECT_EQ(SplitExecuteParams("a  \"b c\" d\"e f\"g \"\""),
            (std::vector<std::string>{"a", "b c", "de fg", ""}));
  EXPECT_TRUE(SplitExecuteParams("   ").empty());
}

}  // namespace
}  // namespace quendra::entry
