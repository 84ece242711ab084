// The check editor's session and the value label text, without a window:
// the range and jumps boxes, the data form's copy/insert/cut, the E&dit text
// of a field block, the label text check, and saving what was edited.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "check_fixture.h"
#include "checks/check_editor.h"
#include "checks/check_file_data.h"
#include "checks/check_model_compare.h"
#include "checks/check_writer.h"
#include "support/scripted_interaction.h"

namespace quendra::checks {
namespace {

using test::Chk;
using testing::ScriptedInteraction;

// A data file with the given checks and an open editor session on it. The session is built on df
// and ui, so it is declared last and therefore destroyed first; keep that order.
struct Editor {
  ScriptedInteraction ui;
  std::unique_ptr<core::TDatafileInfo> df = test::MakeDatafile();
  std::unique_ptr<CheckEditorSession> session;
  explicit Editor(const std::vector<std::string>& chk = {}) {
    TCheckObj reader(&ui);
    reader.ReviseMode = true;
    reader.ShowLines = false;
    // A failed read is recorded but does not stop the constructor, since the ASSERT macros return
    // and cannot be used here. The session is then built all the same.
    EXPECT_TRUE(reader.ParseChecks(*df, Chk(chk))) << reader.ErrorText();
    session = std::make_unique<CheckEditorSession>(*df, ui);
  }
  // The session's edits work on the field shown last, so tests call this before they apply, copy,
  // insert or cut anything.
  void show(const char* name) { session->showField(df->GetFieldNumber(name)); }
  // The name must exist in the data file, because the result of the lookup is dereferenced
  // unchecked.
  core::TeField& field(const char* name) { return *df->GetField(name); }
  // Gives an empty text when nothing was shown, so a missing message fails a comparison instead of
  // reading past the end.
  std::string lastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }
};

TEST(CheckEditorSession, SelectorLeavesOutTodayDatesIdNumbersAndQuestions) {
  Editor e;
  EXPECT_EQ(e.session->selectorNames(),
            (std::vector<std::string>{"AGE", "NAME", "SEX", "SMOKER", "WEIGHT", "VDATE", "CIGS"}));
}

TEST(CheckEditorSession, RangeBoxSetsRangeAndLegalValues) {
  struct Case {
    const char* typed;
    bool ok;
    const char* min;
    const char* max;
    bool range;
    const char* legal;
  };
  // Only the dash after a number splits a range: "-5-10,99" gives -5 to 10 and the extra value 99.
  // INF leaves its end empty while the range still counts as defined. Blanks and commas both
  // separate values and are stored as commas. A list without a range clears the old limits, and an
  // empty box clears everything.
  const Case cases[] = {
      {"-5-10,99", true, "-5", "10", true, "-5-10,99"},
      {"1,2,3", true, "", "", false, "1,2,3"},
      {"-INF-10", true, "", "10", true, "-INF-10"},
      {"1-INF, 7 8", true, "1", "", true, "1-INF,7,8"},
      {"", true, "", "", false, ""},
      {"1-x", false, "1", "5", true, "1-5,9"},
      {"1,two", false, "1", "5", true, "1-5,9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from a range and an extra value, held together as "1-5,9". That shows that
    // an accepted text replaces both, and that a refused one leaves both alone.
    Editor e({"AGE", "RANGE 1 5", "LEGAL 9 END", "END"});
    e.show("AGE");
    EXPECT_EQ(e.session->applyRange(c.typed), c.ok);
    const core::TeField& f = e.field("AGE");
    EXPECT_EQ(f.FMin, c.min);
    EXPECT_EQ(f.FMax, c.max);
    EXPECT_EQ(f.FRangeDefined, c.range);
    EXPECT_EQ(f.FLegal, c.legal);
    // A refused text must not mark the checks as changed.
    EXPECT_EQ(e.session->modified(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(e.lastMessage(), core::GetText(22806));
    }
  }
}

TEST(CheckEditorSession, JumpsBoxChecksArrowsDestinationsAndValues) {
  struct Case {
    const char* typed;
    const char* jumps;  // nullptr: refused
    int reason;
  };
  // Accepted texts are tidied: blanks around the arrow go and destinations become capitals. WRITE
  // is allowed although it is no field of the data file. The refusals each have their own reason:
  // an unknown AUTOJUMP target, a missing arrow, an unknown destination, and a value that does not
  // suit the integer field.
  const Case cases[] = {
      {"1 > NAME, 2>write", "1>NAME,2>WRITE", 0},
      {"autojump sex", "AUTOJUMP SEX", 0},
      {"AUTOJUMP NOWHERE", nullptr, 22808},
      {"1 NAME", nullptr, 22812},
      {"1>NOWHERE", nullptr, 22708},
      {"x>NAME", nullptr, 22710},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Editor e({"AGE", "JUMPS", "9 CIGS", "END", "END"});
    e.show("AGE");
    // A null pointer means refused, while an empty string is an accepted text that removes all
    // jumps.
    EXPECT_EQ(e.session->applyJumps(c.typed), c.jumps != nullptr);
    // After a refusal the jump from the check file must still be there, in its stored form
    // "9>CIGS".
    EXPECT_EQ(e.field("AGE").FJumps, c.jumps ? c.jumps : "9>CIGS");
    if (!c.jumps) {
      // Searches for the reason inside the message, since the message may hold more than the
      // reason.
      EXPECT_NE(e.lastMessage().find(core::GetText(c.reason)), std::string::npos);
    }
  }
}

TEST(CheckEditorSession, CopyInsertAndCutMoveTheMainChecks) {
  Editor e({"AGE", "RANGE 1 5", "MUSTENTER", "JUMPS", "1 NAME", "END", "END"});
  e.show("AGE");
  e.session->copyChecks();
  e.show("CIGS");
  // CIGS had no checks, so all it has afterwards comes from AGE: the range as legal text, the
  // must-enter mark and the jump.
  e.session->insertChecks();
  EXPECT_EQ(e.field("CIGS").FLegal, "1-5");
  EXPECT_TRUE(e.field("CIGS").FMustEnter);
  EXPECT_EQ(e.field("CIGS").FJumps, "1>NAME");
  e.show("NAME");  // a text field takes them too
  e.session->insertChecks();
  EXPECT_EQ(e.field("NAME").FLegal, "1-5");
  e.show("AGE");
  // Cutting takes the checks away from AGE but keeps them for inserting, as the step with SMOKER
  // shows.
  e.session->cutChecks();
  EXPECT_FALSE(FieldHasChecks(e.field("AGE")));
  e.show("SMOKER");  // the range does not suit a yes/no field: only the rest is inserted
  e.session->insertChecks();
  EXPECT_EQ(e.field("SMOKER").FLegal, "");
  EXPECT_TRUE(e.field("SMOKER").FMustEnter);
}

TEST(CheckEditorSession, EditTextReplacesTheWholeFieldBlock) {
  Editor e({"AGE", "KEY UNIQUE", "RANGE 1 5", "MUSTENTER", "END", "CIGS", "KEY", "END"});
  e.show("AGE");
  // KEY without a number was given the first free one, so it is written back as 1. Lines end in CR
  // LF, except that nothing follows the final END.
  EXPECT_EQ(e.session->fieldBlockText(), "AGE\r\n  KEY UNIQUE 1\r\n  RANGE 1 5\r\n  MUSTENTER\r\nEND");
  std::string report;
  // The new text stands for the whole block, so whatever it does not mention is gone: the range,
  // the must-enter mark and the key.
  ASSERT_TRUE(e.session->applyFieldBlockText("AGE\r\n  LEGAL 1 2 END\r\n  REPEAT\r\nEND", report)) << report;
  const core::TeField& f = e.field("AGE");
  EXPECT_EQ(f.FLegal, "1,2");
  EXPECT_FALSE(f.FRangeDefined);
  EXPECT_FALSE(f.FMustEnter);
  EXPECT_TRUE(f.FRepeat);
  EXPECT_EQ(f.FIndex, 0);  // the key went with the text
  // CIGS had key 2. When AGE loses key 1 the numbers close up, so CIGS moves to 1 and one index
  // remains.
  EXPECT_EQ(e.field("CIGS").FIndex, 1);
  EXPECT_EQ(e.df->IndexCount, 1);

  // A text that does not read leaves the field as it was and reports the line.
  EXPECT_FALSE(e.session->applyFieldBlockText("AGE\r\n  RANGE 1\r\nEND", report));
  EXPECT_NE(report.find(core::Format(core::GetText(22702), {"2", core::GetText(22714)})), std::string::npos);
  EXPECT_EQ(e.field("AGE").FLegal, "1,2");

  e.show("NAME");  // without checks: the name, a blank line and END
  EXPECT_EQ(e.session->fieldBlockText(), "NAME\r\n  \r\nEND");
}

TEST(LabelText, CheckRefusesBadTextsAndCutsLongOnes) {
  struct Case {
    const char* what;
    std::string text;
    bool fieldBlock;
    LabelOutcome outcome;
    int error;  // 0: none
  };
  // The texts each break one rule, except the last two. In a field block the first line must be
  // the COMMENT LEGAL form, so a LABEL line that is fine elsewhere is refused there.
  const Case cases[] = {
      {"no LABEL word", "SET x\r\n1 a\r\nEND", false, LabelOutcome::Refused, 22500},
      {"no name", "LABEL\r\n1 a\r\nEND", false, LabelOutcome::Refused, 22508},
      {"value without label", "LABEL x\r\n1\r\nEND", false, LabelOutcome::Refused, 22506},
      {"no END", "LABEL x\r\n1 a\r\n", false, LabelOutcome::Refused, 22504},
      {"LABEL in a field block", "LABEL x\r\n1 a\r\nEND", true, LabelOutcome::Refused, 22502},
      {"inline set", "comment legal\r\n1 a\r\nEND", true, LabelOutcome::ReplaceInline, 0},
      {"new set", "LABEL NEWSET\r\n1 a\r\nEND", false, LabelOutcome::NewSet, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    // This call only checks the text and says what should happen; applyLabelEdit is what changes
    // the data file.
    LabelEdit edit = CheckLabelText(e.ui, *e.df, c.text, c.fieldBlock);
    EXPECT_EQ(edit.outcome, c.outcome);
    if (c.error) {
      EXPECT_EQ(e.lastMessage(), core::GetText(c.error));
    } else {
      EXPECT_TRUE(e.ui.messages.empty());
    }
  }
  Editor e;
  // Overlong parts are cut without a refusal: the name to 20 characters and in small letters, the
  // value from 20 to 14, the label from 40 to 32. The third line tests doubled quotes, which must
  // not reach the stored label.
  LabelEdit edit = CheckLabelText(
      e.ui, *e.df, "LABEL AVERYLONGNAMEOFMORETHANTWENTY\r\n12345678901234567890 \"1234567890123456789012345678901234567890\"\r\n"
                   "2 \"say \"\"hi\"\"\"\r\nEND",
      false);
  EXPECT_EQ(edit.keptName, "averylongnameofmoret");
  ASSERT_EQ(edit.entries.size(), 2u);
  EXPECT_EQ(edit.entries[0].value, "12345678901234");
  EXPECT_EQ(edit.entries[0].label, "12345678901234567890123456789012");
  EXPECT_EQ(edit.entries[1].label.find('"'), std::string::npos);
}

TEST(LabelText, ReplacingAsksFirstAndALibrarySetBecomesTheDataFilesOwn) {
  Editor e({"LABELBLOCK", "LABEL own", "1 one", "END", "END", "AGE", "COMMENT LEGAL USE own", "END"});
  auto library = std::make_shared<core::ValueLabelSet>();
  library->name = std::string("lib") + kLibraryMarker;
  // The set is put straight into the list, with the marker in its name, so no library file is
  // needed for this test.
  library->items = {{"1", "x"}};
  e.df->ValueLabels.push_back(library);
  e.show("CIGS");

  // Cancel refuses the edit, so the question must come before anything is changed.
  e.ui.answers = {core::mbCancel};
  EXPECT_EQ(CheckLabelText(e.ui, *e.df, "LABEL OWN\r\n1 uno\r\nEND", false).outcome, LabelOutcome::Refused);
  EXPECT_EQ(e.lastMessage(), core::Format(core::GetText(22510), {"OWN"}));

  e.ui.answers = {core::mbOK};
  LabelEdit replace = CheckLabelText(e.ui, *e.df, "LABEL own\r\n1 uno\r\nEND", false);
  ASSERT_EQ(replace.outcome, LabelOutcome::ReplaceOwn);
  // AGE uses the same set object, so replacing its entries shows there at once, although CIGS is
  // the field on show.
  e.session->applyLabelEdit(replace, "");
  EXPECT_EQ(e.field("AGE").FValueLabelRec->items[0].label, "uno");  // every user sees the new entries

  e.ui.answers = {core::mbOK};
  LabelEdit fromLibrary = CheckLabelText(e.ui, *e.df, "LABEL lib\r\n1 one\r\n2 two\r\nEND", false);
  ASSERT_EQ(fromLibrary.outcome, LabelOutcome::ReplaceLibrary);
  EXPECT_EQ(e.lastMessage(), core::Format(core::GetText(22512), {"LIB"}));
  // The returned name no longer has the library marker, and the shown field CIGS now uses the set
  // under that name.
  EXPECT_EQ(e.session->applyLabelEdit(fromLibrary, ""), "lib");
  EXPECT_EQ(e.field("CIGS").FValueLabel, "lib");
  // Now that the set belongs to the data file, the check writer puts it out with its new entries.
  const std::string text = CheckFileText(*e.df);
  EXPECT_NE(text.find("  LABEL lib\r\n    1  one\r\n    2  two\r\n  END\r\n"), std::string::npos) << text;
}

TEST(CheckEditorSession, LabelLibraryBesideTheDataFileJoinsTheListWithItsMarker) {
  // The process number in the name keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("quendra-chk-library-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the library is complete on
  // disk before it is loaded.
  std::ofstream(dir / "quendra.lbl", std::ios::binary) << "LABEL yesno\r\n  1 Yes\r\n  0 No\r\nEND\r\n";
  Editor e({"LABELBLOCK", "LABEL own", "1 one", "END", "END"});
  // The library is looked for beside the data file, so this path must be set before
  // loadLabelLibrary runs.
  e.df->RecFileName = (dir / "clinic.rec").string();
  e.session->loadLabelLibrary("");
  e.show("AGE");
  auto list = e.session->labelList();
  // Three entries: the fixed one at the top, the data file's own set, then the library set. The
  // text of a library entry carries the marker, while shown does not.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].text, " " + core::GetText(20604));
  EXPECT_EQ(list[1].shown, "own");
  EXPECT_TRUE(list[1].own);
  EXPECT_EQ(list[2].text, std::string("yesno") + kLibraryMarker);
  EXPECT_EQ(list[2].shown, "yesno");
  EXPECT_FALSE(list[2].own);
  // The choice is made by text, marker included, and not by the shown name.
  e.session->chooseValueLabel(list[2].text);
  EXPECT_EQ(e.session->labelListIndex(), 2);
  // Used by a field, the library set is written with the checks, without its marker.
  const std::string text = CheckFileText(*e.df);
  EXPECT_NE(text.find("  LABEL yesno\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  COMMENT LEGAL USE yesno\r\n"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

TEST(CheckEditorSession, EditsSaveAndReadBackAsTheyWereMade) {
  const auto dir = std::filesystem::temp_directory_path() / ("quendra-chk-editor-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Editor e({"* kept comment", "AGE", "RANGE 1 5", "END"});
  // Sets where save writes to, so it must come before the save below.
  e.df->ChkFileName = (dir / "clinic.chk").string();
  e.show("AGE");
  ASSERT_TRUE(e.session->applyRange("0-120,999"));
  e.show("SEX");
  ASSERT_TRUE(e.session->applyRange("M,F"));
  // Acts on SEX, the field shown last; AGE keeps its must-enter mark unset.
  e.session->toggleMustEnter();
  ASSERT_TRUE(e.session->save(false));
  EXPECT_FALSE(e.session->modified());

  std::ifstream in(e.df->ChkFileName, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto again = test::MakeDatafile();
  TCheckObj reader;
  reader.ShowLines = false;
  // The same mode as in Editor, so that both models were read under equal conditions before they
  // are compared.
  reader.ReviseMode = true;
  ASSERT_TRUE(reader.ParseChecks(*again, written)) << reader.ErrorText();
  // An empty result means that no difference was found. The two checks after it make sure that the
  // edits are really there, as two models that both lost them would also be equal.
  EXPECT_EQ(CheckModelDifference(*e.df, *again), "");
  EXPECT_EQ(again->GetField("AGE")->FMax, "120");
  EXPECT_TRUE(again->GetField("SEX")->FMustEnter);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quendra::checks
