/*
 * Feeds short check texts to the reader and inspects the command records, data-file settings and
 * error lines that result. Most cases are table rows: Wrap puts a row's commands inside an AFTER
 * ENTRY block of AGE or a BEFORE FILE block, ReadChecks parses them into a new data file, and
 * Commands fetches the list of that same block. One suite runs a row's own check on the records,
 * the other expects exactly one error with its line number. Separate tests cover nested IFs,
 * shared variables, BACKUP when revising, and files found beside the data file. Global variables
 * and the relation registry live outside a single data file, so how long a Read result lives
 * matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "check_fixture.h"
#include "checks/check_file_data.h"
#include "checks/process_state.h"

namespace quendra::checks::test {
namespace {

enum class Where { AfterEntryOfAge, BeforeFile };

std::vector<std::string> Wrap(Where where, const std::vector<std::string>& cmds) {
  std::vector<std::string> lines;
  if (where == Where::AfterEntryOfAge) lines = {"ID", "KEY UNIQUE", "END", "AGE", "AFTER ENTRY"};
  else lines = {"BEFORE FILE"};
  lines.insert(lines.end(), cmds.begin(), cmds.end());
  lines.push_back("END");
  // The field case has two open blocks, AFTER ENTRY and AGE itself, and each needs its own END.
  if (where == Where::AfterEntryOfAge) lines.push_back("END");
  return lines;
}

// Returns a pointer into the data file owned by r, so it is valid only while r lives. It is null
// when the block stored no command list.
const CommandList* Commands(const Read& r, Where where) {
  if (where == Where::AfterEntryOfAge) return r.field("AGE").FAfterCmds.get();
  return r.df->CheckData->BeforeFileCmds.get();
}

// The check receives the whole read as well as the list, because several commands leave their
// effect in the data file or its fields and not just in their own record.
struct CommandCase {
  const char* name;
  Where where;
  std::vector<std::string> cmds;
  std::function<void(const Read&, const CommandList&)> check;
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

// A failed read is only noted, so the record checks still run and tell more, but a null or empty
// list stops the test because the checks index straight into it. Only the first record is certain
// to exist at that point.
TEST_P(CommandTest, ParsesIntoARecord) {
  const auto& c = GetParam();
  Read r = ReadChecks(Chk(Wrap(c.where, c.cmds)));
  EXPECT_TRUE(r.ok) << ::testing::PrintToString(r.errors());
  const CommandList* list = Commands(r, c.where);
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->empty());
  c.check(r, *list);
}

constexpr auto A = Where::AfterEntryOfAge;
constexpr auto B = Where::BeforeFile;

// Field numbers in these rows are positions in DefaultFields counted from 0: AGE is 1, NAME is 2
// and CIGS is 9. Changing the order of that list breaks them. Rows with several commands index the
// records in the order the commands were written, so a DEFINE in front takes position 0.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"Let", A, {"LET cigs = \"5\""},
                    [](const Read&, const CommandList& l) {
                      EXPECT_EQ(l[0].Kind, cmdLet);
                      // The name stays as typed, in lower case, although the field is called CIGS;
                      // the match with the field ignores case.
                      EXPECT_EQ(l[0].VarName, "cigs");
                      EXPECT_EQ(l[0].FieldNo, 9);
                      EXPECT_TRUE(l[0].IsField && l[0].WithLet);
                      // Text in double quotes is stored in the expression with single quotes.
                      EXPECT_EQ(l[0].LetExpr, "'5'");
                    }},
        CommandCase{"AssignmentWithoutSpaces", A, {"cigs=5"},
                    [](const Read&, const CommandList& l) {
                      EXPECT_EQ(l[0].Kind, cmdLet);
                      EXPECT_FALSE(l[0].WithLet);
                      EXPECT_EQ(l[0].VarName, "cigs");
                      EXPECT_EQ(l[0].LetExpr, "5");
                    }},
        CommandCase{"LetVariable", A, {"DEFINE total ####", "total = total + 1"},
                    [](const Read&, const CommandList& l) {
                      // Record 0 is the DEFINE. The target of the assignment is a variable, which
                      // has no place in the field list, hence -1.
                      EXPECT_EQ(l[1].FieldNo, -1);
                      EXPECT_FALSE(l[1].IsField);
                    }},
        CommandCase{"IfThenElseWithBooleanField", A,
                    {"IF smoker=\"Y\" THEN", "  cigs = 1", "ELSE", "  cigs = 0", "ENDIF"},
                    [](const Read&, const CommandList& l) {
                      EXPECT_EQ(l[0].Kind, cmdIf);
                      EXPECT_EQ(l[0].CondText, "smoker=\"Y\"");
                      // CondText keeps the user's spelling, while CondExpr is the converted form
                      // in parentheses. SMOKER is a Boolean field, so comparing it with "Y"
                      // becomes a comparison with True. The row with "1 AND" in front shows that
                      // the conversion applies only when the comparison opens the condition; there
                      // 'N' stays text.
                      EXPECT_EQ(l[0].CondExpr, "(smoker=True)");
                      ASSERT_TRUE(l[0].ThenCmds && l[0].ElseCmds);
                      EXPECT_EQ(l[0].ThenCmds->size(), 1u);
                      EXPECT_EQ((*l[0].ElseCmds)[0].LetExpr, "0");
                    }},
        CommandCase{"IfTextFieldKeepsText", A, {"IF name = \"Y\"", "THEN", "HELP \"x\"", "ENDIF"},
                    [](const Read&, const CommandList& l) {
                      // The same "Y" compared with a text field stays text and only changes its
                      // quotes.
                      EXPECT_EQ(l[0].CondExpr, "(name = 'Y')");
                      EXPECT_FALSE(l[0].ElseCmds);
                    }},
        CommandCase{"IfBooleanAfterAndStaysText", A, {"IF 1 AND smoker=\"N\" THEN", "EXIT", "ENDIF"},
                    [](const Read&, const CommandList& l) { EXPECT_EQ(l[0].CondExpr, "(1 AND smoker='N')"); }},
        CommandCase{"NestedIfInElse", A,
                    {"IF age > 1 THEN", "EXIT", "ELSE", "IF age > 2 THEN", "BEEP", "ENDIF", "QUIT", "ENDIF"},
                    [](const Read&, const CommandList& l) {
                      // The first ENDIF belongs to the inner IF, so the outer block holds a single
                      // record, and QUIT lands beside the inner IF in the ELSE list.
                      ASSERT_EQ(l.size(), 1u);
                      const auto& inner = *l[0].ElseCmds;
                      ASSERT_EQ(inner.size(), 2u);
                      EXPECT_EQ(inner[0].Kind, cmdIf);
                      EXPECT_EQ(inner[1].Kind, cmdQuit);
                    }},
        CommandCase{"HelpKeysAndType", A, {"HELP \"Hello\\nworld\" KEYS=\"abc\" TYPE=C"},
                    [](const Read&, const CommandList& l) {
                      // The two characters \n in the source text become a blank and a carriage
                      // return. KEYS is put in upper case, and the single letter C is enough to
                      // name the type.
                      EXPECT_EQ(l[0].MsgText, "Hello \rworld");
                      EXPECT_EQ(l[0].MsgKeys, "ABC");
                      EXPECT_EQ(l[0].MsgType, helpConfirmation);
                    }},
        CommandCase{"HelpTypeWithSpaces", A, {"HELP \"x\" TYPE = WARNING"},
                    [](const Read&, const CommandList& l) { EXPECT_EQ(l[0].MsgType, helpWarning); }},
        CommandCase{"HelpTypeBeforeKeys", A, {"HELP \"x\" TYPE=C KEYS=\"ABC\""},
                    [](const Read&, const CommandList& l) {
                      // The order counts: with TYPE ahead of KEYS neither option is taken up, so
                      // the keys stay empty and the type falls back to information, although
                      // TYPE=C alone would mean confirmation.
                      EXPECT_EQ(l[0].MsgKeys, "");
                      EXPECT_EQ(l[0].MsgType, helpInformation);
                    }},
        CommandCase{"FieldActions", A, {"HIDE", "UNHIDE cigs", "GOTO WRITE", "CLEAR COMMENT LEGAL"},
                    [](const Read&, const CommandList& l) {
                      EXPECT_EQ(l[0].Kind, cmdHide);
                      // HIDE without a name acts on the field whose block it stands in, here AGE.
                      EXPECT_EQ(l[0].FieldNo, 1);
                      EXPECT_EQ(l[0].FieldName, "AGE");
                      EXPECT_EQ(l[1].FieldName, "CIGS");
                      // WRITE is a special target and not a field, so the record has no field
                      // number and the name alone carries the meaning.
                      EXPECT_EQ(l[2].FieldNo, -1);
                      EXPECT_EQ(l[2].FieldName, "WRITE");
                      // CLEAR COMMENT LEGAL stores a marker in place of a field name, while the
                      // number still says which field's labels are meant.
                      EXPECT_EQ(l[3].FieldName, kComLegFieldName);
                      EXPECT_EQ(l[3].FieldNo, 1);
                    }},
        CommandCase{"GotoFieldInFileBlock", B, {"GOTO name"},
                    [](const Read&, const CommandList& l) { EXPECT_EQ(l[0].FieldNo, 2); }},
        CommandCase{"CommentLegalInline", A, {"COMMENT LEGAL SHOW", "1 one", "END"},
                    [](const Read& r, const CommandList& l) {
                      EXPECT_EQ(l[0].Kind, cmdCommentLegal);
                      // A label list written inside the command has no name of its own, so the
                      // reader makes one that starts with "comlegal" and ends with "$". The set is
                      // also added to the data file's list, and the record must share that very
                      // object, not hold a copy.
                      EXPECT_EQ(l[0].LabelName.rfind("comlegal", 0), 0u);
                      EXPECT_EQ(l[0].LabelName.back(), '$');
                      EXPECT_TRUE(l[0].ShowList);
                      EXPECT_EQ(l[0].LabelSet, r.df->ValueLabels.back());
                    }},
        CommandCase{"Defines", A,
                    {"DEFINE f5 #####", "DEFINE i4 ####", "DEFINE u <A10>", "DEFINE d <dd/mm/yyyy>",
                     "DEFINE g ##.# GLOBAL", "DEFINE c _____ CUMULATIVE"},
                    [](const Read& r, const CommandList& l) {
                      // The number of signs decides the type: five # without a point already give
                      // a float with 0 decimals, while four give an integer.
                      EXPECT_EQ(l[0].VarType, core::ftFloat);
                      EXPECT_EQ(l[0].VarLength, 5);
                      EXPECT_EQ(l[0].VarDecimals, 0);
                      EXPECT_EQ(l[1].VarType, core::ftInteger);
                      EXPECT_EQ(l[2].VarType, core::ftUpperText);
                      EXPECT_EQ(l[2].VarLength, 3);
                      EXPECT_EQ(l[3].VarType, core::ftDateDMY);
                      EXPECT_EQ(l[4].VarDecimals, 1);
                      EXPECT_EQ(l[4].VarScope, scopeGlobal);
                      EXPECT_EQ(l[5].VarScope, scopeCumulative);
                      // Six variables are defined but only five belong to the data file: the
                      // GLOBAL one is kept apart. The lookup below still finds it, ignoring case
                      // and surrounding blanks.
                      EXPECT_EQ(r.df->CheckData->DefinedVars.size(), 5u);
                      ASSERT_NE(GetDefVar(*r.df, " G "), nullptr);
                      EXPECT_EQ(GetDefVar(*r.df, "g")->FScope, scopeGlobal);
                    }},
        CommandCase{"FlagsWhileReading", B, {"AUTOSAVE", "CONFIRM", "IGNOREMISSING", "EXIT", "QUIT"},
                    [](const Read& r, const CommandList& l) {
                      // These settings take effect while the text is read, without the commands
                      // being run. IGNOREMISSING changes a state that is not part of the data
                      // file, which is why it is asked for through a free function.
                      EXPECT_TRUE(r.df->AutoSave);
                      EXPECT_TRUE(r.df->Confirm);
                      EXPECT_FALSE(MissingPropagation());
                      EXPECT_EQ(l[2].Kind, cmdIgnoreMissing);
                      EXPECT_EQ(l[4].Kind, cmdQuit);
                    }},
        CommandCase{"TypeText", A, {"TYPE \"Too old\" red extra words"},
                    [](const Read& r, const CommandList& l) {
                      // Words after the colour are ignored without an error. The command also
                      // marks its field as having a type text.
                      EXPECT_EQ(l[0].TypeText, "Too old");
                      EXPECT_EQ(l[0].TypeColor, 13);
                      EXPECT_EQ(l[0].FieldNo, 1);
                      EXPECT_TRUE(r.field("AGE").FTypeString);
                    }},
        CommandCase{"TypeCommentAllFields", B, {"TYPE COMMENT ALLFIELDS navy"},
                    [](const Read& r, const CommandList& l) {
                      // No field is named, so the text is a marker and the number is -1; the
                      // colour is kept once for the whole data file.
                      EXPECT_EQ(l[0].TypeText, kTypeCommentAllFieldsMarker);
                      EXPECT_EQ(l[0].FieldNo, -1);
                      EXPECT_EQ(r.df->CheckData->TypeCommentAllFieldsColour, 10);
                    }},
        CommandCase{"WriteNote", A, {"WRITENOTE \"Age @age\\nchecked\" SHOW"},
                    [](const Read&, const CommandList& l) {
                      EXPECT_EQ(l[0].NoteText, "Age @age \rchecked");
                      EXPECT_TRUE(l[0].ShowNotes);
                    }},
        CommandCase{"BackupOnce", B, {"BACKUP /tmp/first", "BACKUP /tmp/second"},
                    [](const Read& r, const CommandList& l) {
                      // Each BACKUP gets its own record, but the data file's backup list is set up
                      // by the first one and the second does not replace it.
                      EXPECT_EQ(l[1].BackupDir, "/tmp/second");
                      ASSERT_TRUE(r.df->CheckData->BackupList);
                      EXPECT_EQ(r.df->CheckData->BackupList->Dir, "/tmp/first");
                      EXPECT_EQ(r.df->CheckData->BackupList->DataFile, r.df->RecFileName);
                    }},
        CommandCase{"Beeps", A, {"BEEP", "BEEP W", "BEEP confirmation"},
                    [](const Read&, const CommandList& l) {
                      // BEEP alone gives 2, W gives 0 and the full word "confirmation" gives 1, so
                      // the kind may be a single letter or a word in either case.
                      EXPECT_EQ(l[0].BeepKind, 2);
                      EXPECT_EQ(l[1].BeepKind, 0);
                      EXPECT_EQ(l[2].BeepKind, 1);
                    }},
        CommandCase{"Execute", A, {"EXECUTE \"my prog\" \"-a b\" WAIT HIDE", "EXECUTE notes.txt nowait"},
                    [](const Read&, const CommandList& l) {
                      // Quotes hold words with blanks together, so the target and its parameters
                      // each stay one value. In the second command NOWAIT follows the target
                      // directly and must not be taken for a parameter.
                      EXPECT_EQ(l[0].ExecTarget, "my prog");
                      EXPECT_EQ(l[0].ExecParams, "-a b");
                      EXPECT_TRUE(l[0].ExecWait && l[0].ExecHide);
                      EXPECT_EQ(l[1].ExecParams, "");
                      EXPECT_FALSE(l[1].ExecWait || l[1].ExecHide);
                    }},
        CommandCase{"Colours", B, {"COLOR QUESTION 30", "COLOR DATA red white yellow", "COLOR BACKGROUND 3"},
                    [](const Read& r, const CommandList& l) {
                      // A number packs both colours as background times 16 plus text: 30 = 1 * 16
                      // + 14. NumberCodes records that form, because colours given by name use
                      // codes of their own, such as 16 for white, which a number cannot produce.
                      EXPECT_EQ(l[0].TextColor, 14);
                      EXPECT_EQ(l[0].BackColor, 1);
                      EXPECT_TRUE(l[0].NumberCodes);
                      EXPECT_EQ(l[1].TextColor, 13);
                      EXPECT_EQ(l[1].BackColor, 16);
                      EXPECT_FALSE(l[1].NumberCodes);
                      EXPECT_EQ(l[2].ColorPart, colorBackground);
                      EXPECT_EQ(l[2].BackColor, 3);
                      const auto& d = *r.df->CheckData;
                      EXPECT_EQ(d.QuestionText->Rgb, 0xFFFF00u);
                      EXPECT_EQ(d.QuestionBack->Rgb, 0x000080u);
                      EXPECT_EQ(d.FieldText->Rgb, 0xFF0000u);
                      // The third name of COLOR DATA, yellow, sets the highlight colour; text and
                      // background take the first two.
                      EXPECT_EQ(d.FieldHighlight->Rgb, 0xFFFF00u);
                      EXPECT_EQ(d.FormBack->Rgb, 0x008080u);
                    }},
        CommandCase{"MissingValueRange", B, {"MISSINGVALUE AGE-WEIGHT, CIGS 9 99"},
                    [](const Read& r, const CommandList&) {
                      // The range runs in field order from AGE to WEIGHT, and CIGS is added after
                      // the comma. Of the two values, 99 is the second and so sits at index 1.
                      // NAME lies inside the range but is a text field and gets no missing values,
                      // as checked below.
                      for (const char* name : {"AGE", "WEIGHT", "CIGS"}) {
                        EXPECT_EQ(r.field(name).FMissingValues[1], "99") << name;
                        EXPECT_TRUE(r.field(name).FMissingByCommand);
                      }
                      EXPECT_EQ(r.field("NAME").FMissingValues[0], "");
                    }},
        CommandCase{"MissingValueAll", B, {"MISSINGVALUE ALL 9 -9"},
                    [](const Read& r, const CommandList&) {
                      // With ALL the values go to the data file, and the slot that was not given
                      // stays empty.
                      EXPECT_EQ(r.df->GlobalMissing, (std::array<std::string, 3>{"9", "-9", ""}));
                    }},
        CommandCase{"CopyAndComment", A, {"* a note", "COPYTOCLIPBOARD \"@name x\""},
                    [](const Read&, const CommandList& l) {
                      EXPECT_EQ(l[0].Kind, cmdComment);
                      // A comment line is kept as a command with its star, so it can be written
                      // back where it stood. The @name in the next command is stored unexpanded.
                      EXPECT_EQ(l[0].CommentText, "* a note");
                      EXPECT_EQ(l[1].ClipText, "@name x");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A row holds one faulty piece of text and the single error it must cause.
struct CommandErrorCase {
  const char* name;
  Where where;
  std::vector<std::string> cmds;
  int line;  // of the error, in the whole file
  std::string message;
};

class CommandErrorTest : public ::testing::TestWithParam<CommandErrorCase> {};

// The whole list of errors is compared, so a follow-on error caused by poor recovery fails the row
// just as a wrong number does. The loop afterwards looks only at file blocks and only for IF
// records: an IF that failed must not be left in the list, whereas other commands may be.
TEST_P(CommandErrorTest, ReportsTheLineAndStoresNothing) {
  const auto& c = GetParam();
  Read r = ReadChecks(Chk(Wrap(c.where, c.cmds)));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{ErrorLine(c.line, c.message)}));
  const CommandList* list = Commands(r, c.where);
  if (c.where == Where::BeforeFile && list) {
    for (const auto& cmd : list->Items) EXPECT_NE(cmd.Kind, cmdIf);
  }
}

std::string T(int n) { return core::GetText(n); }
// Builds the message for a command used outside a field block, with the command's name filled in.
std::string NotHere(const char* what) { return core::Format(core::GetText(23046), {what}); }

// The line is where the reader notices the fault, which need not be where the command starts. For
// IfWithoutThen that is 3: BEFORE FILE is 1, IF is 2, and THEN is missing on the next line. For
// IfEndsAtEnd it is 4, the END added by Wrap. Rows with a repeated DEFINE report 7, the second
// definition. The LOAD row needs nolib.DLL to be absent from the data file's folder, and its
// message shows that the folder and extension were added.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandErrorTest,
    ::testing::Values(
        CommandErrorCase{"NoEqualSign", A, {"cigs"}, 6, T(22733)},
        CommandErrorCase{"NothingLeftOfEqual", A, {"=5"}, 6, T(22756)},
        CommandErrorCase{"UnknownLetTarget", A, {"LET nosuch = 5"}, 6, T(22758)},
        CommandErrorCase{"IfWithoutThen", B, {"IF age = 1", "HELP \"x\"", "ENDIF"}, 3, T(22760)},
        CommandErrorCase{"IfEndsAtEnd", B, {"IF age = 1 THEN", "EXIT"}, 4, T(22764)},
        CommandErrorCase{"HideUnknown", A, {"HIDE nosuch"}, 6, T(22708)},
        CommandErrorCase{"HideOutsideField", B, {"HIDE"}, 2, NotHere("HIDE")},
        CommandErrorCase{"ClearLabelsOutsideField", B, {"CLEAR COMMENT LEGAL"}, 2, NotHere("CLEAR")},
        CommandErrorCase{"CommentLegalOutsideField", B, {"COMMENT LEGAL USE x"}, 2, NotHere("COMMENT LEGAL")},
        CommandErrorCase{"CommentNotLegal", A, {"COMMENT x"}, 6, T(22732)},
        CommandErrorCase{"DefineNoName", A, {"DEFINE"}, 6, T(22766)},
        CommandErrorCase{"DefineLongName", A, {"DEFINE abcdefghijklmnopq ##"}, 6, T(22768)},
        CommandErrorCase{"DefineFieldName", A, {"DEFINE cigs ##"}, 6, T(22770)},
        CommandErrorCase{"DefineNoType", A, {"DEFINE v"}, 6, T(22774)},
        CommandErrorCase{"DefineTwoDots", A, {"DEFINE v #.#.#"}, 6, T(22776)},
        CommandErrorCase{"DefineBadType", A, {"DEFINE v <X>"}, 6, T(22778)},
        CommandErrorCase{"DefineBadScope", A, {"DEFINE v ## LOCAL"}, 6, T(22780)},
        CommandErrorCase{"DefineTwice", A, {"DEFINE v ##", "DEFINE v ##"}, 7, T(22772)},
        CommandErrorCase{"DefineGlobalMismatch", A, {"DEFINE v ## GLOBAL", "DEFINE v ### GLOBAL"}, 7, T(22773)},
        CommandErrorCase{"TypeNoText", A, {"TYPE"}, 6, T(22746)},
        CommandErrorCase{"TypeBadColour", A, {"TYPE \"x\" pink"}, 6, T(22743)},
        CommandErrorCase{"TypeStatusBarInBlock", A, {"TYPE STATUSBAR"}, 6, T(22741)},
        CommandErrorCase{"TypeCommentInBlock", A, {"TYPE COMMENT red"}, 6, T(22741)},
        CommandErrorCase{"TypeTextOutsideField", B, {"TYPE \"x\""}, 2, NotHere("TYPE")},
        CommandErrorCase{"RelateNothing", A, {"RELATE"}, 6, T(22840)},
        CommandErrorCase{"RelateUnknownField", A, {"RELATE nosuch x"}, 6, T(22708)},
        CommandErrorCase{"RelateNotUniqueKey", A, {"RELATE age x"}, 6, T(22842)},
        CommandErrorCase{"RelateNoFile", A, {"RELATE id"}, 6, T(22840)},
        CommandErrorCase{"BackupNoFolder", B, {"BACKUP"}, 2, T(22866)},
        CommandErrorCase{"LoadMissing", B, {"LOAD nolib"}, 2,
                         core::Format(core::GetText(22126), {"/tmp/quendra-checks-test/nolib.DLL"})},
        CommandErrorCase{"ExecuteNothing", A, {"EXECUTE"}, 6, T(22854)},
        CommandErrorCase{"ExecuteNoWait", A, {"EXECUTE prog params"}, 6, T(22856)},
        CommandErrorCase{"ColorNothing", B, {"COLOR"}, 2, T(22858)},
        CommandErrorCase{"ColorUnknownPart", B, {"COLOR FRAME red"}, 2, T(22858)},
        CommandErrorCase{"ColorNumberTooBig", B, {"COLOR QUESTION 256"}, 2, T(22862)},
        CommandErrorCase{"ColorUnknownName", B, {"COLOR DATA red pink"}, 2, T(22862)},
        CommandErrorCase{"ColorBackgroundNumber", B, {"COLOR BACKGROUND 8"}, 2, T(22860)},
        CommandErrorCase{"ColorBackgroundName", B, {"COLOR BACKGROUND pink"}, 2, T(22858)},
        CommandErrorCase{"MissingAllNotNumber", B, {"MISSINGVALUE ALL x"}, 2, T(22876)},
        CommandErrorCase{"MissingNoValues", B, {"MISSINGVALUE age"}, 2, T(22878)},
        CommandErrorCase{"MissingFourValues", B, {"MISSINGVALUE age 1 2 3 4"}, 2, T(22878)},
        CommandErrorCase{"MissingNoFields", B, {"MISSINGVALUE 9"}, 2, T(22880)},
        CommandErrorCase{"MissingUnknownField", B, {"MISSINGVALUE age nosuch 9"}, 2, T(22708) + " nosuch"},
        CommandErrorCase{"ClipboardNothing", A, {"COPYTOCLIPBOARD"}, 6, T(23028)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IfCommand, MissingEndifAtEndOfText) {
  Read r = ReadChecks(Chk({"BEFORE FILE", "IF age = 1 THEN", "EXIT"}));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{ErrorLine(4, 22762)}));
  EXPECT_FALSE(r.df->CheckData->BeforeFileCmds);
}

TEST(IfCommand, EndInsideIfClosesTheBlockSoTheNextBlockIsRead) {
  Read r = ReadChecks(Chk({"AGE", "AFTER ENTRY", "IF age = 1 THEN", "EXIT", "END", "MUSTENTER", "END"}));
  EXPECT_EQ(r.errors(), (std::vector<std::string>{ErrorLine(5, 22764)}));
  EXPECT_FALSE(r.ok);
}

// Nesting this deep must end in an ordinary error report instead of exhausting the call stack. The
// test does not fix the message or the exact limit; together with the next test it says only that
// 100 levels work and 5000 do not.
TEST(IfCommand, DeepNestingIsRefusedNotOverflowed) {
  std::vector<std::string> lines{"BEFORE FILE"};
  for (int i = 0; i < 5000; ++i) lines.push_back("IF age = 1 THEN");
  for (int i = 0; i < 5000; ++i) lines.push_back("ENDIF");
  lines.push_back("END");
  Read r = ReadChecks(Chk(lines));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.errors().empty());
}

TEST(IfCommand, ShallowNestingIsKept) {
  std::vector<std::string> lines{"BEFORE FILE"};
  for (int i = 0; i < 100; ++i) lines.push_back("IF age = 1 THEN");
  lines.push_back("EXIT");
  for (int i = 0; i < 100; ++i) lines.push_back("ENDIF");
  lines.push_back("END");
  Read r = ReadChecks(Chk(lines));
  EXPECT_TRUE(r.ok);
  const CommandList* l = r.df->CheckData->BeforeFileCmds.get();
  for (int depth = 0; depth < 100; ++depth) {
    // Checked at each level before going deeper, since the next line follows a pointer that is
    // null if the chain is cut short. The depth is printed to show where it broke.
    ASSERT_TRUE(l && l->size() == 1u && (*l)[0].Kind == cmdIf) << depth;
    l = (*l)[0].ThenCmds.get();
  }
  ASSERT_TRUE(l);
  EXPECT_EQ((*l)[0].Kind, cmdExit);
}

// A second data file may define the same global again if the definition matches, and both then use
// one variable. A local variable of that name is refused while the global exists. The inner scope
// matters: the globals must be gone once the data files read in it are destroyed.
TEST(Define, GlobalsAreSharedAndFreedWithTheLastDataFile) {
  {
    Read first = ReadChecks(Chk({"BEFORE FILE", "DEFINE shared ### GLOBAL", "END"}));
    ASSERT_TRUE(first.ok);
    Read second = ReadChecks(Chk({"BEFORE FILE", "DEFINE shared ### GLOBAL", "shared = 3", "END"}));
    EXPECT_TRUE(second.ok) << ::testing::PrintToString(second.errors());
    EXPECT_EQ(GlobalVars().size(), 1u);
    Read local = ReadChecks(Chk({"BEFORE FILE", "DEFINE shared ###", "END"}));
    EXPECT_FALSE(local.ok);
  }
  EXPECT_TRUE(GlobalVars().empty());
  EXPECT_TRUE(MissingPropagation());
}

// With revise mode on, BACKUP in BEFORE FILE is an error, but reading goes on and the one in AFTER
// FILE is accepted. The refused command must not have set the backup folder, or it would still be
// /tmp/x.
TEST(Backup, OnlyInAfterFileWhenRevising) {
  Read r = ReadChecks(Chk({"BEFORE FILE", "BACKUP /tmp/x", "END", "AFTER FILE", "BACKUP /tmp/y", "END"}), nullptr,
                      true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{ErrorLine(2, 22864)}));
  EXPECT_EQ(r.df->CheckData->BackupList->Dir, "/tmp/y");
}

class FilesBeside : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Child.REC") << "x";
    std::ofstream(dir + "/funcs.dll") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir = "/tmp/quendra-checks-test";
};

TEST_F(FilesBeside, RelateAndLoadFindFilesBesideTheDataFile) {
  Read r = ReadChecks(Chk({"ID", "KEY UNIQUE", "AFTER ENTRY", "RELATE id child.dat 1", "END", "END",
                           "BEFORE FILE", "LOAD funcs.dll", "END"}));
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors());
  const auto& relate = (*r.field("ID").FAfterCmds)[0];
  // The extension given in the command is replaced and the match ignores case, so child.dat finds
  // Child.REC, and the record holds the name as it is on disk.
  EXPECT_EQ(relate.RelFile, dir + "/Child.REC");
  EXPECT_EQ(relate.RelField, "ID");
  // The trailing 1 in the command asks for a one-to-one relation.
  EXPECT_TRUE(relate.OneToOne);
  ASSERT_EQ(r.df->CheckData->Relations.size(), 1u);
  EXPECT_EQ(r.df->CheckData->Relations[0].KeyField, 0);
  // The record holds an index into a registry outside the data file, and the entry there points
  // back to the data file that declared the relation.
  EXPECT_EQ(RelationRegistry()[static_cast<std::size_t>(relate.RelFileNo)].Declarer, r.df.get());
  EXPECT_EQ(r.df->CheckData->LoadLibraryPath, dir + "/funcs.dll");

  // With line texts in the report a related file must exist.
  Read missing = ReadChecks(Chk({"ID", "KEY UNIQUE", "RELATE id nofile", "END"}), nullptr, false, true);
  EXPECT_FALSE(missing.ok);
  // With line texts switched on, one error takes several report lines, and the message itself is
  // the fifth. The size is checked first because that line is read by index.
  ASSERT_GE(missing.errors().size(), 5u);
  EXPECT_EQ(missing.errors()[4],
            core::Format(core::GetText(22700), {core::Format(core::GetText(22126), {dir + "/nofile.rec"}), "3"}));
}

}  // namespace
}  // namespace quendra::checks::test
