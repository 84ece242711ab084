// Data entry driven through a form without a screen: typing, leaving fields,
// saving, navigating; the bytes of the data file and its index are checked.
#include "entry/entry_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks/check_file_data.h"
#include "core/clock.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "entry/field_rules.h"
#include "entry/run_flags.h"
#include "fake_form.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;
using testing::FakeForm;

// Field list positions in visits.rec (position 0 is a question line).
enum { kId = 1, kName, kAge, kSex, kVisit, kWeight };

// The six fields take 4+10+3+1+10+6 = 34 characters; the mark and the CR LF line end add three
// more.
constexpr int kRecLength = 37;

// Binary mode keeps the CR LF pairs as they are, which the length arithmetic depends on. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds the expected bytes of one record. The data must already be padded to 34 characters; the
// mark is '!' for a normal record and '?' for one marked as deleted.
std::string Record(const std::string& data, char mark = '!') { return data + mark + "\r\n"; }

class EntrySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("quendra_entry_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    rec = dir / "visits.rec";
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "entry" / "visits.rec", rec);
    Flags() = RunFlags{};
  }
  // The write fault is set through a static function and so would survive the test that set it. It
  // is lifted here too, in case that test ended early.
  void TearDown() override {
    session.reset();
    df.reset();
    core::RecStream::SetWriteFault(nullptr);
    fs::remove_all(dir);
  }

  // Opens the copy, puts the key on ID (unique) and starts entry.
  void Open(bool withKey = true) {
    df = core::NewDataFileInfo();
    df->RecFileName = rec.string();
    ASSERT_TRUE(core::OpenDataFile(ui, *df));
    if (withKey) {
      // The index is numbered from 1 and linked both ways: IndexFields[1] names the field, and the
      // field's FIndex names the index. Both have to be set before OpenIndex. Tests that pass
      // false leave ID an ordinary field, free of the unique key rules.
      df->IndexCount = 1;
      df->IndexFields[1] = kId;
      df->IndexIsUnique[1] = true;
      field(kId).FIndex = 1;
      ASSERT_TRUE(core::OpenIndex(ui, *df));
    }
  }
  // Kept apart from Open() so that a test can set field rules, labels or flags on df in between;
  // begin() already shows a new record and acts on them.
  void Begin() {
    session = std::make_unique<EntrySession>(*df, form, ui);
    session->begin();
  }
  core::TeField& field(int i) { return *df->FieldList[static_cast<std::size_t>(i)]; }
  // Takes the record from the file and not from memory, so it shows what was really written.
  // Records count from 1: record 3 starts 2 * 37 = 74 bytes after Offset.
  std::string recordBytes(int n) {
    std::string all = ReadAll(rec);
    return all.substr(static_cast<std::size_t>(df->Offset) + static_cast<std::size_t>(n - 1) * kRecLength,
                      kRecLength);
  }
  // Fixes today as 15 July 2003, from which incomplete dates are filled in.
  core::ScopedClock clock{core::DateTime{2003, 7, 15, 10, 0, 0}};
  fs::path dir, rec;
  quendra::testing::ScriptedInteraction ui;
  FakeForm form;
  std::unique_ptr<core::TDatafileInfo> df;
  std::unique_ptr<EntrySession> session;
};

