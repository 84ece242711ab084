// Data file layout: the worked example byte for byte, round trips of every
// field type, record counting, and every kind of malformed file.

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/crypto/crypto.h"
#include "core/rec/rec_damage.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

using testing::MakeField;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Drives the data file code through real files: a TDatafileInfo built in memory is written with
// CreateDataFile and WriteRecord, then a fresh one is filled by OpenDataFile, so the layout has to
// come from the file's own header. Values travel through FFieldText of the fields, and
// CurRecDeleted carries the deletion flag beside them. A record is its data characters, a flag
// ("!" live, "?" deleted) and CR LF, with longer data split into lines of 78. ScriptedInteraction
// answers password requests and collects messages, so a test can also prove that nothing was
// reported.
const std::string kFixtures = std::string(QUENDRA_FIXTURES) + "/core/rec/";

// Describes the example file in memory; nothing reaches the disk until CreateDataFile is called.
// The field order and lengths must match demo.rec in the fixtures, because two tests compare whole
// files with it.
std::unique_ptr<TDatafileInfo> DemoFile(const std::string& path) {
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  df->FileLabel = "Demo";
  // qx and qy place the question text, fx and fy the entry field after it.
  struct FieldDef {
    const char* name;
    int type, length, decimals, qx, qy, fx, fy;
    const char* question;
  };
  // The columns follow from the text lengths. AGE is entered in columns 5 and 6, so the WEIGHT
  // question starts at 7; its 9 characters, spaces included, put the WEIGHT entry at 16.
  for (const FieldDef& s : {FieldDef{"NAME", ftText, 6, 0, 1, 1, 6, 1, "Name "}, FieldDef{"AGE", ftInteger, 2, 0, 1, 2, 5, 2, "Age "},
                        FieldDef{"WEIGHT", ftFloat, 5, 1, 7, 2, 16, 2, "  Weight "},
                        FieldDef{"SEX", ftBoolean, 1, 0, 1, 3, 5, 3, "Sex "}}) {
    auto f = MakeField(s.name, s.type, s.length, s.question, s.decimals);
    f->FQuestX = s.qx;
    f->FQuestY = s.qy;
    f->FFieldX = s.fx;
    f->FFieldY = s.fy;
    df->FieldList.push_back(std::move(f));
  }
  return df;
}

TEST(RecFile, WorkedExampleIsWrittenByteForByte) {
  ScratchDir dir;
  ScriptedInteraction ui;
  std::string path = dir.file("demo.rec");
  {
    // This info is dropped at the end of the block, so the one opened below knows nothing except
    // what the header tells it.
    auto df = DemoFile(path);
    ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
    // 6 + 2 + 5 + 1 data characters; the flag and CR LF add 3 more for RecLength.
    EXPECT_EQ(df->DataLength, 14u);
    EXPECT_EQ(df->RecLength, 17u);
  }
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  EXPECT_EQ(df->NumRecords, 0);
  // The weight is entered with a decimal comma but stored with a point, as the read test below
  // shows with "71.5".
  const char* values[] = {"Smith", "42", "71,5", "Y"};
  for (int i = 0; i < 4; ++i) df->FieldList[static_cast<std::size_t>(i)]->FFieldText = values[i];
  WriteRecord(ui, *df, NewRecord);
  EXPECT_EQ(df->NumRecords, 1);
  // Lets go of the stream first, so that no written bytes are still waiting in a buffer when the
  // file is compared.
  df->DataStream.reset();
  EXPECT_EQ(ReadBytes(path), ReadBytes(kFixtures + "demo.rec"));
  EXPECT_TRUE(ui.messages.empty());
}

