/*
 * Makes data files from small questionnaires and compares the resulting header byte for byte, or
 * checks that a refusal leaves no new file and an existing one unchanged. A test writes form.qes
 * into a temporary folder, fills the scripted interaction with the answers it will need, calls
 * Make and then looks at the status, the messages and the file. The answers have to be queued
 * before the call, because MakeDataFile asks its questions while it runs.
 */
#include "core/tools/make_datafile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedInteraction;

class MakeDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder name over the X characters, so this has to be an array that can be
    // changed and not a pointer to a literal.
    char tmpl[] = "/tmp/qes_make_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    qes_ = dir_ + "/form.qes";
    rec_ = dir_ + "/form.rec";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A label given here, even an empty one, goes straight into the request. With std::nullopt the
  // user is asked for it.
  MakeDataFileResult Make(ScriptedInteraction& ui, std::optional<std::string> label = "Demo") {
    MakeDataFileRequest r;
    r.qesFileName = qes_;
    r.recFileName = rec_;
    r.label = label;
    return MakeDataFile(ui, r, FixedPitchMeasure());
  }

  std::string dir_, qes_, rec_;
};

TEST_F(MakeDataFileTest, WorkedExampleHeader) {
  Write(qes_, "Name ______\r\nAge ##  Weight ###.#\r\n{Sex} <Y>\r\n");
  ScriptedInteraction ui;
  MakeDataFileResult r = Make(ui);
  ASSERT_EQ(r.status, MakeStatus::Created);
  EXPECT_EQ(r.numFields, 4);
  // The first number is the count of fields, and positions count from 1. The question of Weight
  // starts at column 7 because it takes in the two blanks after "##", and its field starts at
  // column 16. The braces around Sex mark the field name and take no column, so its field is at
  // column 5.
  EXPECT_EQ(Read(rec_),
            "4 1 Filelabel: Demo\r\n"
            "_NAME          1   1  30   6   1   1   6 112 Name \r\n"
            "#AGE           1   2  30   5   2   0   2 112 Age \r\n"
            "#WEIGHT        7   2  30  16   2 101   5 112   Weight \r\n"
            "_SEX           1   3  30   5   3   5   1 112 Sex \r\n");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, Format(GetText(20418), {rec_}));
}

TEST_F(MakeDataFileTest, LabelIsAskedWhenNotGiven) {
  Write(qes_, "Age ##\r\n");
  ScriptedInteraction ui;
  ui.texts.push_back(std::string(60, 'L'));
  ASSERT_EQ(Make(ui, std::nullopt).status, MakeStatus::Created);
  ASSERT_EQ(ui.textRequests.size(), 1u);
  EXPECT_EQ(ui.textRequests[0].prompt, GetText(20408));
  EXPECT_EQ(ui.textRequests[0].caption, GetText(20410) + " " + rec_);
  // The text before the label is 15 characters long, then come 50 of the 60 letters typed and the
  // CR. Finding the CR right there shows that the label was cut at 50.
  EXPECT_EQ(Read(rec_).substr(0, 16 + 50), "1 1 Filelabel: " + std::string(50, 'L') + "\r");
}

TEST_F(MakeDataFileTest, ExistingFileIsReplacedOnlyAfterTwoConfirmations) {
  Write(qes_, "Age ##\r\n");
  const std::string before = "1 1 Filelabel: Old label\r\n#AGE           1   1  30   5   1   0   2 112 Age \r\n42!\r\n";
  // Both questions need an OK. A Cancel at the first or at the second has to leave the old file
  // with its record as it was.
  struct Case {
    std::vector<Button> answers;
    MakeStatus status;
  } cases[] = {
      {{mbCancel}, MakeStatus::Cancelled},
      {{mbOK, mbCancel}, MakeStatus::Cancelled},
      {{mbOK, mbOK}, MakeStatus::Created},
  };
  for (const Case& c : cases) {
    Write(rec_, before);
    ScriptedInteraction ui;
    ui.answers.assign(c.answers.begin(), c.answers.end());
    ui.texts.push_back(std::nullopt);  // the label box is cancelled
    EXPECT_EQ(Make(ui, std::nullopt).status, c.status);
    if (c.status == MakeStatus::Cancelled) {
      EXPECT_EQ(Read(rec_), before);
    } else {
      // The old label is offered as the starting text, but cancelling the box means no label at
      // all, so the new first line is just "1 1".
      EXPECT_EQ(ui.textRequests.at(0).initial, "Old label");
      EXPECT_EQ(Read(rec_).substr(0, 5), "1 1\r\n");
      EXPECT_EQ(ui.messages.at(0).text,
                Format(GetText(20444), {rec_}) + " " + GetText(20446) + "\r\r" + GetText(20448));
      EXPECT_EQ(ui.messages.at(1).text,
                Format(GetText(20444), {rec_}) + " " + GetText(20450) + "\r\r" + GetText(20452));
    }
    // The work file must be gone whether the user cancelled or the data file was made.
    EXPECT_FALSE(fs::exists(dir_ + "/form.re$"));
  }
}