// Types one whole record and follows it to the disk. The last digit fills WEIGHT, the last field,
// and that alone triggers the save question, so no command to save is given.
TEST_F(EntrySessionTest, NewRecordIsTypedSavedAndIndexed) {
  Open();
  Begin();
  EXPECT_EQ(form.recordBox, " " + core::GetText(21652) + "/2");
  EXPECT_EQ(session->currentField(), kId) << "the question line takes no focus";
  ui.answers = {core::mbYes};  // Save record to disk?
  session->typeText("3\r");
  session->typeText("Brown\r");
  session->typeText("51\r");
  session->typeText("1");          // boolean: "1" becomes "Y" and the full field moves on
  EXPECT_EQ(field(kSex).FFieldText, "Y");
  EXPECT_EQ(session->currentField(), kVisit);
  session->typeText("5/3\r");      // completed with this year
  EXPECT_EQ(field(kVisit).FFieldText, "05/03/2003");
  session->typeText("12345");      // comma put in after three digits; the full field leaves
  ASSERT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
  EXPECT_EQ(ui.messages[0].text, core::GetText(21666));

  EXPECT_EQ(df->NumRecords, 3);
  // Numbers stand at the right of their field and text at the left. The weight of record 1 has a
  // leading space for the same reason: 71.50 is one character short of six.
  EXPECT_EQ(recordBytes(3), Record("   3Brown      51Y05/03/2003123.45"));
  EXPECT_EQ(recordBytes(1), Record("   1Smith      42Y05/03/2003 71.50"));
  // The index holds the header and one slot per record; slot 3 is the new key.
  std::string index = ReadAll(dir / "visits.eix");
  ASSERT_EQ(index.size(), 4u * 31u);
  // A slot is 31 bytes: a length byte of 30 and then the key, set to the right in 30 characters.
  // The key 3 is therefore 29 spaces and the digit.
  EXPECT_EQ(index[3 * 31], 30);
  EXPECT_EQ(index.substr(3 * 31 + 1, 30), std::string(29, ' ') + "3");
  // Next shows a fresh new record with the focus on the first field.
  EXPECT_EQ(df->CurRecord, core::NewRecord);
  EXPECT_EQ(form.focused, kId);
  EXPECT_EQ(field(kName).FFieldText, "");
  EXPECT_EQ(form.recordBox, " " + core::GetText(21652) + "/3");
}

// One row of the table below: what is typed into which field, and whether the focus may then leave
// it.
struct LeaveCase {
  const char* name;
  int field;
  const char* typed;
  int messageNumber;  // first message shown (0: none, -1: the date message)
  bool leaves;
};

class LeaveFieldTest : public EntrySessionTest, public ::testing::WithParamInterface<LeaveCase> {};

// Gives NAME and AGE overlapping rules, so that a value can pass by one and fail by another. A
// value that fills its field, such as 120 in the three characters of AGE, moves the focus while it
// is being typed. leaveField() then leaves the field after it, and both expectations still hold. A
// refused value that fills its field may be reported twice, so the first message is the one
// compared.
TEST_P(LeaveFieldTest, ChecksDecideWhetherTheFocusMoves) {
  Open();
  field(kName).FMustEnter = true;
  field(kAge).FLegal = "0-120,999";
  field(kAge).FRangeDefined = true;
  field(kAge).FMin = "0";
  field(kAge).FMax = "120";
  field(kSex).FLegal.clear();
  auto labels = std::make_shared<core::ValueLabelSet>();
  labels->items = {{"c", "See"}};
  field(kName).FLegal = "a,b";
  field(kName).FValueLabelRec = labels;
  Begin();
  const LeaveCase& c = GetParam();
  ASSERT_TRUE(session->requestFocus(c.field));
  session->typeText(c.typed);
  bool left = session->leaveField();
  EXPECT_EQ(left, c.leaves);
  EXPECT_EQ(session->currentField() != c.field, c.leaves);
  if (c.messageNumber == 0) {
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  } else {
    ASSERT_FALSE(ui.messages.empty());
    std::string expected = c.messageNumber < 0 ? "Illegal date entered." : core::GetText(c.messageNumber);
    // Texts with placeholders are shown with values filled in, so the comparison stops before the
    // first '%'. A text without one is compared whole, because find() then returns npos.
    expected = expected.substr(0, expected.find('%'));
    EXPECT_EQ(ui.messages[0].text.substr(0, expected.size()), expected) << ui.messages[0].text;
  }
}