TEST(RecFile, WorkedExampleIsReadBack) {
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = kFixtures + "demo.rec";
  df->IsReadOnly = true;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  EXPECT_EQ(df->FileLabel, "Demo");
  EXPECT_TRUE(df->AutoFieldNames);
  ASSERT_EQ(df->FieldList.size(), 4u);
  EXPECT_EQ(df->NumFields, 4);
  EXPECT_EQ(df->NumRecords, 1);
  // Offset is where the first record begins. With a single 17-byte record at the end of the file,
  // that is the file size less 17.
  EXPECT_EQ(df->Offset, static_cast<std::int64_t>(ReadBytes(df->RecFileName).size() - 17));
  const TeField& w = *df->FieldList[2];
  EXPECT_EQ(w.FName, "WEIGHT");
  EXPECT_EQ(w.Felttype, ftFloat);
  EXPECT_EQ(w.FNumDecimals, 1);
  EXPECT_EQ(w.FLength, 5);
  // Start positions count from 0 within the data characters: NAME takes 0 to 5, AGE 6 and 7.
  EXPECT_EQ(w.FStartPos, 8);
  // The original question keeps its spaces, which the layout depends on, while the variable label
  // is trimmed.
  EXPECT_EQ(w.FOriginalQuest, "  Weight ");
  EXPECT_EQ(w.FVariableLabel, "Weight");
  ReadRecord(ui, *df, 1);
  EXPECT_EQ(df->FieldList[0]->FFieldText, "Smith");
  EXPECT_EQ(df->FieldList[1]->FFieldText, "42");
  EXPECT_EQ(df->FieldList[2]->FFieldText, "71.5");
  EXPECT_EQ(df->FieldList[3]->FFieldText, "Y");
  EXPECT_FALSE(df->CurRecDeleted);
  EXPECT_EQ(df->CurRecord, 1);
}

// Every storable type, next to a long text so records span two lines.
struct TypeCase {
  int type, length;
  // The text as entered, which writing may change: "007" in a width of 4 is stored as "   7".
  const char* value;
  const char* stored;  // the field's characters in the record
};

class RecRoundTrip : public ::testing::TestWithParam<TypeCase> {};

// The 78-character field fills the first line, so the tested field starts on the second. Two
// records with equal values are written, one live and one deleted, then read and written back in
// place, which must not change a single byte.
TEST_P(RecRoundTrip, WriteReadRewriteKeepsBytes) {
  const TypeCase& c = GetParam();
  ScratchDir dir;
  ScriptedInteraction ui;
  // Today fields are stamped from the clock when written, replacing even a date already there:
  // "01/01/2000" becomes "29/02/2024". The clock stays fixed through the rewrite too, or the final
  // byte comparison would depend on the day.
  ScopedClock clock(DateTime{2024, 2, 29});
  std::string path = dir.file("t.rec");
  const bool crypt = c.type == ftCrypt;
  const std::string password = "secret1";
  // Cipher text depends on the password, so it is computed here. For the encrypted case, c.stored
  // is the plain text expected after reading.
  std::string stored = crypt ? LeftJustify(EncryptText(c.value, password), c.length) : c.stored;
  {
    auto df = NewDataFileInfo();
    df->RecFileName = path;
    // No password is queued in ui yet, so the key is supplied directly.
    if (crypt) df->Key = SecretString(password);
    df->FieldList.push_back(MakeField("", ftQuestion, 0, "A question"));
    df->FieldList.push_back(MakeField("LONG", ftText, 78, "Long"));
    df->FieldList.push_back(MakeField("V", c.type, c.length, "Value"));
    ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
  }
  // Drops what was remembered while creating the file, so opening it cannot lean on that and the
  // queued password has to supply the key.
  ForgetAllPasswords();
  if (crypt) ui.passwords.push_back(password);
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  // The question line has length 0 and adds nothing to the data.
  ASSERT_EQ(df->DataLength, 78u + c.length);
  EXPECT_EQ(df->Key.str(), crypt ? password : "");
  for (bool deleted : {false, true}) {
    df->FieldList[1]->FFieldText = "x";
    df->FieldList[2]->FFieldText = c.value;
    df->CurRecDeleted = deleted;
    WriteRecord(ui, *df, NewRecord);
  }
  std::string bytes = ReadBytes(path);
  std::string expectedData = LeftJustify("x", 78) + stored;
  std::string record = bytes.substr(static_cast<std::size_t>(df->Offset), df->RecLength);
  EXPECT_EQ(record, RecordBytes(expectedData, false));
  // The line break falls inside the record, straight after the 78th data character.
  EXPECT_EQ(record.substr(78, 3), "!\r\n");

  for (std::int32_t r = 1; r <= 2; ++r) {
    ReadRecord(ui, *df, r);
    EXPECT_EQ(df->CurRecDeleted, r == 2);
    if (!IsTodayType(c.type)) {
      // Padding is removed on reading, on either side: "   7" gives "7" and "17   " gives "17".
      EXPECT_EQ(df->FieldList[2]->FFieldText, Trim(c.stored));
    }
    WriteRecord(ui, *df, r);
  }
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_TRUE(ui.messages.empty());
}

