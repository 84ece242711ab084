// The data file tools that read the check file: compress keeps every field
// wide enough for the values its check file names, so the check file still
// reads without errors afterwards.

#include "checks/tool_checks.h"

#include <gtest/gtest.h>

#include "checks/apply_checks.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "core/rec/rec_writer.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::checks {
namespace {

using core::Format;
using core::GetText;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

class CompressWithChecksTest : public ::testing::Test {
 protected:
  // AGE (3 wide) holds only one-digit values, NAME (20 wide) at most 3 characters.
  void SetUp() override {
    ScriptedInteraction ui;
    auto df = core::NewDataFileInfo();
    df->RecFileName = rec;
    df->FieldList.push_back(testing::MakeField("AGE", core::ftInteger, 3, "Age"));
    df->FieldList.push_back(testing::MakeField("NAME", core::ftText, 20, "Name"));
    ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
    auto out = core::RecWriter::Append(*df);
    for (const char* age : {"5", "7"}) {
      df->FieldList[0]->FFieldText = age;
      df->FieldList[1]->FFieldText = "Ann";
      core::WriteNextRecord(*df, *out);
    }
    out->Close();
  }

  std::unique_ptr<core::TDatafileInfo> Open() {
    ScriptedInteraction ui;
    auto df = core::NewDataFileInfo();
    df->RecFileName = rec;
    df->IsReadOnly = true;
    EXPECT_TRUE(core::OpenDataFile(ui, *df));
    return df;
  }

  ScratchDir dir;
  std::string rec = dir.file("ages.rec"), chk = dir.file("ages.chk");
};

TEST_F(CompressWithChecksTest, FieldsKeepTheWidthOfEveryValueTheirCheckFileNames) {
  const std::string labels =
      "LABELBLOCK\r\n  LABEL ages\r\n    1 One\r\n    99 Unknown\r\n  END\r\nEND\r\n";
  struct Case {
    const char* what;
    std::string checks;
    int ageWidth;
    const char* kept;  // the closing message's entry, "" when AGE follows its data
  };
  const Case cases[] = {
      {"missing value", "AGE\r\n  MISSINGVALUE 99\r\nEND\r\n", 2, "AGE, 2 characters for 99"},
      {"inline labels", "AGE\r\n  COMMENT LEGAL\r\n    1 One\r\n    99 Unknown\r\n  END\r\nEND\r\n",
       2, "AGE, 2 characters for 99"},
      {"a label set", labels + "AGE\r\n  COMMENT LEGAL USE ages\r\nEND\r\n", 2,
       "AGE, 2 characters for 99"},
      {"labels of a command",
       labels + "AGE\r\n  AFTER ENTRY\r\n    COMMENT LEGAL USE ages\r\n  END\r\nEND\r\n", 2,
       "AGE, 2 characters for 99"},
      {"range", "AGE\r\n  RANGE 0 120\r\nEND\r\n", 3, "AGE, 3 characters for 120"},
      {"legal values", "AGE\r\n  LEGAL\r\n    1\r\n    88\r\n  END\r\nEND\r\n", 2,
       "AGE, 2 characters for 88"},
      {"jumps", "AGE\r\n  JUMPS\r\n    77 NAME\r\n  END\r\nEND\r\n", 2, "AGE, 2 characters for 77"},
      {"missing value set by a command", "BEFORE FILE\r\n  MISSINGVALUE AGE 99\r\nEND\r\n", 2,
       "AGE, 2 characters for 99"},
      {"nothing wider than the data", "AGE\r\n  MISSINGVALUE 9\r\n  MUSTENTER\r\nEND\r\n", 1, ""},
  };
  const std::string original = ReadBytes(rec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(rec, original);
    WriteBytes(chk, c.checks);
    ScriptedInteraction ui;
    ui.answers = {core::mbOK};
    core::CompressResult r = CompressKeepingCheckValues(ui, rec);
    ASSERT_EQ(r.status, core::ToolStatus::Done)
        << (ui.messages.empty() ? "" : ui.messages.back().text);

    auto df = Open();
    EXPECT_EQ(df->FieldList[0]->FLength, c.ageWidth);
    EXPECT_EQ(df->FieldList[1]->FLength, 3);
    ScriptedInteraction reader;
    CheckLoadResult loaded = ApplyCheckFile(reader, *df);
    EXPECT_TRUE(loaded.ok && loaded.errorCount == 0) << loaded.errorText;

    const std::string closing = ui.messages.back().text;
    if (*c.kept) {
      EXPECT_EQ(r.keptWider, std::vector<std::string>{c.kept});
      EXPECT_NE(closing.find(Format(GetText(23612), {c.kept})), std::string::npos) << closing;
    } else {
      EXPECT_TRUE(r.keptWider.empty());
      EXPECT_EQ(closing, Format(GetText(23606), {rec, r.oldFileName}));
    }
  }
}

TEST_F(CompressWithChecksTest, ACheckFileWithErrorsIsNamedAndCancelChangesNothing) {
  WriteBytes(chk, "AGE\r\n  MISSINGVALUE 99\r\n  RANGE 1\r\nEND\r\n");
  const std::string original = ReadBytes(rec);
  const std::string warning = Format(GetText(23614), {chk}) + "\r\r" + GetText(23610);

  ScriptedInteraction cancel;
  cancel.answers = {core::mbOK, core::mbCancel};
  EXPECT_EQ(CompressKeepingCheckValues(cancel, rec).status, core::ToolStatus::Cancelled);
  ASSERT_EQ(cancel.messages.size(), 2u);
  EXPECT_EQ(cancel.messages[1].text, warning);
  EXPECT_EQ(ReadBytes(rec), original);

  ScriptedInteraction goOn;  // what was read is still kept: the field block failed, so nothing
  goOn.answers = {core::mbOK, core::mbOK};
  EXPECT_EQ(CompressKeepingCheckValues(goOn, rec).status, core::ToolStatus::Done);
  EXPECT_EQ(Open()->FieldList[0]->FLength, 1);
}

}  // namespace
}  // namespace quendra::checks