// Several rows isolate one rule. 999 lies outside 0-120 but is listed as legal beside the range.
// "c" is missing from "a,b" but has a value label, which is enough. 31/4 fails since April has 30
// days. A blank unique key brings the same message as an empty must-enter field, although ID is
// not marked as one. The names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveFieldTest,
    ::testing::Values(LeaveCase{"MustEnterEmpty", kName, "", 21642, false},
                      LeaveCase{"MustEnterFilled", kName, "a", 0, true},
                      LeaveCase{"InRange", kAge, "120", 0, true},
                      LeaveCase{"OutOfRange", kAge, "121", 21644, false},
                      LeaveCase{"SignAfterDigits", kAge, "-5-", 21610, false},
                      LeaveCase{"LegalBesideRange", kAge, "999", 0, true},
                      LeaveCase{"CommentLegal", kName, "c", 0, true},
                      LeaveCase{"NeitherLegalNorLabel", kName, "d", 21644, false},
                      LeaveCase{"FloatTwoMarks", kWeight, "1,2.", 21612, false},
                      LeaveCase{"BadDate", kVisit, "31/4", -1, false},
                      LeaveCase{"DuplicateKey", kId, "2", 21651, false},
                      LeaveCase{"BlankUniqueKey", kId, "", 21642, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With a list of legal values, the message has two parts: the complaint and, after an empty line,
// the list itself. The focus stays on AGE so that the value can be corrected.
TEST_F(EntrySessionTest, IllegalValueMessageListsTheLegalValues) {
  Open();
  field(kAge).FLegal = "1,2,3";
  Begin();
  session->requestFocus(kAge);
  session->typeText("7\r");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, core::MsgKind::Error);
  EXPECT_EQ(ui.messages[0].text,
            core::GetText(21644) + "\r\r" + core::Format(core::GetText(21646), {"1,2,3"}));
  EXPECT_EQ(form.focused, kAge);
}

// Going back skips the must-enter rule; the same empty field would refuse to be left forwards.
TEST_F(EntrySessionTest, MustEnterFieldCanBeLeftBackwards) {
  Open();
  field(kName).FMustEnter = true;
  Begin();
  session->requestFocus(kName);
  EXPECT_TRUE(session->moveBackward());
  EXPECT_EQ(session->currentField(), kId);
  EXPECT_TRUE(ui.messages.empty());
}

// Answering Yes moves to the record that already holds the key. Nothing but the key had been
// typed, so there is no second question about lost edits, and record 2 arrives unmodified.
TEST_F(EntrySessionTest, DuplicateKeyAnsweredYesShowsThatRecord) {
  Open();
  Begin();
  ui.answers = {core::mbYes};
  session->typeText("2\r");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, core::Format(core::GetText(21651), {"ID", "2", "2"}));
  EXPECT_EQ(df->CurRecord, 2);
  EXPECT_EQ(field(kName).FFieldText, "Jones");
  EXPECT_FALSE(df->CurRecModified);
  // Leaving the key of record 2 with its own value is no clash.
  session->typeText("\r");
  EXPECT_EQ(session->currentField(), kName);
}

// X jumps from NAME to VISIT, and the fields passed over, AGE and SEX, are filled with the reset
// character to their full width: three nines and one. SEX gets its 9 although a boolean would not
// accept that key when typed.
TEST_F(EntrySessionTest, JumpResetsSkippedFields) {
  Open(false);
  field(kName).FJumps = "X>VISIT,*>END";
  field(kName).FJumpResetChar = '9';
  Begin();
  session->requestFocus(kName);
  session->typeText("X\r");
  EXPECT_EQ(session->currentField(), kVisit);
  EXPECT_EQ(field(kAge).FFieldText, "999");  // numeric, reset character is a digit
  EXPECT_EQ(field(kSex).FFieldText, "9");
  EXPECT_EQ(form.texts[kAge], "999");

  // "*" takes any other non-empty value; END skips to the last field.
  session->requestFocus(kName);
  // The backspace removes the X from before. Y matches no named jump and falls to the "*" entry,
  // so this time VISIT is among the skipped fields.
  session->typeText(std::string(1, kBackspace) + "Y\r");
  EXPECT_EQ(session->currentField(), kWeight);
  EXPECT_EQ(field(kVisit).FFieldText, "");  // dates are emptied
}