// Numbers are padded on the left and text on the right. An empty float is stored as blanks, not as
// zero.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, RecRoundTrip,
    ::testing::Values(TypeCase{ftInteger, 4, "007", "   7"}, TypeCase{ftInteger, 3, "-12", "-12"},
                      TypeCase{ftFloat, 4, "3,5", " 3.5"}, TypeCase{ftFloat, 6, "", "      "},
                      TypeCase{ftText, 10, "Ab c", "Ab c      "}, TypeCase{ftUpperText, 3, "ABC", "ABC"},
                      TypeCase{ftBoolean, 1, "Y", "Y"}, TypeCase{ftIdNum, 5, "17", "17   "},
                      TypeCase{ftSoundex, 5, "R-163", "R-163"}, TypeCase{ftCrypt, 8, "abc", "abc"},
                      TypeCase{ftDateMDY, 10, "12/31/1999", "12/31/1999"},
                      TypeCase{ftDateDMY, 10, "31/12/1999", "31/12/1999"},
                      TypeCase{ftDateYMD, 10, "1999/12/31", "1999/12/31"},
                      TypeCase{ftTodayMDY, 10, "", "02/29/2024"}, TypeCase{ftTodayDMY, 10, "01/01/2000", "29/02/2024"},
                      TypeCase{ftTodayYMD, 10, "", "2024/02/29"}));

// A line costs 3 extra characters. 78 data characters still fit on one line (81), while the 79th
// opens a second line and pays for it again: 79 + 6 = 85.
TEST(RecFile, LineLayoutAt78And82DataCharacters) {
  EXPECT_EQ(RecordLengthFor(14), 17u);
  EXPECT_EQ(RecordLengthFor(78), 81u);
  EXPECT_EQ(RecordLengthFor(79), 85u);
  EXPECT_EQ(RecordLengthFor(82), 88u);
  std::string r78 = RecordBytes(std::string(78, 'a'), true);
  EXPECT_EQ(r78.size(), 81u);
  EXPECT_EQ(r78[78], '?');
  std::string r82 = RecordBytes(std::string(82, 'a'), true);
  // The deletion flag stands on the last line of the record; the line before it ends in "!" even
  // though the record is deleted.
  EXPECT_EQ(r82, std::string(78, 'a') + "!\r\n" + "aaaa?\r\n");
  EXPECT_EQ(RecordBytes(std::string(14, ' '), false), std::string(14, ' ') + "!\r\n");
}

// Header of a two-field file (DataLength 3, RecLength 6) followed by `tail`.
const std::string kSmallHeader =
    "2 1 VLAB\r\n"
    "#N            1   1  30   3   1   0   2 112 N Number\r\n"
    "_B            1   2  30   3   2   5   1 112 B Flag\r\n";

// One ending of the file after the small header. A negative record count means that opening must
// be refused.
struct CountCase {
  const char* name;
  std::string tail;
  std::int64_t records;
  bool eofMark;
};

