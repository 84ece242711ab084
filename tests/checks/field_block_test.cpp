/*
 * Feeds short check files, written as lists of lines, to the checks reader and compares what it
 * leaves on the fields and the datafile, or the error lines it reports. Two tables carry most
 * cases: one for blocks that must read without error, one for blocks that must fail. Both pass
 * their lines through Chk and ReadChecks, and the Read they get back holds the ok flag, the errors
 * and the filled datafile. The single tests after them cover what outlasts one block, such as
 * settings after an error, key slots, label sets and revise mode. Line numbers in expected errors
 * count from 1 at the first string of the list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "check_fixture.h"
#include "checks/check_file_data.h"
#include "core/clock.h"
#include "support/scripted_interaction.h"

namespace quendra::checks::test {
namespace {

// One row of the table of good blocks. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct SettingCase {
  const char* name;
  std::vector<std::string> lines;
  // Holds the row's own expectations and runs after the read, so that settings of different types
  // can share one table.
  std::function<void(const Read&)> check;
};

class FieldSettingTest : public ::testing::TestWithParam<SettingCase> {};

// A read with errors is reported but does not stop the test, so the row's check still runs and
// shows which settings are missing too.
TEST_P(FieldSettingTest, ReadsClean) {
  const auto& c = GetParam();
  Read r = ReadChecks(Chk(c.lines));
  EXPECT_TRUE(r.ok) << ::testing::PrintToString(r.errors());
  c.check(r);
}

// The rows that have no remarks of their own also fix some rules. RANGE and LEGAL give "1-5,9" in
// either order, with the range in front, while LEGAL USE copies the listed values without the
// range, so CIGS gets just "9" from AGE. A date in JUMPS is rewritten in full, 311299 becoming
// 31/12/1999.
INSTANTIATE_TEST_SUITE_P(
    Settings, FieldSettingTest,
    ::testing::Values(
        SettingCase{"Range", {"AGE", "  RANGE 0 120", "END"},
                    [](const Read& r) {
                      // The bounds are kept as text, as typed, and the range is also written into
                      // FLegal as its first entry.
                      EXPECT_EQ(r.field("AGE").FMin, "0");
                      EXPECT_EQ(r.field("AGE").FMax, "120");
                      EXPECT_TRUE(r.field("AGE").FRangeDefined);
                      EXPECT_EQ(r.field("AGE").FLegal, "0-120");
                    }},
        SettingCase{"RangeOpenBelow", {"AGE", "RANGE -INFINITY 10", "END"},
                    [](const Read& r) {
                      // An open end is stored as an empty bound, and just the FLegal text spells
                      // it out, as -INF.
                      EXPECT_EQ(r.field("AGE").FMin, "");
                      EXPECT_EQ(r.field("AGE").FMax, "10");
                      EXPECT_EQ(r.field("AGE").FLegal, "-INF-10");
                    }},
        SettingCase{"RangeThenLegal", {"AGE", "RANGE 1 5", "LEGAL", "9", "END", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("AGE").FLegal, "1-5,9"); }},
        SettingCase{"LegalThenRange", {"AGE", "LEGAL 9 END", "RANGE 1 5", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("AGE").FLegal, "1-5,9"); }},
        SettingCase{"LegalQuotedWithSpace", {"NAME", "LEGAL", "\"a b\" c", "END", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("NAME").FLegal, "\"a b\",c"); }},
        SettingCase{"LegalUseSkipsRange", {"AGE", "RANGE 1 5", "LEGAL 9 END", "END", "CIGS", "LEGAL USE age", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("CIGS").FLegal, "9"); }},
        SettingCase{"MissingValue", {"AGE", "MISSINGVALUE 999 998", "END"},
                    [](const Read& r) {
                      // There are three places, filled from the front, and one that is not given
                      // stays empty.
                      EXPECT_EQ(r.field("AGE").FMissingValues,
                                (std::array<std::string, 3>{"999", "998", ""}));
                    }},
        SettingCase{"Flags", {"AGE", "MUSTENTER NOENTER", "REPEAT", "CONFIRMFIELD", "END"},
                    [](const Read& r) {
                      const auto& f = r.field("AGE");
                      EXPECT_TRUE(f.FMustEnter && f.FNoEnter && f.FRepeat && f.FConfirm);
                      // REPEAT on a single field also raises a flag for the whole datafile.
                      EXPECT_TRUE(r.df->CheckData->HasRepeatField);
                    }},
        SettingCase{"TopOfScreenWithLines", {"AGE", "TOPOFSCREEN 4", "END"},
                    [](const Read& r) {
                      EXPECT_TRUE(r.field("AGE").FTopOfScreen);
                      EXPECT_EQ(r.field("AGE").FTopOfScreenLines, 4);
                    }},
        SettingCase{"TopOfScreenEatsNextWord", {"AGE", "TOPOFSCREEN MUSTENTER", "END"},
                    [](const Read& r) {
                      // The word after TOPOFSCREEN is taken as its line count whatever it is.
                      // MUSTENTER is no number, so the count stays 0 and the word is used up
                      // without setting its own flag.
                      EXPECT_TRUE(r.field("AGE").FTopOfScreen);
                      EXPECT_EQ(r.field("AGE").FTopOfScreenLines, 0);
                      EXPECT_FALSE(r.field("AGE").FMustEnter);
                    }},
        SettingCase{"AutoJump", {"AGE", "AUTOJUMP weight", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("AGE").FJumps, "AUTOJUMP WEIGHT"); }},
        SettingCase{"Jumps", {"SMOKER", "JUMPS", "  n cigs", "  y write", "END", "END"},
                    [](const Read& r) {
                      // Jumps are stored as value>destination pairs joined by commas. The values
                      // and the command word WRITE become upper case, while a field name stays as
                      // typed.
                      EXPECT_EQ(r.field("SMOKER").FJumps, "N>cigs,Y>WRITE");
                      EXPECT_EQ(r.field("SMOKER").FJumpResetChar, 0);
                    }},
        SettingCase{"JumpsResetWithChar", {"AGE", "JUMPS RESET 9", "1 END", "END", "END"},
                    [](const Read& r) {
                      // END after a value is a destination and does not close the block, which is
                      // why two more END lines follow, one for JUMPS and one for the field.
                      EXPECT_EQ(r.field("AGE").FJumps, "1>END");
                      // Holds the character itself, not the number 9. Without RESET it is 0, as in
                      // the case above.
                      EXPECT_EQ(r.field("AGE").FJumpResetChar, '9');
                    }},
        SettingCase{"JumpsDateRewritten", {"VDATE", "JUMPS", "311299 AGE", "END", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("VDATE").FJumps, "31/12/1999>AGE"); }},
        SettingCase{"AutoSearch", {"NAME", "AUTOSEARCH LIST SOUNDEX name sex", "END"},
                    [](const Read& r) {
                      EXPECT_TRUE(r.field("NAME").FAutoSearch);
                      EXPECT_TRUE(r.field("NAME").FAutoList);
                      // Fields are kept as positions in the datafile, with NAME at 2. LIST and
                      // SOUNDEX are read as options and do not end up in the list.
                      EXPECT_EQ(r.field("NAME").FAutoFields, "2,3");
                    }},
        SettingCase{"AutoSearchOwnField", {"NAME", "AUTOSEARCH", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("NAME").FAutoFields, "2"); }},
        SettingCase{"CommentLegalInline", {"CIGS", "COMMENT LEGAL SHOW", "1 \"One a day\"", "2 Two", "END", "END"},
                    [](const Read& r) {
                      const auto& f = r.field("CIGS");
                      // A set written inside a field block has no name of its own, so it gets one
                      // made from the field name in lower case.
                      EXPECT_EQ(f.FValueLabel, "labels in field cigs$");
                      EXPECT_TRUE(f.FShowLegalPickList);
                      // Must stop the test on failure, as the lines below go through the pointer.
                      ASSERT_TRUE(f.FValueLabelRec);
                      ASSERT_EQ(f.FValueLabelRec->items.size(), 2u);
                      EXPECT_EQ(f.FValueLabelRec->items[0].label, "One a day");
                      // The inline set is also entered in the datafile's list, next to those from
                      // a LABELBLOCK.
                      EXPECT_EQ(r.df->ValueLabels.size(), 1u);
                    }},
        SettingCase{"CommentLegalUseLabelBlock",
                    {"LABELBLOCK", "LABEL YesNo", "1 Yes", "2 No", "END", "END", "CIGS", "COMMENT LEGAL USE yesno", "END"},
                    [](const Read& r) {
                      // Set names are kept in lower case, which is how "YesNo" and "yesno" meet.
                      EXPECT_EQ(r.field("CIGS").FValueLabel, "yesno");
                      // Compares the pointers: the field shares the set in the datafile's list and
                      // has no copy of its own.
                      EXPECT_EQ(r.field("CIGS").FValueLabelRec, r.df->ValueLabels[0]);
                    }},
        SettingCase{"CommentLegalUseField",
                    {"AGE", "COMMENT LEGAL", "1 a", "END", "END", "CIGS", "COMMENT LEGAL USE age", "END"},
                    [](const Read& r) { EXPECT_EQ(r.field("CIGS").FValueLabelRec, r.field("AGE").FValueLabelRec); }},
        SettingCase{"TypeStatusBar", {"NAME", "TYPE STATUSBAR \"Name: \" red", "END"},
                    [](const Read& r) {
                      // The field carries just the flag. Text, colour and source field are kept
                      // once for the datafile, and the blank at the end of the quoted text
                      // survives.
                      EXPECT_TRUE(r.field("NAME").FIsTypeStatusBar);
                      EXPECT_EQ(r.df->CheckData->StatusBarText, "Name: ");
                      EXPECT_EQ(r.df->CheckData->StatusBarColour, 13);
                      EXPECT_EQ(r.df->CheckData->StatusBarField, 2);
                    }},
        SettingCase{"TypeCommentColour", {"CIGS", "TYPE COMMENT green", "END"},
                    [](const Read& r) {
                      // The word after TYPE COMMENT may be a colour or a field. Here green is read
                      // as a colour, so the comment is typed beside the field itself.
                      EXPECT_TRUE(r.field("CIGS").FTypeComments);
                      EXPECT_EQ(r.field("CIGS").FTypeColour, 6);
                    }},
        SettingCase{"TypeCommentField", {"CIGS", "TYPE COMMENT name", "END"},
                    [](const Read& r) {
                      // With a field name the comment goes to that field, here position 2 for
                      // NAME, and the plain flag stays off. The two forms exclude each other.
                      EXPECT_FALSE(r.field("CIGS").FTypeComments);
                      EXPECT_EQ(r.field("CIGS").FTypeCommentField, 2);
                    }},
        SettingCase{"TypeCommentAllFields", {"CIGS", "TYPE COMMENT ALLFIELDS lime", "END"},
                    [](const Read& r) {
                      // A position cannot be negative, so -2 can mark ALLFIELDS. The colour is
                      // then stored for the datafile and not on the field.
                      EXPECT_EQ(r.field("CIGS").FTypeCommentField, -2);
                      EXPECT_TRUE(r.df->CheckData->TypeCommentAllFields);
                      EXPECT_EQ(r.df->CheckData->TypeCommentAllFieldsColour, 7);
                    }},
        SettingCase{"EntryBlocksAndDirectCommands",
                    {"AGE", "BEFORE ENTRY", "HELP \"x\"", "END", "AFTER ENTRY", "EXIT", "END", "BEEP", "END"},
                    [](const Read& r) {
                      ASSERT_TRUE(r.field("AGE").FBeforeCmds);
                      ASSERT_TRUE(r.field("AGE").FAfterCmds);
                      EXPECT_EQ(r.field("AGE").FBeforeCmds->size(), 1u);
                      // A command that stands directly in the field block is added to the commands
                      // after entry, so BEEP follows EXIT in the same list. The size is asserted
                      // because the next line reads the second element.
                      ASSERT_EQ(r.field("AGE").FAfterCmds->size(), 2u);
                      EXPECT_EQ((*r.field("AGE").FAfterCmds)[1].Kind, cmdBeep);
                    }},
        SettingCase{"KeysCloseGaps", {"ID", "KEY UNIQUE 3", "END", "NAME", "KEY 5", "END"},
                    [](const Read& r) {
                      // The numbers 3 and 5 only set the order. After reading, the used slots are
                      // moved together to 1 and 2, and the unique flag and each field's FIndex
                      // move with them.
                      EXPECT_EQ(r.df->IndexCount, 2);
                      // Slots are counted from 1 but field positions from 0, so this 0 is the
                      // field ID and must not be taken for an empty slot.
                      EXPECT_EQ(r.df->IndexFields[1], 0);
                      EXPECT_EQ(r.df->IndexFields[2], 2);
                      EXPECT_TRUE(r.df->IndexIsUnique[1]);
                      EXPECT_FALSE(r.df->IndexIsUnique[2]);
                      EXPECT_EQ(r.field("ID").FIndex, 1);
                      EXPECT_EQ(r.field("NAME").FIndex, 2);
                    }},
        SettingCase{"KeyFirstFree", {"NAME", "KEY 1", "END", "ID", "KEY", "END"},
                    [](const Read& r) {
                      // KEY without a number takes the lowest free slot. NAME already holds 1, so
                      // ID, at position 0, gets slot 2.
                      EXPECT_EQ(r.df->IndexFields[1], 2);
                      EXPECT_EQ(r.df->IndexFields[2], 0);
                    }},
        SettingCase{"LowerCaseKeywordsAndComments", {"* top", "age", "  * inside", "  range 1 2", "end"},
                    [](const Read& r) { EXPECT_EQ(r.field("AGE").FMax, "2"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the table of bad blocks, with the complete list of errors it has to give.
struct ErrorCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> errors;  // report lines, in order
};

class FieldErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The whole list is compared, so a follow-on error that the reader adds after the first one fails
// the row just as a missing error does.
TEST_P(FieldErrorTest, ReportsEveryErrorWithItsLine) {
  const auto& c = GetParam();
  Read r = ReadChecks(Chk(c.lines));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FieldErrorTest,
    ::testing::Values(
        ErrorCase{"RangeNoMin", {"AGE", "RANGE", "END"}, {ErrorLine(2, 22712)}},
        ErrorCase{"RangeNoMax", {"AGE", "RANGE 1", "END"}, {ErrorLine(2, 22714)}},
        ErrorCase{"RangeBadMin", {"AGE", "RANGE x 5", "END"}, {ErrorLine(2, 22716)}},
        ErrorCase{"RangeBadMax", {"VDATE", "RANGE 01/01/2000 32/01/2000", "END"}, {ErrorLine(2, 22718)}},
        ErrorCase{"LegalBadValue", {"AGE", "LEGAL", "1", "x", "* 3", "END", "END"},
                  {ErrorLine(4, 22710), ErrorLine(5, 22710)}},
        ErrorCase{"LegalNoEnd", {"AGE", "LEGAL 1 2"}, {ErrorLine(3, 22704)}},
        ErrorCase{"LegalUseNoName", {"AGE", "LEGAL USE", "END"}, {ErrorLine(2, 22706)}},
        ErrorCase{"LegalUseUnknown", {"AGE", "LEGAL USE nosuch", "END"}, {ErrorLine(2, 22708)}},
        ErrorCase{"MissingTooWide", {"CIGS", "MISSINGVALUE 999", "END"}, {ErrorLine(2, 22852)}},
        ErrorCase{"MissingBadValue", {"AGE", "MISSINGVALUE 9 x", "END"}, {ErrorLine(2, 22710)}},
        ErrorCase{"AutoSearchUnknown", {"NAME", "AUTOSEARCH LIST nosuch", "END"}, {ErrorLine(2, 22708)}},
        ErrorCase{"CodeField", {"AGE", "CODEFIELD", "END"}, {ErrorLine(2, 22782)}},
        ErrorCase{"AutoJumpMissing", {"AGE", "AUTOJUMP", "END"}, {ErrorLine(2, 22728)}},
        ErrorCase{"AutoJumpUnknown", {"AGE", "AUTOJUMP nosuch", "END"}, {ErrorLine(2, 22730)}},
        ErrorCase{"JumpsNoReset", {"AGE", "JUMPS AGAIN", "1 END", "END", "END"},
                  {ErrorLine(2, core::Format(core::GetText(22830), {"AGAIN"}))}},
        ErrorCase{"JumpsBadValue", {"AGE", "JUMPS", "x NAME", "END", "END"}, {ErrorLine(3, 22722)}},
        ErrorCase{"JumpsToday", {"TODAY", "JUMPS", "01/01/2000 NAME", "END", "END"}, {ErrorLine(3, 22722)}},
        ErrorCase{"JumpsBoolean", {"SMOKER", "JUMPS", "X NAME", "END", "END"}, {ErrorLine(3, 22722)}},
        ErrorCase{"JumpsNoDestination", {"AGE", "JUMPS", "1", "END", "END"}, {ErrorLine(3, 22724)}},
        ErrorCase{"JumpsUnknownDestination", {"AGE", "JUMPS", "1 nosuch", "END", "END"}, {ErrorLine(3, 22726)}},
        ErrorCase{"JumpsNoEnd", {"AGE", "JUMPS", "1 NAME"}, {ErrorLine(4, 22720)}},
        ErrorCase{"CommentWithoutLegal", {"AGE", "COMMENT x", "END"}, {ErrorLine(2, 22732)}},
        ErrorCase{"CommentLegalTooWide", {"CIGS", "COMMENT LEGAL", "100 x", "END", "END"}, {ErrorLine(3, 22852)}},
        ErrorCase{"CommentLegalBadValue", {"CIGS", "COMMENT LEGAL", "x y", "END", "END"}, {ErrorLine(3, 22710)}},
        ErrorCase{"CommentLegalNoEnd", {"CIGS", "COMMENT LEGAL", "1 x"}, {ErrorLine(4, 22734)}},
        ErrorCase{"CommentLegalUseNoName", {"CIGS", "COMMENT LEGAL USE", "END"}, {ErrorLine(2, 22738)}},
        ErrorCase{"CommentLegalUseUnknown", {"CIGS", "COMMENT LEGAL USE nosuch", "END"}, {ErrorLine(2, 22740)}},
        ErrorCase{"CommentLegalUseMisfit",
                  {"LABELBLOCK", "LABEL big", "100 x", "END", "END", "CIGS", "COMMENT LEGAL USE big", "END"},
                  {ErrorLine(7, 22852)}},
        ErrorCase{"CommentLegalOtherFileMissing", {"CIGS", "COMMENT LEGAL nosuchfile", "END"},
                  {ErrorLine(2, core::Format(core::GetText(20110), {"/tmp/quendra-checks-test/nosuchfile.rec"}))}},
        ErrorCase{"TypeBad", {"AGE", "TYPE", "END"}, {ErrorLine(2, 22744)}},
        ErrorCase{"KeyUniqueBadNumber", {"AGE", "KEY UNIQUE x", "END"}, {ErrorLine(2, 22747)}},
        ErrorCase{"KeyBadNumber", {"AGE", "KEY x", "END"}, {ErrorLine(2, 22748)}},
        ErrorCase{"KeyOutOfRange", {"AGE", "KEY 21", "END"},
                  {ErrorLine(2, core::Format(core::GetText(22752), {"20"}))}},
        ErrorCase{"KeyTaken", {"AGE", "KEY 1", "END", "NAME", "KEY 1", "END"}, {ErrorLine(5, 22754)}},
        ErrorCase{"Enter", {"AGE", "ENTER", "END"}, {ErrorLine(2, 22784)}},
        ErrorCase{"EntryExpected", {"AGE", "AFTER FIELD", "END"}, {ErrorLine(2, 22786)}},
        ErrorCase{"UnknownBlock", {"NOSUCH", "RANGE 1 2", "END", "AGE", "RANGE 1 x", "END"},
                  {ErrorLine(1, 22732), ErrorLine(5, 22718)}},
        ErrorCase{"QuestionFieldIsNoBlock", {"Q", "END"}, {ErrorLine(1, 22732)}},
        ErrorCase{"BeforeWhat", {"BEFORE NOTHING"}, {ErrorLine(1, 22798)}},
        ErrorCase{"AfterWhat", {"AFTER"}, {ErrorLine(1, 22800)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading goes on after an error so that the user sees further ones, but settings are no longer
// stored: CIGS is correct in itself and still stays unchanged. The failing block leaves nothing
// behind either.
TEST(FieldBlock, AfterTheFirstErrorBlocksAreReportedButNotApplied) {
  Read r = ReadChecks(Chk({"AGE", "RANGE 1 x", "END", "CIGS", "MUSTENTER", "END"}));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.field("CIGS").FMustEnter);
  EXPECT_FALSE(r.field("AGE").FRangeDefined);
}

// A key slot belongs to the datafile and not to the block, so a failed block has to release it, or
// the slot would stay taken by a field without a key.
TEST(FieldBlock, FailedBlockGivesBackItsKeySlot) {
  Read r = ReadChecks(Chk({"AGE", "RANGE x", "KEY 2", "END"}));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.df->IndexCount, 0);
  EXPECT_EQ(r.field("AGE").FIndex, 0);
}

TEST(FieldBlock, TwentyOneKeysAreRefused) {
  std::vector<FieldSpec> fields;
  // The field specs keep bare pointers into these strings. The list is static so that they stay
  // valid, and it is cleared first because it would otherwise keep its names when the test is
  // repeated in one process.
  static std::vector<std::string> names;
  names.clear();
  // Filled completely before the next loop calls c_str(), because a growing vector moves its
  // strings and would leave earlier pointers dangling.
  for (int i = 0; i < 21; ++i) names.push_back("F" + std::to_string(i));
  std::vector<std::string> lines;
  for (int i = 0; i < 21; ++i) {
    fields.push_back({names[static_cast<std::size_t>(i)].c_str(), core::ftInteger, 2});
    lines.insert(lines.end(), {names[static_cast<std::size_t>(i)], "KEY", "END"});
  }
  auto df = MakeDatafile(fields);
  TCheckObj reader;
  reader.ShowLines = false;
  EXPECT_FALSE(reader.ParseChecks(*df, Chk(lines)));
  EXPECT_EQ(reader.ErrorLines(),
            (std::vector<std::string>{ErrorLine(62, core::Format(core::GetText(22750), {"20"}))}));
  EXPECT_EQ(df->IndexCount, 20);
}

TEST(FieldBlock, ReportWithLineTexts) {
  Read r = ReadChecks(Chk({"AGE", "  RANGE 1", "END"}), nullptr, false, true);
  const auto& e = r.errors();
  // With line texts the report has a heading with the file name in front, and each error is
  // followed by the line it was found on, indentation included, and an empty line.
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[1], core::Format(core::GetText(22794), {"/tmp/quendra-checks-test/clinic.chk"}));
  EXPECT_EQ(e[4], core::Format(core::GetText(22700), {core::GetText(22714), "2"}));
  EXPECT_EQ(e[5], "  RANGE 1");
  EXPECT_EQ(e[6], "");
}

TEST(LabelBlock, SetsCommentsAndDroppedSets) {
  // Two sets are dropped without making the read fail: "broken", because its value 2 has no label,
  // and the second "sex", because names are compared without regard to case. "after" shows that
  // reading continues behind them.
  std::string text = Chk({"LABELBLOCK", "LABEL Sex", "M Male", "* comment", "F \"Fe\"male\"", "END",
                          "LABEL broken", "1 one", "2", "END", "LABEL sex", "X y", "END", "LABEL after", "1 x",
                          "END", "END"});
  Read r = ReadChecks(text);
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(r.df->ValueLabels.size(), 2u);
  const auto& sex = *r.df->ValueLabels[0];
  EXPECT_EQ(sex.name, "sex");
  ASSERT_EQ(sex.items.size(), 2u);
  EXPECT_EQ(sex.items[1].value, "F");
  // Quote marks are removed wherever they stand, so "Fe"male" becomes Female.
  EXPECT_EQ(sex.items[1].label, "Female");
  EXPECT_EQ(r.df->ValueLabels[1]->name, "after");

  // In revise mode the comment line is kept as an item of the set, in its place between M and F,
  // so it is not lost. That makes three items instead of two.
  Read revised = ReadChecks(text, nullptr, true);
  ASSERT_EQ(revised.df->ValueLabels[0]->items.size(), 3u);
  EXPECT_EQ(revised.df->ValueLabels[0]->items[1].value, "* comment");
}

TEST(ConsistencyBlock, KeepsCheckAndReportLines) {
  Read r = ReadChecks(Chk({"CONSISTENCYBLOCK", "  CHECK \"age ok\" AGE<120", "  other", "REPORT AGE", "END"}));
  EXPECT_TRUE(r.ok);
  ASSERT_TRUE(r.df->CheckData->ConsistencyList);
  // CHECK and REPORT lines are stored as written, with indentation and quotes, in file order. The
  // line "other" is left out without an error.
  EXPECT_EQ(*r.df->CheckData->ConsistencyList,
            (std::vector<std::string>{"  CHECK \"age ok\" AGE<120", "REPORT AGE"}));
}

TEST(ReviseMode, UnknownPartsAreKeptWhenTheUserSaysYes) {
  quendra::testing::ScriptedInteraction ui;
  // One answer for each question: the unknown block OLDFIELD and the unknown command FROBNICATE.
  ui.answers = {core::mbYes, core::mbYes};
  core::ScopedClock clock(core::DateTime{2026, 3, 5, 9, 7, 0});
  auto df = MakeDatafile();
  // The list starts out present but empty, so what it holds afterwards comes from this read.
  EnsureCheckData(*df).TopComments.emplace();
  TCheckObj reader(&ui);
  reader.ReviseMode = true;
  bool ok = reader.ParseChecks(*df, Chk({"* top", "OLDFIELD", "RANGE 1 2", "END", "AGE", "FROBNICATE 3",
                                        "MUSTENTER", "END"}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(ui.messages.size(), 2u);
  // The block that matches no field is kept as comments at the top, under a line with the time of
  // the read, and its END is commented out as well. This stamp writes the day with two digits, so
  // the clock is fixed above.
  EXPECT_EQ(*df->CheckData->TopComments,
            (std::vector<std::string>{"* " + core::GetText(22796) + " 05 Mar 2026 09:07", "* top",
                                      "* OLDFIELD", "* RANGE 1 2", "* END"}));
  // An unknown command inside a known field stays with that field, and the commands after it are
  // still applied, so MUSTENTER takes effect.
  EXPECT_EQ(df->GetField("AGE")->FKeptCheckLines, "* FROBNICATE 3");
  EXPECT_TRUE(df->GetField("AGE")->FMustEnter);
  EXPECT_EQ(reader.Lines()[5], "* FROBNICATE 3");
}

}  // namespace
}  // namespace quendra::checks::test