// AUTOJUMP goes to SEX whatever was entered. The reset character is set on purpose, to show that
// this kind of jump leaves AGE alone.
TEST_F(EntrySessionTest, AutoJumpMovesWithoutReset) {
  Open(false);
  field(kId).FJumps = "AUTOJUMP,SEX";
  field(kId).FJumpResetChar = '9';
  Begin();
  session->typeText("5\r");
  EXPECT_EQ(session->currentField(), kSex);
  EXPECT_EQ(field(kAge).FFieldText, "");
}

// SEX is full after one key and would normally pass the focus on at once; with FConfirm it waits
// for Enter.
TEST_F(EntrySessionTest, ConfirmFieldStaysUntilEnter) {
  Open(false);
  field(kSex).FConfirm = true;
  Begin();
  session->requestFocus(kSex);
  session->typeText("y");
  EXPECT_EQ(session->currentField(), kSex);
  session->keyPress(kEnter, "Y");
  EXPECT_EQ(session->currentField(), kVisit);
}

// The refused key must not mark the record as modified either, or leaving it would raise a save
// question.
TEST_F(EntrySessionTest, RefusedKeysBeepAndChangeNothing) {
  Open(false);
  Begin();
  session->requestFocus(kSex);
  session->typeText("x");
  EXPECT_EQ(form.beeps, 1);
  EXPECT_EQ(field(kSex).FFieldText, "");
  EXPECT_FALSE(df->CurRecModified);
}

TEST_F(EntrySessionTest, NavigationBetweenRecords) {
  Open(false);
  Begin();
  // A new record counts as standing after the last one. Both directions are open, but there is no
  // stored record to delete.
  EXPECT_TRUE(form.navigation.previous);
  EXPECT_TRUE(form.navigation.next);
  EXPECT_FALSE(form.navigation.deleteRecord);
  session->previousRecord();  // from a new record: the last one
  EXPECT_EQ(df->CurRecord, 2);
  EXPECT_EQ(form.texts[kName], "Jones");
  EXPECT_EQ(form.recordBox, " 2/2");
  session->firstRecord();
  EXPECT_EQ(df->CurRecord, 1);
  EXPECT_FALSE(form.navigation.previous);
  session->previousRecord();  // nothing before record 1
  EXPECT_EQ(df->CurRecord, 1);
  session->lastRecord();
  session->nextRecord();  // after the last: a new record
  EXPECT_EQ(df->CurRecord, core::NewRecord);
  EXPECT_EQ(form.texts[kName], "");

  // The three answers are taken by the three calls below. " 1 " works in spite of its spaces, 7 is
  // beyond the two records and brings a message, and "abc" is passed over. The last two leave
  // record 1 in place.
  ui.texts = {std::string(" 1 "), std::string("7"), std::string("abc")};
  session->gotoRecordCommand();
  EXPECT_EQ(df->CurRecord, 1);
  session->gotoRecordCommand();
  EXPECT_EQ(ui.messages.back().text, core::GetText(21662));
  EXPECT_EQ(df->CurRecord, 1);
  session->gotoRecordCommand();  // not a number: nothing
  EXPECT_EQ(df->CurRecord, 1);
}

TEST_F(EntrySessionTest, EmptyFileOffersNoRecordCommands) {
  std::string all = ReadAll(rec);
  {
    // Cuts off both records and keeps the header, which works because they are the last 74 bytes
    // of the file. The inner block closes the stream, so the shortened file is complete on disk
    // before it is opened for entry.
    std::ofstream out(rec, std::ios::binary | std::ios::trunc);
    out << all.substr(0, all.size() - 2 * kRecLength);
  }
  Open(false);
  Begin();
  EXPECT_EQ(form.recordBox, " " + core::GetText(21652) + "/0");
  EXPECT_FALSE(form.navigation.first);
  EXPECT_FALSE(form.navigation.last);
  EXPECT_FALSE(form.navigation.gotoRecord);
  EXPECT_FALSE(form.navigation.find);
  EXPECT_FALSE(form.navigation.previous);
}

