// The data file tools: pack, compress, rename fields, copy structure,
// questionnaire from a data file, label, clear checks.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/qes/qes_parser.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_support.h"
#include "core/rec/rec_writer.h"
#include "core/text/texts.h"
#include "core/tools/compress.h"
#include "core/tools/file_tools.h"
#include "core/tools/pack.h"
#include "core/tools/rename_fields.h"
#include "core/values/values.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Runs the data file tools on copies of small fixture files and compares what they leave on disk
// with what was there before. Tests built on the fixture class start from a fresh scratch folder,
// queue button answers in a ScriptedInteraction, call one tool and then check its status, its
// messages and the resulting bytes. Answers have to be queued before the call and in the order of
// the questions. Results are read back through the program's own reader by two helpers, while byte
// comparisons with the saved original show that a refused or cancelled run changed nothing. Two
// plain tests work on strings without touching the disk.
const std::string kFixtures = std::string(QUENDRA_FIXTURES) + "/tools/";

// Searches the messages shown so far for a piece of text, so a test depends neither on their order
// nor on the words around the piece. With no message shown the result is false.
bool Mentions(const ScriptedInteraction& ui, const std::string& part) {
  for (const auto& t : ui.messageTexts())
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// The values of every record, "|"-joined per record, "?" ending a deleted one.
std::vector<std::string> Records(const std::string& rec) {
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = rec;
  df->IsReadOnly = true;
  // EXPECT is used because ASSERT needs a function returning void. A file that fails to open is
  // therefore reported with its path and the function goes on.
  EXPECT_TRUE(OpenDataFile(ui, *df)) << rec;
  std::vector<std::string> out;
  auto in = RecReader::Open(*df);
  // Reading overwrites the field texts in df, so each record has to be turned into a line before
  // the next call. A reader that could not be opened ends the loop at once and gives an empty
  // list.
  while (in && ReadNextRecord(*df, *in)) {
    std::string line;
    // The bar follows each value instead of standing between values, so empty fields stay visible:
    // a record with no weight reads "3|Cecilia|71||N|".
    for (const auto& f : df->FieldList) line += f->FFieldText + "|";
    out.push_back(line + (df->CurRecDeleted ? "?" : ""));
  }
  return out;
}

// Gives the declared field widths in file order. They come from the opened file's field list, so
// no record is read.
std::vector<int> Widths(const std::string& rec) {
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = rec;
  df->IsReadOnly = true;
  EXPECT_TRUE(OpenDataFile(ui, *df));
  std::vector<int> out;
  for (const auto& f : df->FieldList) out.push_back(f->FLength);
  return out;
}

class ToolsTest : public ::testing::Test {
 protected:
  // The original bytes are saved before a tool can run, so later comparisons are with the
  // untouched copy.
  void SetUp() override {
    fs::copy_file(kFixtures + "visits.rec", rec);
    fs::copy_file(kFixtures + "visits.chk", chk);
    original = ReadBytes(rec);
  }
  // True when the data file's folder holds no leftovers of a rewrite, meaning no ".re$" file and
  // no ".tmp" in a path. The second search covers the whole path, so the folder's own name counts
  // too. Subfolders are not entered.
  bool NoWorkFiles() const {
    for (const auto& e : fs::directory_iterator(fs::path(rec).parent_path()))
      if (e.path().extension() == ".re$" || e.path().string().find(".tmp") != std::string::npos) return false;
    return true;
  }
  // Has to stay above rec and chk: members are initialised in the order of declaration, and both
  // names are made by calling dir.file.
  ScratchDir dir;
  std::string rec = dir.file("visits.rec"), chk = dir.file("visits.chk");
  std::string original;
};

TEST_F(ToolsTest, PackRemovesDeletedRecordsAndKeepsThePreviousFile) {
  // Planted so that the check further down can see pack remove an index that no longer fits the
  // records.
  WriteBytes(dir.file("visits.eix"), "stale index");
  ScriptedInteraction ui;
  // One answer for each of pack's two questions.
  ui.answers = {mbOK, mbOK};
  PackResult r = PackDataFile(ui, rec);
  ASSERT_EQ(r.status, ToolStatus::Done);
  // The count includes the deleted records: 5 read less 2 deleted leaves the 3 expected below.
  EXPECT_EQ(r.records, 5);
  EXPECT_EQ(r.deleted, 2);
  EXPECT_TRUE(Mentions(ui, Format(GetText(23202), {rec, "5"})));
  EXPECT_TRUE(Mentions(ui, Format(GetText(23204), {"2"})));
  EXPECT_EQ(ReadBytes(dir.file("visits.old.rec")), original);
  EXPECT_FALSE(fs::exists(dir.file("visits.eix")));
  // The records left keep their IDs 1, 3 and 5 and are not renumbered. The last one has an ID and
  // four empty fields, hence five bars.
  std::vector<std::string> expected = {"1|Ann|34|61.50|Y|", "3|Cecilia|71||N|", "5|||||"};
  EXPECT_EQ(Records(rec), expected);
  // The header and field lines are copied byte for byte.
  EXPECT_EQ(ReadBytes(rec).substr(0, original.find("   1Ann")), original.substr(0, original.find("   1Ann")));
  EXPECT_TRUE(NoWorkFiles());

  // Packing again: nothing left to delete, the file is still rewritten.
  ScriptedInteraction again;
  // The second run starts while visits.old.rec from the first is still there, and it has to finish
  // all the same.
  again.answers = {mbOK, mbOK};
  PackResult r2 = PackDataFile(again, rec);
  EXPECT_EQ(r2.status, ToolStatus::Done);
  EXPECT_EQ(r2.deleted, 0);
  EXPECT_TRUE(Mentions(again, Format(GetText(23204), {"0"})));
}

TEST_F(ToolsTest, PackCancelledAtEitherQuestionChangesNothing) {
  for (int cancelAt : {0, 1}) {
    ScriptedInteraction ui;
    // With cancelAt 0 the script stays empty and the first question already has to end the run.
    // With 1 the OK is used up by the first question and Cancel meets the second.
    if (cancelAt == 1) ui.answers = {mbOK, mbCancel};
    PackResult r = PackDataFile(ui, rec);
    EXPECT_EQ(r.status, ToolStatus::Cancelled);
    EXPECT_EQ(ReadBytes(rec), original);
    EXPECT_FALSE(fs::exists(dir.file("visits.old.rec")));
    EXPECT_TRUE(NoWorkFiles());
    // The message is expected just for the second question, when the user had already agreed to
    // the first.
    if (cancelAt == 1) {
      EXPECT_TRUE(Mentions(ui, GetText(23210)));
    }
  }
}

TEST_F(ToolsTest, ToolsRefuseAFileThatIsNoDataFile) {
  WriteBytes(rec, "not a data file\r\n");
  ScriptedInteraction ui;
  ui.answers = {mbOK, mbOK};
  EXPECT_EQ(PackDataFile(ui, rec).status, ToolStatus::Failed);
  // A new script for the second tool, so that answers left over from pack cannot be taken by
  // compress.
  ScriptedInteraction ui2;
  ui2.answers = {mbOK};
  EXPECT_EQ(CompressDataFile(ui2, rec).status, ToolStatus::Failed);
  EXPECT_EQ(ReadBytes(rec), "not a data file\r\n");
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(ToolsTest, CompressNarrowsFieldsToTheirWidestValue) {
  ScriptedInteraction ui;
  ui.answers = {mbOK};
  // Taken before the call because compress puts its result under the same name.
  std::vector<std::string> before = Records(rec);
  CompressResult r = CompressDataFile(ui, rec);
  // The check for an empty list is needed because back() on an empty vector is undefined.
  ASSERT_EQ(r.status, ToolStatus::Done) << (ui.messages.empty() ? "" : ui.messages.back().text);
  // The fixture's widths are 4, 20, 3, 7 and 1. Cecilia needs 7, a two-digit age 2 and 61.50 needs
  // 5, while the ID shrinks to a single digit.
  EXPECT_EQ(Widths(rec), (std::vector<int>{1, 7, 2, 5, 1}));
  EXPECT_EQ(Records(rec), before);  // values and deletion marks kept
  EXPECT_EQ(ReadBytes(dir.file("visits.old.rec")), original);
  EXPECT_TRUE(ReadBytes(rec).find("Filelabel: Clinic visits") != std::string::npos);
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(ToolsTest, CompressKeepsTheWidthOfAFieldEmptyEverywhere) {
  // Only record 5 (all empty but ID) remains in a copy: NAME, AGE, ... are empty everywhere.
  std::string bytes = original;
  // The ID is right-aligned in four characters and the name follows directly, so this text marks
  // where the records begin, after the header and field lines.
  std::size_t first = bytes.find("   1Ann");
  // The search runs from the end, so an earlier match among the records or field lines cannot be
  // taken for the last record.
  std::size_t last = bytes.rfind("   5 ");
  bytes.erase(first, last - first);
  bytes.replace(0, 1, "5");
  WriteBytes(rec, bytes);
  ScriptedInteraction ui;
  ui.answers = {mbOK};
  ASSERT_EQ(CompressDataFile(ui, rec).status, ToolStatus::Done);
  // The ID still shrinks from 4 to 1 because it has a value. The other four have nothing to
  // measure and keep their widths instead of dropping to zero.
  EXPECT_EQ(Widths(rec), (std::vector<int>{1, 20, 3, 7, 1}));
}

TEST_F(ToolsTest, CompressOfAnEmptyDataFileIsRefused) {
  // Cutting just before the first record leaves a valid header and field lines with no records.
  WriteBytes(rec, original.substr(0, original.find("   1Ann")));
  ScriptedInteraction ui;
  ui.answers = {mbOK};
  EXPECT_EQ(CompressDataFile(ui, rec).status, ToolStatus::Failed);
  EXPECT_TRUE(Mentions(ui, Format(GetText(22334), {rec})));
}

TEST_F(ToolsTest, CompressCancelledFromTheProgressWindowChangesNothing) {
  ScriptedInteraction ui;
  // The OK lets the run start, so that a progress step is reached where cancelAfterSteps can act.
  // The Yes is there for a question after it.
  ui.answers = {mbOK, mbYes};
  ui.cancelAfterSteps = 1;
  EXPECT_EQ(CompressDataFile(ui, rec).status, ToolStatus::Cancelled);
  EXPECT_TRUE(Mentions(ui, GetText(23602)));
  EXPECT_EQ(ReadBytes(rec), original);
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(ToolsTest, EncryptedFieldsNeedThePasswordToCompressButNotToPack) {
  const std::string secret = dir.file("secret.rec");
  {
    ScriptedInteraction ui;
    auto df = NewDataFileInfo();
    df->RecFileName = secret;
    df->FieldList.push_back(testing::MakeField("ID", ftInteger, 4, "ID"));
    df->FieldList.push_back(testing::MakeField("NAME", ftCrypt, 20, "Name"));
    // The key is set before the file is created and filled, so that the names are stored
    // encrypted. The same password must be given later to read them.
    df->Key = SecretString(std::string("sesame12"));
    ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
    auto out = RecWriter::Append(*df);
    for (const char* name : {"Ann", "Bob"}) {
      df->FieldList[0]->FFieldText = "1";
      df->FieldList[1]->FFieldText = name;
      // One of the two records is marked as deleted, which gives pack something to remove at the
      // end of the test.
      df->CurRecDeleted = std::string(name) == "Bob";
      WriteNextRecord(*df, *out);
    }
    // Closed before the bytes are read back below, so that the comparison starts from the finished
    // file.
    out->Close();
  }
  const std::string before = ReadBytes(secret);
  ScriptedInteraction noPassword;  // the password question is cancelled
  noPassword.answers = {mbOK};
  EXPECT_EQ(CompressDataFile(noPassword, secret).status, ToolStatus::Failed);
  EXPECT_EQ(ReadBytes(secret), before);

  ScriptedInteraction withPassword;
  withPassword.answers = {mbOK};
  withPassword.passwords = {std::string("sesame12")};
  ASSERT_EQ(CompressDataFile(withPassword, secret).status, ToolStatus::Done);
  EXPECT_EQ(Widths(secret), (std::vector<int>{1, 4}));  // "Ann" encrypted takes 4 characters

  ScriptedInteraction pack;  // no password asked: values are copied as stored
  pack.answers = {mbOK, mbOK};
  ASSERT_EQ(PackDataFile(pack, secret).status, ToolStatus::Done);
  EXPECT_TRUE(pack.passwordRequests.empty());
  ScriptedInteraction read;
  read.passwords = {std::string("sesame12")};
  auto df = NewDataFileInfo();
  df->RecFileName = secret;
  ASSERT_TRUE(OpenDataFile(read, *df));
  // The record marked as deleted is gone, so one is left. ASSERT stops the test here because the
  // next line reads record 1.
  ASSERT_EQ(df->NumRecords, 1);
  ReadRecord(read, *df, 1);
  EXPECT_EQ(df->FieldList[1]->FFieldText, "Ann");
}

TEST_F(ToolsTest, NewFieldNamesAreCheckedAsTyped) {
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = rec;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  // One new name per field in field order, where an empty one leaves the field as it is. The row
  // counts from 0 and picks the name being checked.
  struct Case {
    std::vector<std::string> names;
    std::size_t row;
    std::string message;
  };
  // Names clash without regard to case, both with each other (Size and SIZE) and with a field of
  // the file (age and AGE), and the message quotes the name as typed. Eleven letters are too many,
  // and blanks around a name do no harm.
  const std::vector<Case> cases = {
      {{"", "ABCDEFGHIJK", "", "", ""}, 1, GetText(23810)},
      {{"", "1x", "", "", ""}, 1, GetText(23812)},
      {{"", "_X", "", "", ""}, 1, GetText(23812)},
      {{"", "A-B", "", "", ""}, 1, GetText(23814)},
      {{"", "Size", "SIZE", "", ""}, 2, Format(GetText(23816), {"SIZE"})},
      {{"", "age", "", "", ""}, 1, Format(GetText(23818), {"age"})},
      {{"", "Patient1", "Years", "", ""}, 1, ""},
      {{"", " Kg ", "", "", ""}, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NewFieldNameError(*df, c.names, c.row), c.message) << c.names[c.row];
}

TEST_F(ToolsTest, RenameWritesNewNamesIntoFieldLinesAndCheckFile) {
  ScriptedInteraction ui;
  // The old name is given in lower case although the field is AGE, so fields have to be found
  // without regard to case.
  RenameRequest request{rec, {{"age", "Years"}, {"NAME", "Patient"}}, chk};
  RenameResult r = RenameFields(ui, request);
  ASSERT_EQ(r.status, ToolStatus::Done) << (ui.messages.empty() ? "" : ui.messages.back().text);
  std::string bytes = ReadBytes(rec);
  // The name is padded to a fixed column: Years with nine blanks and Patient with seven both fill
  // 14 characters. This is why the file size cannot change.
  EXPECT_NE(bytes.find("\r\n#Years         1   3"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n_Patient       1   2"), std::string::npos);
  // Only the names changed.
  EXPECT_EQ(bytes.size(), original.size());
  // The same offset works in both files because their sizes are equal.
  EXPECT_EQ(bytes.substr(original.find("   1Ann")), original.substr(original.find("   1Ann")));
  EXPECT_EQ(ReadBytes(dir.file("visits.old.rec")), original);
  std::string checks = ReadBytes(chk);
  // The name has to change in three places of the check file: as the heading of a field's block,
  // inside a condition, and after @ in quoted text.
  EXPECT_NE(checks.find("\r\nYears\r\n  RANGE 0 120"), std::string::npos);
  EXPECT_NE(checks.find("IF Years < 18 THEN"), std::string::npos);
  EXPECT_NE(checks.find("\"Weight of a child (@Years years)\""), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.file("visits.bak")), ReadBytes(kFixtures + "visits.chk"));
  EXPECT_TRUE(Mentions(ui, Format(GetText(23808), {chk, dir.file("visits.bak")})));
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(ToolsTest, RenameToABadNameChangesNothing) {
  // In turn: a name starting with a digit, one already used by another field, one that is too
  // long, and a field that does not exist.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"AGE", "9lives"}, {"AGE", "name"}, {"AGE", "ABCDEFGHIJK"}, {"NOSUCH", "X"}}) {
    ScriptedInteraction ui;
    EXPECT_EQ(RenameFields(ui, RenameRequest{rec, {{from, to}}, chk}).status, ToolStatus::Failed) << to;
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().kind, MsgKind::Error);
  }
  ScriptedInteraction twice;
  EXPECT_EQ(RenameFields(twice, RenameRequest{rec, {{"AGE", "X1"}, {"SEX", "x1"}}, chk}).status, ToolStatus::Failed);
  // Either spelling is accepted, so the test does not fix which of the two clashing names is
  // reported.
  EXPECT_TRUE(Mentions(twice, Format(GetText(23816), {"x1"})) || Mentions(twice, Format(GetText(23816), {"X1"})));
  // Checked once after all the refused requests, so a change made by any of them would show up
  // here.
  EXPECT_EQ(ReadBytes(rec), original);
  EXPECT_EQ(ReadBytes(chk), ReadBytes(kFixtures + "visits.chk"));
  EXPECT_TRUE(NoWorkFiles());
}

TEST(RenameInCheckText, RenamesWordsButNotQuotedTextOrLongerNames) {
  std::map<std::string, std::string> renames = {{"AGE", "Years"}};
  // AGEGROUP merely starts with the name and stays. Inside quotes the bare word stays while @AGE
  // changes, and the line starting with * is left alone.
  EXPECT_EQ(RenameInCheckText("AGE\r\nLET AGEGROUP=AGE+1\r\nHELP \"AGE is @AGE\"\r\n* AGE note", renames),
            "Years\r\nLET AGEGROUP=Years+1\r\nHELP \"AGE is @Years\"\r\n* AGE note");
  // The name matches apart from case, but here it is part of a file name.
  EXPECT_EQ(RenameInCheckText("RELATE ID age.rec", renames), "RELATE ID age.rec");
}

TEST_F(ToolsTest, CopyStructureWithoutTextFieldsMakesAnEmptyFile) {
  ScriptedInteraction ui;
  // The target has no extension and the tool adds .rec. The first flag leaves the text fields out,
  // the second takes the check file along.
  CopyStructureRequest request{rec, dir.file("copy"), "Copy of visits", false, true, false};
  ASSERT_EQ(CopyDataFileStructure(ui, request), ToolStatus::Done);
  std::string bytes = ReadBytes(dir.file("copy.rec"));
  // The header's first number is the field count: five less NAME gives 4.
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "4 1 Filelabel: Copy of visits");
  EXPECT_EQ(bytes.find("_NAME"), std::string::npos);
  EXPECT_NE(bytes.find("_SEX"), std::string::npos);  // a boolean is not a text field
  EXPECT_NE(bytes.find("#WEIGHT        1   4"), std::string::npos);
  EXPECT_TRUE(Records(dir.file("copy.rec")).empty());
  EXPECT_EQ(ReadBytes(dir.file("copy.chk")), ReadBytes(chk));
  EXPECT_TRUE(Mentions(ui, Format(GetText(21004), {rec, dir.file("copy.rec")})));
}

TEST_F(ToolsTest, CopyStructureAsksBeforeReplacingAFile) {
  WriteBytes(dir.file("copy.rec"), "keep me");
  ScriptedInteraction ui;  // No to the overwrite question
  CopyStructureRequest request{rec, dir.file("copy.rec"), "", true, false, false};
  EXPECT_EQ(CopyDataFileStructure(ui, request), ToolStatus::Cancelled);
  EXPECT_EQ(ReadBytes(dir.file("copy.rec")), "keep me");
  ScriptedInteraction none;
  // An empty target name is refused with a message.
  EXPECT_EQ(CopyDataFileStructure(none, {rec, "", "", true, false, false}), ToolStatus::Failed);
  EXPECT_TRUE(Mentions(none, GetText(21008)));
}

TEST_F(ToolsTest, QuestionnaireFromDataFileNamesEveryField) {
  ScriptedInteraction ui;
  std::string qes = dir.file("visits.qes");
  ASSERT_EQ(MakeQesFromDataFile(ui, rec, qes, false), ToolStatus::Done);
  std::string text = ReadBytes(qes);
  // The field widths turn into marks: four and three # for ID and Age, and ####.## for a width of
  // 7 with two decimals. The last line has no line break.
  EXPECT_EQ(text, "ID  ####\r\nName   ____________________\r\nAge    ###\r\nWeight ####.##\r\nSex    <Y>");
  EXPECT_TRUE(Mentions(ui, Format(GetText(22350), {qes})));
}

TEST_F(ToolsTest, QuestionnaireFromDataFileReadsBackWithTheSameQuestions) {
  // "\xC3\xA9" is two Windows-1252 letters that also read as one UTF-8 letter:
  // the questionnaire must come back with both, not with the one.
  std::string bytes = ReadBytes(rec);
  // The 10 is the length of the replaced text including its line end.
  bytes.replace(bytes.find("112 Name\r\n"), 10, "112 \xC3\xA9\r\n");
  WriteBytes(rec, bytes);
  ScriptedInteraction ui;
  std::string qes = dir.file("visits.qes");
  ASSERT_EQ(MakeQesFromDataFile(ui, rec, qes, false), ToolStatus::Done);
  auto df = NewDataFileInfo();
  std::string text = ReadBytes(qes);
  ASSERT_TRUE(ParseQuestionnaire(*df, text, QesSettings{}, FixedPitchMeasure(8, 16))) << text;
  ASSERT_EQ(df->FieldList.size(), 5u);
  EXPECT_NE(df->FieldList[1]->FQuestion.find("\xC3\xA9"), std::string::npos) << df->FieldList[1]->FQuestion;
}

TEST(DataFileLabel, HeaderLineWithANewLabel) {
  struct Case {
    std::string header, label, expected;
  };
  // The old label is found in any case and the new one is trimmed and cut to 50 characters. Other
  // header words such as VLAB stay, and an empty label removes the entry together with the blank
  // before it.
  const std::vector<Case> cases = {
      {"5 1 Filelabel: Clinic visits", "Visits 2026", "5 1 Filelabel: Visits 2026"},
      {"5 1 FILELABEL: old", "  new  ", "5 1 Filelabel: new"},
      {"5 1 VLAB", "first", "5 1 VLAB Filelabel: first"},
      {"5 1 Filelabel: gone", "", "5 1"},
      {"5 1", std::string(60, 'x'), "5 1 Filelabel: " + std::string(50, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderWithLabel(c.header + "\r\n", c.label), c.expected) << c.header;
  EXPECT_EQ(HeaderLabel("5 1 filelabel: Clinic  \r\n"), "Clinic");
}

TEST_F(ToolsTest, LabelChangesOnlyTheHeaderLine) {
  ScriptedInteraction ui;
  ASSERT_EQ(SetDataFileLabel(ui, rec, "Visits 2026"), ToolStatus::Done);
  std::string bytes = ReadBytes(rec);
  // Compares the whole file: the new header line followed by the original from its first line end
  // on.
  EXPECT_EQ(bytes, "5 1 Filelabel: Visits 2026" + original.substr(original.find("\r\n")));
  EXPECT_FALSE(fs::exists(dir.file("visits.old.rec")));
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(ToolsTest, ClearChecksNeedsTwoConfirmations) {
  // An existing backup that must give way to the new one.
  WriteBytes(dir.file("visits.bak"), "older backup");
  ScriptedInteraction once;
  once.answers = {mbOK, mbCancel};
  EXPECT_EQ(ClearAllChecks(once, rec), ToolStatus::Cancelled);
  EXPECT_TRUE(fs::exists(chk));
  ScriptedInteraction twice;
  twice.answers = {mbOK, mbOK};
  EXPECT_EQ(ClearAllChecks(twice, rec), ToolStatus::Done);
  EXPECT_FALSE(fs::exists(chk));
  // The backup now holds the removed check file, so the checks can still be brought back.
  EXPECT_EQ(ReadBytes(dir.file("visits.bak")), ReadBytes(kFixtures + "visits.chk"));
  EXPECT_EQ(ReadBytes(rec), original);
}

}  // namespace
}  // namespace quendra::core