TEST_F(MakeDataFileTest, RefusedQuestionnairesMakeNoFile) {
  std::string longForm;
  for (int i = 0; i < 999; ++i) longForm += "\r\n";
  longForm += "Late ##\r\n";
  struct Case {
    std::string qes;
    MakeStatus status;
    std::string message;  // expected message, "" for the parse report
  } cases[] = {
      {"Age ##.\r\n", MakeStatus::ParseErrors, ""},
      {"Only a heading\r\n", MakeStatus::Failed, Format(GetText(20414), {"@Q@"})},
      {longForm, MakeStatus::Failed, UnstorableLineMessage("@Q@", 1000)},
      // refused before it is parsed: the error of line 1 is never reached
      {"Age ##.\r\n" + longForm, MakeStatus::Failed, UnstorableLineMessage("@Q@", 1001)},
  };
  for (const Case& c : cases) {
    Write(qes_, c.qes);
    ScriptedInteraction ui;
    MakeDataFileResult r = Make(ui);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(fs::exists(rec_));
    std::string expected = c.message;
    // The path of the questionnaire takes the place of the mark @Q@ in messages that name it.
    if (auto p = expected.find("@Q@"); p != std::string::npos) expected.replace(p, 3, qes_);
    if (c.status == MakeStatus::ParseErrors) {
      // Errors in the questionnaire itself come back in the report with their line number and show
      // no message, unlike the other refusals.
      EXPECT_NE(r.errorReport.find(Format(GetText(20422), {"1"})), std::string::npos);
      EXPECT_TRUE(ui.messages.empty());
    } else {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, expected);
      EXPECT_EQ(ui.messages[0].kind, MsgKind::Error);
    }
  }
}

TEST_F(MakeDataFileTest, WrongExtensionsAreRefused) {
  Write(qes_, "Age ##\r\n");
  Write(dir_ + "/form.txt", "Age ##\r\n");
  struct Case {
    std::string qes, rec, message;
  } cases[] = {
      {qes_, qes_, Format(GetText(20142), {".REC"})},
      {qes_, dir_ + "/form.dat", Format(GetText(20142), {".REC"})},
      {dir_ + "/form.txt", rec_, Format(GetText(20140), {".QES"})},
  };
  for (const Case& c : cases) {
    ScriptedInteraction ui;
    ui.answers = {mbOK, mbOK};
    MakeDataFileRequest r;
    r.qesFileName = c.qes;
    r.recFileName = c.rec;
    r.label = "";
    EXPECT_EQ(MakeDataFile(ui, r, FixedPitchMeasure()).status, MakeStatus::Failed);
    EXPECT_EQ(ui.messages.at(0).text, c.message);
  }
  EXPECT_EQ(Read(qes_), "Age ##\r\n");
  EXPECT_FALSE(fs::exists(rec_));
}

TEST_F(MakeDataFileTest, MissingQuestionnaire) {
  ScriptedInteraction ui;
  EXPECT_EQ(Make(ui).status, MakeStatus::Failed);
  EXPECT_EQ(ui.messages.at(0).text, Format(GetText(22126), {qes_}));
}

TEST_F(MakeDataFileTest, EncryptedFieldAsksForAPassword) {
  Write(qes_, "Secret <E12345>\r\n");
  ScriptedInteraction cancelled;
  // No password means no file, and the user's cancelling counts as Cancelled and not as Failed.
  cancelled.passwords.push_back(std::nullopt);
  EXPECT_EQ(Make(cancelled).status, MakeStatus::Cancelled);
  EXPECT_FALSE(fs::exists(rec_));

  ScriptedInteraction ui;
  // The password is asked for twice, so two equal answers are queued.
  ui.passwords.push_back("s3cret!");
  ui.passwords.push_back("s3cret!");
  ASSERT_EQ(Make(ui).status, MakeStatus::Created);
  std::string header = Read(rec_);
  EXPECT_NE(header.find("~kq:"), std::string::npos);
  EXPECT_EQ(header.find("s3cret!"), std::string::npos);
  // The field <E12345> takes six typed characters and is stored in eight, four for each three, so
  // the length in the header is 8.
  EXPECT_NE(header.find("_SECRET        1   1  30   8   1  18   8 117 Secret "), std::string::npos)
      << header;
}

}  // namespace
}  // namespace quendra::core