TEST_F(EntrySessionTest, AnsweringNoDiscardsTheEditsAndMoves) {
  Open(false);
  Begin();
  session->firstRecord();
  session->requestFocus(kName);
  // Five backspaces clear "Smith" before the new name is typed. The star in the record box marks
  // the unsaved change.
  session->typeText(std::string(5, kBackspace) + "Smyth");
  EXPECT_EQ(form.recordBox, " 1/2 *");
  ui.answers = {core::mbNo};
  session->nextRecord();
  EXPECT_EQ(df->CurRecord, 2);
  EXPECT_EQ(recordBytes(1), Record("   1Smith      42Y05/03/2003 71.50"));
}

// Changing the mark counts as an edit, so leaving the record asks to save it. The record keeps its
// place and the count stays at 2; just the mark turns from '!' to '?'. Coming back shows that the
// mark is read from the file again.
TEST_F(EntrySessionTest, EditedRecordIsRewrittenInPlaceWithItsDeletionMark) {
  Open(false);
  Begin();
  session->firstRecord();
  session->toggleDeleteMark();
  EXPECT_TRUE(form.deleteMark);
  EXPECT_EQ(form.deleteCaption, core::GetText(21654));
  ui.answers = {core::mbYes};
  session->nextRecord();
  EXPECT_EQ(recordBytes(1), Record("   1Smith      42Y05/03/2003 71.50", '?'));
  EXPECT_EQ(df->NumRecords, 2);
  session->previousRecord();
  EXPECT_TRUE(df->CurRecDeleted);
  EXPECT_EQ(form.deleteCaption, core::GetText(21654));
}

TEST_F(EntrySessionTest, FailedWriteKeepsTheFileAndTheTypedRecord) {
  Open(false);
  Begin();
  session->firstRecord();
  session->requestFocus(kName);
  session->typeText(std::string(5, kBackspace) + "Smyth");
  // The whole file is kept for comparison, so a partly written record would show up as well.
  const std::string before = ReadAll(rec);
  // Returning true makes the write fail, whatever its position and size.
  core::RecStream::SetWriteFault([](std::int64_t, std::size_t) { return true; });
  // Save? Yes; the retry question after the third attempt: No.
  ui.answers = {core::mbYes, core::mbNo};
  session->nextRecord();
  core::RecStream::SetWriteFault(nullptr);
  EXPECT_EQ(ReadAll(rec), before);
  EXPECT_EQ(ui.messages.back().text, core::GetText(20462));
  EXPECT_EQ(df->CurRecord, 1) << "the move must not throw the typed record away";
  // The record must stay marked as modified, since that is what makes the next attempt to leave it
  // ask and write again.
  EXPECT_TRUE(df->CurRecModified);
  EXPECT_EQ(field(kName).FFieldText, "Smyth");
  // Once the disk takes it, the same record is saved.
  ui.answers = {core::mbYes};
  session->nextRecord();
  EXPECT_EQ(recordBytes(1), Record("   1Smyth      42Y05/03/2003 71.50"));
}

// Cancel keeps the form open with the record unsaved, so the second request asks again. After Yes
// the record is stored with nothing but its ID: four characters and 30 spaces for the five empty
// fields.
TEST_F(EntrySessionTest, ClosingWithAnUnsavedRecordAsks) {
  Open(false);
  Begin();
  session->typeText("4\r");
  ui.answers = {core::mbCancel};
  EXPECT_FALSE(session->closeRequest());
  EXPECT_EQ(ui.messages.back().text, core::GetText(21666));
  EXPECT_EQ(ui.messages.back().buttons, core::mbYes | core::mbNo | core::mbCancel);
  ui.answers = {core::mbYes};
  EXPECT_TRUE(session->closeRequest());
  EXPECT_EQ(df->NumRecords, 3);
  EXPECT_EQ(recordBytes(3), Record("   4" + std::string(30, ' ')));
}