// Opens the same header with different endings, then appends a record to those that open. The
// appended file must come out the same however the last record ended before.
TEST(RecFile, CountsRecordsWithAndWithoutLineEndsAndMark) {
  const CountCase cases[] = {
      {"no records", "", 0, false},
      {"two records", "12Y!\r\n 3N?\r\n", 2, false},
      {"last without CR LF", "12Y!\r\n 3N?", 2, false},
      {"mark after CR LF", "12Y!\r\n 3N?\r\n\x1a", 2, true},
      {"mark without CR LF", "12Y!\r\n 3N?\x1a", 2, true},
      {"only a mark", "\x1a", 0, true},
      {"broken", "12Y!\r\n 3N", -1, false},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("c.rec");
    WriteBytes(path, kSmallHeader + c.tail);
    ScriptedInteraction ui;
    auto df = NewDataFileInfo();
    df->RecFileName = path;
    bool opened = OpenDataFile(ui, *df);
    // The broken case ends in " 3N", which has its 3 data characters but no flag. A missing CR LF
    // is tolerated, a missing flag is not.
    EXPECT_EQ(opened, c.records >= 0);
    if (!opened) {
      ASSERT_EQ(ui.messages.size(), 1u);
      // The broken record is the second: its bytes end in its first line.
      const DamagePlace cut{DamageKind::CutShort, 2, 0, static_cast<std::int64_t>(kSmallHeader.size()) + 6};
      EXPECT_EQ(ui.messages[0].text, Format(GetText(20118), {path}) + DamageRefusalText(path, cut));
      EXPECT_TRUE(df->FieldList.empty());
      EXPECT_FALSE(df->DataStream);
      continue;
    }
    EXPECT_EQ(df->NumRecords, c.records);
    EXPECT_EQ(df->HasEofMark, c.eofMark);
    // The VLAB mark in the header turns automatic names off, and the label then leaves out the
    // field name: "N Number" gives "Number".
    EXPECT_FALSE(df->AutoFieldNames);
    EXPECT_EQ(df->FieldList[0]->FVariableLabel, "Number");
    if (c.records == 2) {
      ReadRecord(ui, *df, 2);
      EXPECT_EQ(df->FieldList[0]->FFieldText, "3");
      // The "?" after the second record marks it deleted.
      EXPECT_TRUE(df->CurRecDeleted);
    }
    // Appending completes a missing line end and replaces the mark.
    df->FieldList[0]->FFieldText = "99";
    df->FieldList[1]->FFieldText = "Y";
    // Reading record 2 left this true; without the reset the new record would end in "?" instead
    // of "!".
    df->CurRecDeleted = false;
    WriteRecord(ui, *df, NewRecord);
    // One expectation serves all the endings with two records: the old records are whole lines and
    // no end mark remains, neither between them and the new record nor after it.
    std::string expected = kSmallHeader + (c.records == 2 ? "12Y!\r\n 3N?\r\n" : "") + "99Y!\r\n";
    df->DataStream.reset();
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

struct BadFile {
  const char* name;
  std::string bytes;
  int text;
  std::string detail;  // second argument of the message, if any
};

TEST(RecFile, MalformedFilesGiveTheirMessageAndNothingHalfRead) {
  // A valid line for one two-character field, so that cases using it fail for the fault they add
  // and not for the field.
  const std::string field = "#N            1   1  30   3   1   0   2 112 N\r\n";
  const BadFile cases[] = {
      {"empty file", "", 20112, ""},
      {"count not a number", "x 1\r\n" + field, 20112, ""},
      {"negative count", "-1 1\r\n", 20112, ""},
      {"missing field line", "2 1\r\n" + field, 20116, "3"},
      {"short field line", "1 1\r\n#N   \r\n", 20116, "2"},
      {"garbled number", "1 1\r\n#N            1   1  30   3   1   0  2x 112 N\r\n", 20116, "2"},
      {"missing numbers", "1 1\r\n#N            1   1  30\r\n", 20116, "2"},
      {"length over 255", "1 1\r\n#N            1   1  30   3   1   0 999 112 N\r\n", 20116, "2"},
      {"time field", "1 1\r\n_T            1   1  30   3   1   8   5 112 T\r\n", 20144, FieldTypeName(ftTime)},
      {"checkbox field", "1 1\r\n_T            1   1  30   3   1   4   1 112 T\r\n", 20144, FieldTypeName(ftCheckBox)},
      {"unknown type", "1 1\r\n_T            1   1  30   3   1  50   1 112 T\r\n", 20144, FieldTypeName(50)},
      {"records not whole", "1 1\r\n" + field + "12!\r\n1", 20118, ""},
      {"one long line", std::string(70000, '1'), 20112, ""},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("bad.rec");
    WriteBytes(path, c.bytes);
    ScriptedInteraction ui;
    auto df = NewDataFileInfo();
    df->RecFileName = path;
    EXPECT_FALSE(OpenDataFile(ui, *df));
    std::string expected = c.detail.empty() ? Format(GetText(c.text), {path})
                                            : Format(GetText(c.text), {path, c.detail});
    // Two data characters make a 5-byte record, so "12!" with its CR LF is whole and the lone "1"
    // begins record 2, one byte before the end of the file.
    if (c.text == 20118)  // the refusal names where the records stop being whole
      expected += DamageRefusalText(path, {DamageKind::CutShort, 2, 0, static_cast<std::int64_t>(c.bytes.size()) - 1});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, expected);
    EXPECT_EQ(ui.messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(df->FieldList.empty());
    EXPECT_FALSE(df->DataStream);
    // Progress that was begun must also be ended on the failing paths.
    EXPECT_EQ(ui.progressBegins, ui.progressEnds);
  }
}

// Type numbers in the file do not map one to one to field types: 105 is read as a float with 5
// decimals, and the phone field becomes plain text.
TEST(RecFile, FieldLineTypesAreInterpreted) {
  ScratchDir dir;
  std::string path = dir.file("types.rec");
  WriteBytes(path,
             "4 1\r\n"
             "#F            1   1  30   3   1 105   8 112 F_with_underscore\r\n"
             "_Q            1   2  30   0   0   1   0 112 Just a question\r\n"
             "_P            1   3  30   3   3   7  12 112 Phone\r\n"
             "_E            1   4  30   3   4  18  24 129 Secret\r\n");
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  // Lets a file with an encrypted field open without asking for its password, as the empty request
  // list at the end confirms.
  df->SkipPassword = true;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  EXPECT_EQ(df->FieldList[0]->Felttype, ftFloat);
  EXPECT_EQ(df->FieldList[0]->FNumDecimals, 5);
  // Underscores turn into hyphens in FQuestion, while FOriginalQuest keeps the text of the file.
  EXPECT_EQ(df->FieldList[0]->FQuestion, "F-with-underscore");
  EXPECT_EQ(df->FieldList[0]->FOriginalQuest, "F_with_underscore");
  EXPECT_EQ(df->FieldList[1]->Felttype, ftQuestion);
  EXPECT_EQ(df->FieldList[2]->Felttype, ftText);
  EXPECT_EQ(df->FieldList[3]->Felttype, ftCrypt);
  // An encrypted field has two lengths: 18 characters for entry, but 24 in the record, which is
  // what DataLength counts.
  EXPECT_EQ(df->FieldList[3]->FCryptEntryLength, 18);
  EXPECT_TRUE(df->HasCrypt);
  // The question is in FieldList but is not counted as a data field.
  EXPECT_EQ(df->NumFields, 3);
  EXPECT_EQ(df->DataLength, 8u + 12u + 24u);
  EXPECT_EQ(df->FieldList[3]->FStartPos, 20);
  EXPECT_TRUE(ui.passwordRequests.empty());
}

// The header's marks stand before its label; words of the label are no marks.
TEST(RecFile, HeaderMarksAreReadBeforeTheLabelOnly) {
  struct HeaderCase {
    const char* header;
    bool vlab;
    const char* checkValue;
    const char* label;
  };
  // The label begins after "Filelabel:", in either letter case, and runs to the end of the line.
  // In the last case the first check value, abc, counts, and the second belongs to the label.
  const HeaderCase cases[] = {
      {"1 1", false, "", ""},
      {"1 1 VLAB", true, "", ""},
      {"1 1 Filelabel: Wave VLAB 2", false, "", "Wave VLAB 2"},
      {"1 1 VLAB Filelabel: Wave VLAB 2", true, "", "Wave VLAB 2"},
      {"1 1 filelabel: a VLAB", false, "", "a VLAB"},
      {"1 1 Filelabel: x ~kq:abc:kq~", false, "", "x ~kq:abc:kq~"},
      {"1 1 VLAB ~kq:abc:kq~ Filelabel: y ~kq:def:kq~ VLAB", true, "abc", "y ~kq:def:kq~ VLAB"},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // The header is tried twice, directly here and below through OpenDataFile, so the two readings
    // cannot drift apart.
    const HeaderMarks marks = ReadHeaderMarks(c.header);
    EXPECT_EQ(marks.vlab, c.vlab);
    EXPECT_EQ(marks.checkValue, c.checkValue);
    const std::string path = dir.file("h.rec");
    WriteBytes(path, std::string(c.header) + "\r\n#N            1   1  30   3   1   0   2 112 N Number\r\n");
    ScriptedInteraction ui;
    auto df = NewDataFileInfo();
    df->RecFileName = path;
    ASSERT_TRUE(OpenDataFile(ui, *df));
    EXPECT_EQ(df->AutoFieldNames, !c.vlab);
    EXPECT_EQ(df->FieldList[0]->FVariableLabel, c.vlab ? "Number" : "N Number");
    EXPECT_EQ(df->FileLabel, c.label);
  }
}

// Makes the full trip through CreateDataFile: a label containing the word VLAB is written into the
// header and must not be taken for the mark when the file is opened again.
TEST(RecFile, LabelNamingAMarkKeepsAutomaticNames) {
  ScratchDir dir;
  ScriptedInteraction ui;
  auto made = NewDataFileInfo();
  made->RecFileName = dir.file("v.rec");
  made->FileLabel = "Wave VLAB 2";
  made->FieldList.push_back(MakeField("AGE", ftInteger, 2, "Age in years"));
  ASSERT_EQ(CreateDataFile(ui, *made), CreateResult::Created);
  auto df = NewDataFileInfo();
  df->RecFileName = made->RecFileName;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  EXPECT_TRUE(df->AutoFieldNames);
  EXPECT_EQ(df->FileLabel, "Wave VLAB 2");
  EXPECT_EQ(df->FieldList[0]->FVariableLabel, "Age in years");
}

TEST(RecFile, CheckFileCanOpenNamesTheProblem) {
  ScratchDir dir;
  ScriptedInteraction ui;
  EXPECT_FALSE(CheckFileCanOpen(ui, dir.file("missing.rec")));
  EXPECT_FALSE(CheckFileCanOpen(ui, dir.file("")));  // a folder
  WriteBytes(dir.file("ok.rec"), "1 1\r\n");
  EXPECT_TRUE(CheckFileCanOpen(ui, dir.file("ok.rec")));
  // Three calls but two messages, because a file that can be opened is passed in silence. A
  // missing file and a folder get different texts.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, Format(GetText(22126), {dir.file("missing.rec")}));
  EXPECT_EQ(ui.messages[1].text, Format(GetText(22104), {dir.file("")}) + "\r" + GetText(20208));
}

TEST(RecFile, CreateNeedsADataField) {
  ScratchDir dir;
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = dir.file("q.rec");
  df->FieldList.push_back(MakeField("", ftQuestion, 0, "Only text"));
  EXPECT_EQ(CreateDataFile(ui, *df), CreateResult::Failed);
  // The refusal comes before any file is made.
  EXPECT_FALSE(std::filesystem::exists(df->RecFileName));
  ASSERT_EQ(ui.messages.size(), 1u);
  // With a data field added the description is valid, so the second failure can come from the
  // absent folder alone.
  df->FieldList.push_back(MakeField("A", ftInteger, 2));
  df->RecFileName = dir.file("no/such/folder/q.rec");
  EXPECT_EQ(CreateDataFile(ui, *df), CreateResult::Failed);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, Format(GetText(20416), {df->RecFileName}) + "\r\r" + GetText(20206));
}

TEST(RecFile, CancelledNewPasswordLeavesNoFile) {
  ScratchDir dir;
  // Runs without and with a file already at the path. The old content must survive, so the
  // password has to be settled before the file is replaced.
  for (bool existed : {false, true}) {
    ScriptedInteraction ui;
    auto df = NewDataFileInfo();
    df->RecFileName = dir.file("secret.rec");
    if (existed) WriteBytes(df->RecFileName, "old content");
    df->FieldList.push_back(MakeField("E", ftCrypt, 8, "Secret"));
    // An empty optional stands for the user cancelling the password prompt.
    ui.passwords.push_back(std::nullopt);
    EXPECT_EQ(CreateDataFile(ui, *df), CreateResult::Cancelled);
    // Cancelling is the user's own choice, so it has its own result and shows no error.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.passwordRequests.size(), 1u);
    if (existed)
      EXPECT_EQ(ReadBytes(df->RecFileName), "old content");
    else
      EXPECT_FALSE(std::filesystem::exists(df->RecFileName));
  }
}

TEST(RecFile, SequentialCopyGivesIdenticalBytes) {
  ScratchDir dir;
  ScriptedInteraction ui;
  auto src = NewDataFileInfo();
  src->RecFileName = kFixtures + "demo.rec";
  src->IsReadOnly = true;
  ASSERT_TRUE(OpenDataFile(ui, *src));

  // Same description as the source, so the two headers match and fields can be copied by position.
  auto copy = DemoFile(dir.file("copy.rec"));
  ASSERT_EQ(CreateDataFile(ui, *copy), CreateResult::Created);
  // Adds to the file that CreateDataFile has just made, which so far holds the header and no
  // records.
  auto out = RecWriter::Append(*copy);
  auto in = RecReader::Open(*src);
  ASSERT_TRUE(out && in);
  while (ReadNextRecord(*src, *in)) {
    for (std::size_t i = 0; i < src->FieldList.size(); ++i)
      copy->FieldList[i]->FFieldText = src->FieldList[i]->FFieldText;
    // The flag belongs to the record and not to a field, so the loop over the fields does not
    // carry it across.
    copy->CurRecDeleted = src->CurRecDeleted;
    WriteNextRecord(*copy, *out);
  }
  // Closed before the comparison, so that the copied record is in the file when its bytes are
  // read.
  out->Close();
  // The read that ended the loop found no record and left the position at the last one.
  EXPECT_EQ(src->CurRecord, 1);
  EXPECT_EQ(copy->NumRecords, 1);
  EXPECT_EQ(ReadBytes(copy->RecFileName), ReadBytes(src->RecFileName));
  // The reader can still go to a record by number after reaching the end, while a number past the
  // last record returns false.
  EXPECT_TRUE(ReadRecordAt(*src, *in, 1));
  EXPECT_EQ(src->FieldList[0]->FFieldText, "Smith");
  EXPECT_FALSE(ReadRecordAt(*src, *in, 2));
}

TEST(RecFile, ClearRecordStartsANewRecordWithTheNextIdNumber) {
  auto df = NewDataFileInfo();
  df->FieldList.push_back(MakeField("A", ftText, 3));
  df->FieldList.push_back(MakeField("ID", ftIdNum, 5));
  df->FieldList[0]->FFieldText = "abc";
  // An index into FieldList counting from 0, so 1 is the ID field.
  df->IdNumField = 1;
  df->NextIDNumber = 42;
  df->CurRecord = 7;
  df->CurRecDeleted = true;
  ClearRecord(*df);
  EXPECT_EQ(df->CurRecord, NewRecord);
  EXPECT_FALSE(df->CurRecDeleted);
  EXPECT_EQ(df->FieldList[0]->FFieldText, "");
  // The other field is emptied, but the id field receives NextIDNumber as plain text, without
  // padding to its width of 5.
  EXPECT_EQ(df->FieldList[1]->FFieldText, "42");
}

}  // namespace
}  // namespace quendra::core