// No lets the form close, and the typed record is dropped without touching the file.
TEST_F(EntrySessionTest, ClosingAndAnsweringNoWritesNothing) {
  Open(false);
  Begin();
  const std::string before = ReadAll(rec);
  session->typeText("4\r");
  ui.answers = {core::mbNo};
  EXPECT_TRUE(session->closeRequest());
  EXPECT_EQ(ReadAll(rec), before);
}

// Saving and closing are separate steps here. The record is written first without a question, then
// the user is asked whether to close. No to that keeps the form open, but the record stays saved,
// so the count is 3 even though closeRequest() returns false.
TEST_F(EntrySessionTest, AutoSaveWritesWithoutAskingThenConfirmsClosing) {
  Open(false);
  df->AutoSave = true;
  Begin();
  session->typeText("4\r");
  ui.answers = {core::mbNo};
  EXPECT_FALSE(session->closeRequest());
  EXPECT_EQ(df->NumRecords, 3);
  EXPECT_EQ(ui.messages.back().text, core::Format(core::GetText(21664), {df->RecFileName}));
}

TEST_F(EntrySessionTest, AfterRecordCommandMovingTheFocusCancelsTheSave) {
  Open(false);
  Begin();
  std::vector<CommandBlock> ran;
  // Stands in for a command that moves the focus, by raising the same flag. The hook runs after
  // Yes to saving and before the write, so the save can still be given up and the new record stays
  // as typed.
  session->setCommandHook([&ran](EntrySession&, CommandBlock block, int) {
    ran.push_back(block);
    if (block == CommandBlock::AfterRecord) Flags().commandMoved = true;
  });
  session->typeText("4\r");
  ui.answers = {core::mbYes};
  session->nextRecord();
  EXPECT_EQ(df->NumRecords, 2);
  EXPECT_TRUE(df->CurRecModified);
  EXPECT_EQ(df->CurRecord, core::NewRecord);
  EXPECT_EQ(ran.back(), CommandBlock::AfterRecord);
}

// The new record shown at the start takes NAME from record 2, the last in the file. AGE has no
// FRepeat and stays empty.
TEST_F(EntrySessionTest, RepeatFieldsAndIdNumberCarryOn) {
  Open(false);
  field(kName).FRepeat = true;
  Begin();
  EXPECT_EQ(field(kName).FFieldText, "Jones") << "the last record's value starts the new record";
  EXPECT_EQ(field(kAge).FFieldText, "");
}

TEST_F(EntrySessionTest, FilterShowsOnlyMatchingRecords) {
  Open();
  // A third record with ID 1 again is not possible on a unique key: make it plain.
  df->IndexIsUnique[1] = false;
  Begin();
  session->requestFocus(kAge);
  // The text is set once for two calls. The first is refused because AGE has no index, and it must
  // not ask for a value; the 2 is left for the second call, on ID.
  ui.texts = {std::string("2")};
  session->defineFilter();
  EXPECT_EQ(ui.messages.back().text, core::GetText(21686));
  session->requestFocus(kId);
  session->defineFilter();
  EXPECT_TRUE(session->filterActive());
  EXPECT_EQ(df->CurRecord, 2);
  EXPECT_EQ(form.panels[6], " " + core::GetText(21676) + " ID=\"2\"");
  // Record 2 is the sole match, so going on leads to a new record and going to the first leads
  // back to 2, not to 1. Record 1 exists, but asking for it by number below is turned down with a
  // message.
  session->nextRecord();
  EXPECT_EQ(df->CurRecord, core::NewRecord);
  EXPECT_EQ(field(kId).FFieldText, "2") << "the filter field keeps its value";
  session->firstRecord();
  EXPECT_EQ(df->CurRecord, 2);
  ui.texts = {std::string("1")};
  session->gotoRecordCommand();
  EXPECT_EQ(ui.messages.back().text, core::GetText(23142));
}

// The field gets labels, FShowLegalPickList and FMustEnter together, so one move of the focus
// fills every panel checked below: name, type hint, must enter and length.
TEST_F(EntrySessionTest, PickListStatusPanelsAndCommentLabel) {
  Open(false);
  auto labels = std::make_shared<core::ValueLabelSet>();
  labels->items = {{"1", "Female"}, {"2", "Male"}};
  field(kAge).FValueLabelRec = labels;
  field(kAge).FShowLegalPickList = true;
  field(kAge).FMustEnter = true;
  Begin();
  session->requestFocus(kAge);
  EXPECT_EQ(form.pickLists, std::vector<int>{kAge}) << "an empty field opens its pick list at once";
  EXPECT_EQ(form.panels[1], " AGE");
  EXPECT_EQ(form.panels[2], " Integer:  " + core::GetText(21640));
  EXPECT_EQ(form.panels[3], "Must enter");
  EXPECT_EQ(form.panels[4], " " + core::GetText(21638) + " 3");
  EXPECT_EQ(session->keyPress('+', ""), KeyDecision{}) << "'+' belongs to the pick list";
  // The item is given as the list shows it, and what comes before the dash becomes the value.
  // Choosing does not move the focus; that takes the leaveField() below, which also puts the label
  // beside the field.
  session->pickListChosen("2  -  Male");
  session->leaveField();
  EXPECT_EQ(field(kAge).FFieldText, "2");
  EXPECT_EQ(form.comments[kAge], "Male");
  EXPECT_EQ(session->currentField(), kSex);

  session->requestFocus(kName);  // no legal values: F9 only beeps
  session->showPickList();
  EXPECT_EQ(form.beeps, 1);
}

// The flag is set before Begin(), where the form is told. Typing, a new record and the delete mark
// all leave the record unmodified, so the move to record 1 afterwards asks nothing.
TEST_F(EntrySessionTest, ReadOnlyFileTakesNoEdits) {
  Open(false);
  df->IsReadOnly = true;
  Begin();
  EXPECT_TRUE(form.readOnly);
  EXPECT_EQ(form.panels[5], core::GetText(21674));
  session->typeText("9");
  EXPECT_EQ(field(kId).FFieldText, "");
  session->newRecordCommand();
  session->toggleDeleteMark();
  EXPECT_FALSE(df->CurRecModified);
  session->firstRecord();  // navigation still works
  EXPECT_EQ(df->CurRecord, 1);
}

TEST_F(EntrySessionTest, LocalVariablesAreEmptiedForEachRecord) {
  Open(false);
  auto& data = checks::EnsureCheckData(*df);
  // No scope is set on the first variable, which makes it a local one. Begin() opens a new record
  // and that empties it, while the cumulative one keeps its 7.
  auto local = std::make_shared<checks::TDefVar>();
  local->FFieldText = "5";
  auto cumulative = std::make_shared<checks::TDefVar>();
  cumulative->FScope = checks::scopeCumulative;
  cumulative->FFieldText = "7";
  data.DefinedVars = {local, cumulative};
  Begin();
  EXPECT_EQ(local->FFieldText, "");
  EXPECT_EQ(cumulative->FFieldText, "7");
}

// A new record whose unique key was typed and cleared holds nothing to save:
// it can be left, filtered and closed without a word.
TEST_F(EntrySessionTest, ClearedNewRecordCanBeLeftAndClosed) {
  Open();
  Begin();
  const std::string before = ReadAll(rec);
  session->typeText("3" + std::string(1, kBackspace));
  // The modified flag alone does not decide: it stays on after the key is cleared, yet no question
  // follows because the record is blank.
  EXPECT_TRUE(df->CurRecModified);
  session->previousRecord();
  EXPECT_EQ(df->CurRecord, 2);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  session->nextRecord();
  session->typeText("3" + std::string(1, kBackspace));
  EXPECT_TRUE(session->closeRequest());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ReadAll(rec), before);
}

// A value typed into a REPEAT field is the user's, not a carried-on one: the
// record is not blank and leaving it asks to save it.
TEST_F(EntrySessionTest, TypedRepeatValueIsNotDroppedSilently) {
  Open(false);
  field(kName).FRepeat = true;
  Begin();
  ASSERT_TRUE(session->requestFocus(kName));
  // The carried-on "Jones" is removed and another name typed. No other field holds anything, so
  // the question depends on this one field being seen as changed.
  session->typeText(std::string(5, kBackspace) + "Brown");
  ui.answers = {core::mbNo};
  session->previousRecord();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, core::GetText(21666));
}

// A record that cannot pass its checks can always be closed by answering No
// to saving it; Cancel (or Yes, which cannot save it) keeps the form.
TEST_F(EntrySessionTest, RecordFailingItsChecksCanBeClosedWithoutSaving) {
  Open();
  Begin();
  const std::string before = ReadAll(rec);
  session->typeText("3\r");
  session->typeText("Brown");
  // Moving back keeps "Brown" in NAME, so the record is not blank even after its key is cleared.
  // Closing therefore has to deal with a record that holds data but cannot be saved.
  session->moveBackward();
  ASSERT_EQ(session->currentField(), kId);
  session->typeText(std::string(1, kBackspace));  // the unique key is blank now
  // OK closes the message about the blank key, and the next answer goes to the save question.
  // Cancel keeps the form, and the second round ends with No.
  ui.answers = {core::mbOK, core::mbCancel};
  EXPECT_FALSE(session->closeRequest());
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, core::GetText(21642));
  EXPECT_EQ(ui.messages[1].text, core::GetText(21666));
  ui.answers = {core::mbOK, core::mbNo};
  EXPECT_TRUE(session->closeRequest());
  EXPECT_EQ(ReadAll(rec), before);
}

// Yes to going to the record that holds a duplicate key would drop the other
// edits of this record: that is asked first, and No keeps them.
TEST_F(EntrySessionTest, DuplicateKeyAsksBeforeDroppingOtherEdits) {
  // The first round answers Yes to going there and No to losing the edits, so everything stays,
  // including the 2 in ID. A bare Enter is then enough to raise the same two questions again, and
  // two times Yes moves to record 2. Record 1 on disk still says Smith at the end.
  Open();
  Begin();
  session->firstRecord();
  session->requestFocus(kName);
  session->typeText(std::string(5, kBackspace) + "Smyth");
  ASSERT_TRUE(session->requestFocus(kId));
  session->typeText(std::string(1, kBackspace) + "2");
  ui.answers = {core::mbYes, core::mbNo};
  session->typeText("\r");
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, core::Format(core::GetText(21651), {"ID", "2", "2"}));
  EXPECT_NE(ui.messages[1].text.find("will be lost"), std::string::npos) << ui.messages[1].text;
  EXPECT_EQ(df->CurRecord, 1);
  EXPECT_EQ(field(kName).FFieldText, "Smyth");
  EXPECT_EQ(session->currentField(), kId);
  ui.answers = {core::mbYes, core::mbYes};
  session->typeText("\r");
  EXPECT_EQ(df->CurRecord, 2);
  EXPECT_EQ(field(kName).FFieldText, "Jones");
  EXPECT_EQ(recordBytes(1), Record("   1Smith      42Y05/03/2003 71.50"));
}

// Previous from a new record shows the last record, also when leaving saved
// the new record: then that is the record just saved.
TEST_F(EntrySessionTest, PreviousFromASavedNewRecordShowsIt) {
  // The last record is looked up after the save, not before it; otherwise this would show record
  // 2, Jones.
  Open(false);
  Begin();
  session->typeText("3\r");
  session->typeText("Brown");
  ui.answers = {core::mbYes};
  session->previousRecord();
  EXPECT_EQ(df->NumRecords, 3);
  EXPECT_EQ(df->CurRecord, 3);
  EXPECT_EQ(form.texts[kName], "Brown");
}

}  // namespace
}  // namespace quendra::entry
