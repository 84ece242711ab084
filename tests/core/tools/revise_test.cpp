/*
 * Checks how a data file is converted when its form changes, using real files in a temporary
 * directory, and checks separately the small rules behind the conversion. The fixture builds a
 * data file from an old form, puts a new form in its place, runs the revise and reads the
 * resulting records back. Questions and messages go through a scripted interaction: a test queues
 * its answers before the run and inspects the recorded messages afterwards. Success must leave the
 * former bytes under the old-file name, while a refusal, cancel or kill must leave the data file
 * unchanged.
 */
#include "core/tools/revise.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedInteraction;

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller opens it again. Existing content is replaced.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
// A file that cannot be opened gives an empty string, not an error, so comparisons against a
// missing file see "".
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReviseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qes_revise_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    qes_ = dir_ + "/visit.qes";
    rec_ = dir_ + "/visit.rec";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A data file made from `form` holding `records` (data text with its mark).
  void MakeRec(const std::string& form, const std::vector<std::string>& records) {
    // Tests call MakeRec several times on the same paths. Leftovers of the previous round are
    // removed first, so that later checks on the old file speak only of the current run.
    fs::remove(rec_);
    fs::remove(OldDataFileName(rec_));
    Write(qes_, form);
    ScriptedInteraction ui;
    MakeDataFileRequest r;
    r.qesFileName = qes_;
    r.recFileName = rec_;
    r.label = "Visits";
    ASSERT_EQ(MakeDataFile(ui, r, FixedPitchMeasure()).status, MakeStatus::Created);
    std::ofstream out(rec_, std::ios::binary | std::ios::app);
    for (const auto& rec : records) {
      // The last character of each string is the mark and not data: "Bo ?" is appended as data "Bo
      // " with the flag true, "Ann!" as data "Ann" with the flag false.
      std::string data = rec.substr(0, rec.size() - 1);
      out << RecordBytes(data, rec.back() == '?');
    }
  }

  // Overwrites the form the data file was made from, so the old layout can then only come from the
  // data file itself. Request members not set here keep their defaults.
  ReviseResult Revise(ScriptedInteraction& ui, const std::string& newForm) {
    Write(qes_, newForm);
    ReviseRequest r;
    r.qesFileName = qes_;
    r.recFileName = rec_;
    return ReviseDataFile(ui, r, FixedPitchMeasure());
  }

  // The record area of a data file: data text and mark of each record, lines joined.
  std::vector<std::string> Records(const std::string& path) {
    ScriptedInteraction ui;
    auto df = NewDataFileInfo();
    df->RecFileName = path;
    // Opening the file fills in Offset and RecLength, which the slicing below depends on. On
    // failure the whole file is printed.
    EXPECT_TRUE(OpenDataFile(ui, *df)) << Read(path);
    std::string all = Read(path).substr(static_cast<std::size_t>(df->Offset));
    std::vector<std::string> out;
    // Steps by whole records; an incomplete tail shorter than RecLength is not returned.
    for (std::size_t p = 0; p + df->RecLength <= all.size(); p += df->RecLength) {
      std::string r = all.substr(p, df->RecLength), joined;
      // A full line takes 81 bytes: 78 of data, the mark and two for the line end, which are
      // dropped. The marks stay in, so a record of 83 data characters comes back as 78 characters,
      // "!", 5 characters, "!".
      for (std::size_t i = 0; i < r.size(); i += 81) joined += r.substr(i, std::min<std::size_t>(79, r.size() - i - 2));
      out.push_back(joined);
    }
    return out;
  }

  std::string dir_, qes_, rec_;
};

// 80 text characters plus 2 digits make 82 data characters, more than the 78 that fit on one line,
// so records of this form wrap.
const std::string kLongForm = "T " + std::string(80, '_') + " N ##";

TEST_F(ReviseTest, ConvertsValuesOfMatchingFields) {
  // Old records are given as plain data plus mark, and new ones in the shape Records returns, with
  // a mark at the end of every line of a wrapped record.
  struct Case {
    const char* oldForm;
    std::vector<std::string> oldRecords;
    std::string newForm;
    std::vector<std::string> newRecords;
  } cases[] = {
      // integer to text keeps the value
      {"Age ##", {"42!", "  !"}, "Age ____", {"42  !", "    !"}},
      // text widened, new field added, new ID numbers counted from FirstID
      {"Name ___", {"Ann!", "Bo ?"}, "Name _____ Id <IDNUM> Size ##", {"Ann  1      !", "Bo   2      ?"}},
      // day-month date to month-day
      {"Seen <dd/mm/yyyy>", {"31/12/2003!"}, "Seen <mm/dd/yyyy>", {"12/31/2003!"}},
      {"Seen <dd/mm/yyyy>", {"31/12/2003!"}, "Seen <yyyy/mm/dd>", {"2003/12/31!"}},
      // the date whose day number is 0 is a date like any other
      {"Seen <dd/mm/yyyy>", {"30/12/1899!"}, "Seen <mm/dd/yyyy>", {"12/30/1899!"}},
      // more decimals: a point and zeros are added
      {"N ##", {"42!", "-7!"}, "N ##.##", {"42.00!", "-7.00!"}},
      {"W ###.#", {"  3.5!", " 12.0!"}, "W ####.###", {"   3.500!", "  12.000!"}},
      // float to integer rounds instead of storing a point
      {"W ###.#", {"  3.6!", " -2.5!"}, "W ####", {"   4!", "  -3!"}},
      // upper-case text
      {"Code ____", {"ab1 !"}, "Code <A   >", {"AB1 !"}},
      // ID number to float
      {"Id <IDNUM>", {"7    !"}, "Id ###.#", {"  7.0!"}},
      // values stored as the record writer stores them ("+5" as 5, "," as ".")
      {"N ## F ##.#", {"+5 3,5!"}, "N ### F ###.#", {"  5  3.5!"}},
      // records longer than one line, both ways
      {kLongForm.c_str(), {std::string(80, 'a') + " 7!"}, "N ### T " + std::string(80, '_'),
       {"  7" + std::string(75, 'a') + "!aaaaa!"}},
      // names match in any letter case; fields follow the new order
      {"{A} ## {B} ___", {" 1xyz!"}, "{b} ___ {a} ###", {"xyz  1!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newForm);
    MakeRec(c.oldForm, c.oldRecords);
    // Taken before the run, because a successful revise must keep exactly these bytes under the
    // old-file name.
    std::string before = Read(rec_);
    ScriptedInteraction ui;
    ui.answers = {mbOK};  // a decimals question is answered OK
    ReviseResult r = Revise(ui, c.newForm);
    ASSERT_EQ(r.status, ReviseStatus::Revised) << ::testing::PrintToString(ui.messageTexts());
    EXPECT_EQ(Records(rec_), c.newRecords);
    EXPECT_EQ(Read(OldDataFileName(rec_)), before);
    EXPECT_FALSE(fs::exists(ReviseWorkFileName(rec_)));
    EXPECT_EQ(ui.messages.back().text, Format(GetText(20936), {rec_, OldDataFileName(rec_)}));
    // The request carries no label, so this one can only have been taken over from the old data
    // file.
    EXPECT_NE(Read(rec_).find("Filelabel: Visits\r\n"), std::string::npos);
  }
}

TEST_F(ReviseTest, FewerDecimalsAskFirstAndRound) {
  MakeRec("V ##.## U ##.##", {" 3.14 2.25!", "-0.04 9.99!"});
  std::string before = Read(rec_);
  ScriptedInteraction cancelled;
  // No answer is queued, and the unanswered question must end the run as cancelled before anything
  // is written.
  EXPECT_EQ(Revise(cancelled, "V ##.# U ##.#").status, ReviseStatus::Cancelled);
  ASSERT_EQ(cancelled.messages.size(), 1u);
  // Both V and U go from 2 decimals to 1, yet the single question names only V, the first of them.
  EXPECT_EQ(cancelled.messages[0].text,
            Format(GetText(20938), {"V", "1", "2"}) + "\r" + GetText(20940));
  EXPECT_EQ(Read(rec_), before);

  ScriptedInteraction ui;
  ui.answers = {mbOK};
  ASSERT_EQ(Revise(ui, "V ##.# U ##.#").status, ReviseStatus::Revised);
  EXPECT_EQ(ui.messages.size(), 2u);  // asked once, then the success
  // 2.25 rounds its half up to 2.3, -0.04 loses its sign along with its value, and 9.99 carries to
  // 10.0, which fills all four places and so touches the field before it.
  EXPECT_EQ(Records(rec_), (std::vector<std::string>{" 3.1 2.3!", " 0.010.0!"}));
}

// Covers incompatible types, a value too long for its field, a value that is not a number, an
// unconfirmed dropped field and a form that does not parse. In the second case "Ann" fits four
// places once its padding is ignored, so record 2 is the one reported. In the fourth, 99.9 needs
// five places as 99.90 but #.## has four.
TEST_F(ReviseTest, RefusalsLeaveTheDataFileUntouched) {
  struct Case {
    const char* oldForm;
    std::vector<std::string> oldRecords;
    const char* newForm;
    std::string message;
    // Needed only where a question comes before the refusal: going from two decimals to one must
    // be confirmed before the transfer reaches the bad value in record 2.
    std::vector<Button> answers = {};
  } cases[] = {
      {"Seen <dd/mm/yyyy>", {"31/12/2003!"}, "Seen ####",
       Format(GetText(20926), {"SEEN"}) + " " + GetText(20928) + "\r" +
           Format(GetText(20930), {FieldTypeName(ftDateDMY), FieldTypeName(ftInteger)}) + "\r" +
           GetText(20924)},
      {"Name _____", {"Ann  !", "Berit!"}, "Name ____",
       "REC\r" + Format(GetText(20922), {"2", "NAME"}) + "\r" + GetText(20924)},
      {"W ###.##", {"  1.00!", "  x.yz!"}, "W ###.#", Format(GetText(20944), {"2", "W"}), {mbOK}},
      {"W ##.#", {"99.9!"}, "W #.##", "REC\r" + Format(GetText(20922), {"1", "W"}) + "\r" + GetText(20924)},
      {"A ## B ##", {" 1 2!"}, "A ##", "REC:\r" + GetText(20934) + "\rB"},
      {"Age ##", {"42!"}, "Age ##.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newForm);
    MakeRec(c.oldForm, c.oldRecords);
    std::string before = Read(rec_);
    ScriptedInteraction ui;
    ui.answers.assign(c.answers.begin(), c.answers.end());
    ReviseResult r = Revise(ui, c.newForm);
    EXPECT_NE(r.status, ReviseStatus::Revised);
    EXPECT_EQ(Read(rec_), before);
    EXPECT_FALSE(fs::exists(ReviseWorkFileName(rec_)));
    EXPECT_FALSE(fs::exists(OldDataFileName(rec_)));
    std::string expected = c.message;
    // REC in a message stands for the path of the data file, which differs from run to run.
    if (auto p = expected.find("REC"); p != std::string::npos) expected.replace(p, 3, rec_);
    // An empty message marks the case where the new form itself is rejected; there the status is
    // compared instead of a text.
    if (expected.empty()) {
      EXPECT_EQ(r.status, ReviseStatus::ParseErrors);
    } else {
      EXPECT_EQ(ui.messages.back().text, expected);
    }
  }
}

TEST_F(ReviseTest, DroppedFieldsAreConfirmedAndKeyIndexRemoved) {
  MakeRec("A ## B ##", {" 1 2!"});
  // The index name differs from visit.rec in letter case, so the removal has to find it regardless
  // of case.
  Write(dir_ + "/VISIT.EIX", "stale");
  ScriptedInteraction ui;
  ui.answers = {mbOK};
  ASSERT_EQ(Revise(ui, "A ##").status, ReviseStatus::Revised);
  EXPECT_EQ(Records(rec_), std::vector<std::string>{" 1!"});
  EXPECT_FALSE(fs::exists(dir_ + "/VISIT.EIX"));
  // An empty data file loses nothing, so nothing is asked.
  MakeRec("A ## B ##", {});
  ScriptedInteraction quiet;
  ASSERT_EQ(Revise(quiet, "A ##").status, ReviseStatus::Revised);
  // The one message is the success report; a question about field B would have made it two.
  EXPECT_EQ(quiet.messages.size(), 1u);
}

TEST_F(ReviseTest, MissingFiles) {
  ScriptedInteraction ui;
  EXPECT_EQ(Revise(ui, "A ##").status, ReviseStatus::Failed);
  EXPECT_EQ(ui.messages.at(0).text, Format(GetText(20110), {rec_}));
  // Now both files are missing, and the first message must be about the form, which shows that it
  // is checked before the data file.
  fs::remove(qes_);
  ScriptedInteraction noQes;
  ReviseRequest r{qes_, rec_, {}, true, {}};
  EXPECT_EQ(ReviseDataFile(noQes, r, FixedPitchMeasure()).status, ReviseStatus::Failed);
  EXPECT_EQ(noQes.messages.at(0).text, Format(GetText(20406), {qes_}));
}

// The form is the one the data file was made from, so the question comes from the naming mode in
// the request and not from a changed field.
TEST_F(ReviseTest, NamingModeQuestion) {
  MakeRec("Age of patient ##", {"42!"});
  ReviseRequest r{qes_, rec_, false, true, {}};
  ScriptedInteraction cancel;
  EXPECT_EQ(ReviseDataFile(cancel, r, FixedPitchMeasure()).status, ReviseStatus::Cancelled);
  EXPECT_EQ(cancel.messages.at(0).buttons, mbYes | mbNo | mbCancel | mbHelp);
  // Yes keeps the data file's automatic names: AGEPATIENT keeps its data.
  ScriptedInteraction yes;
  yes.answers = {mbYes};
  // Reuses the files after the cancelled run, so this also relies on that run having left them
  // usable.
  ASSERT_EQ(ReviseDataFile(yes, r, FixedPitchMeasure()).status, ReviseStatus::Revised);
  EXPECT_EQ(Records(rec_), std::vector<std::string>{"42!"});
  EXPECT_EQ(Read(rec_).find("VLAB"), std::string::npos);
}

TEST_F(ReviseTest, CancelDuringTransferLeavesNoWorkFile) {
  std::vector<std::string> records(100, "12!");
  MakeRec("N ##", records);
  std::string before = Read(rec_);
  ScriptedInteraction ui;
  // The scripted cancel request arrives during the transfer, well before the 100 records are done.
  ui.cancelAfterSteps = 3;
  ui.answers = {mbNo};  // the abort question is declined
  ui.cancel = false;
  ReviseRequest r{qes_, rec_, {}, true, {}};
  Write(qes_, "N ###");
  // The flag stays set after "No": asked once only, so the run completes.
  ReviseResult done = ReviseDataFile(ui, r, FixedPitchMeasure());
  EXPECT_EQ(done.status, ReviseStatus::Revised);
  // Progress has to be closed as often as it was opened, on the completed run here and on the
  // aborted one below.
  EXPECT_EQ(ui.progressBegins, ui.progressEnds);

  // The completed run moved the original to the old-file name and put a new file in its place.
  // Both are undone so that the second run starts from the same state and its check for an absent
  // old file means something.
  fs::remove(OldDataFileName(rec_));
  Write(rec_, before);
  ScriptedInteraction stop;
  stop.cancelAfterSteps = 3;
  stop.answers = {mbYes};
  EXPECT_EQ(ReviseDataFile(stop, r, FixedPitchMeasure()).status, ReviseStatus::Cancelled);
  EXPECT_EQ(stop.messages.at(0).text, GetText(20932));
  EXPECT_EQ(Read(rec_), before);
  EXPECT_FALSE(fs::exists(ReviseWorkFileName(rec_)));
  EXPECT_FALSE(fs::exists(OldDataFileName(rec_)));
  EXPECT_EQ(stop.progressBegins, stop.progressEnds);
}

// A revise killed part-way (the process dies, no clean-up runs) leaves the
// data file byte for byte as it was, and it still opens.
TEST_F(ReviseTest, KilledReviseLeavesTheDataFileIntact) {
  MakeRec("Name ______________ Age ## Weight ###.#", {});
  {
    std::ofstream out(rec_, std::ios::binary | std::ios::app);
    std::string record = RecordBytes("Someone       42 71.5", false);
    // The file must be large enough for the child to be still converting when the kill arrives;
    // with a few records it could finish first and the test would prove nothing.
    for (int i = 0; i < 200000; ++i) out << record;
  }
  std::string before = Read(rec_);
  Write(qes_, "Name ____________________ Age ### Weight ###.## Extra ___");

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Tells the parent once the transfer is well under way, then keeps going.
    struct Signalling : ScriptedInteraction {
      int fd;
      // Sends one byte when the position first passes 20000. Setting fd to -1 makes later writes
      // fail at once, so the pipe cannot fill up and block the child.
      void progressStep(long long position, const std::string& t) override {
        ScriptedInteraction::progressStep(position, t);
        if (position > 20000) {
          char c = 'x';
          (void)!write(fd, &c, 1);
          fd = -1;
        }
      }
    } ui;
    ui.fd = pipeFds[1];
    ReviseRequest r{qes_, rec_, {}, true, {}};
    ReviseDataFile(ui, r, FixedPitchMeasure());
    // _exit ends the child without returning into the test. Otherwise it would go on to the
    // parent's checks and the fixture's TearDown, which deletes the directory both processes use.
    _exit(0);
  }
  // With the parent's write end closed, read returns 0 if the child ends without signalling, and
  // the assertion fails instead of waiting forever.
  close(pipeFds[1]);
  char c = 0;
  ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone, so that nothing is still writing when the files are
  // examined. The status then tells a kill from a normal exit, which would mean the revise had
  // finished.
  waitpid(child, &status, 0);
  close(pipeFds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));

  // Compared as a plain condition because EXPECT_EQ would print both multi-megabyte strings on a
  // mismatch.
  EXPECT_TRUE(Read(rec_) == before);
  EXPECT_FALSE(fs::exists(OldDataFileName(rec_)));
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = rec_;
  ASSERT_TRUE(OpenDataFile(ui, *df));
  EXPECT_EQ(df->NumRecords, 200000);
  // The left-over work file does not stop the next revise.
  ScriptedInteraction again;
  // Lets go of the opened data file info before the revise replaces that same file.
  df.reset();
  ReviseRequest r{qes_, rec_, {}, true, {}};
  EXPECT_EQ(ReviseDataFile(again, r, FixedPitchMeasure()).status, ReviseStatus::Revised);
  EXPECT_FALSE(fs::exists(ReviseWorkFileName(rec_)));
}

// Encrypted values are decrypted with the data file's password and written
// encrypted again with the same password into the wider field.
TEST_F(ReviseTest, EncryptedFieldsKeepTheirValues) {
  Write(qes_, "Secret <E12345> Age ##\r\n");
  ScriptedInteraction make;
  // Queues enough passwords for the prompts of creating the file, opening it and writing the
  // record, which all share this interaction.
  for (int i = 0; i < 4; ++i) make.passwords.push_back("pw-1234");
  MakeDataFileRequest m;
  m.qesFileName = qes_;
  m.recFileName = rec_;
  m.label = "";
  ASSERT_EQ(MakeDataFile(make, m, FixedPitchMeasure()).status, MakeStatus::Created);
  {
    auto df = NewDataFileInfo();
    df->RecFileName = rec_;
    ASSERT_TRUE(OpenDataFile(make, *df));
    df->FieldList[0]->FFieldText = "abc";
    df->FieldList[1]->FFieldText = "42";
    WriteRecord(make, *df, NewRecord);
  }
  // Confirms that the value is stored encrypted to begin with; without this the same check after
  // the revise would say little.
  ASSERT_EQ(Read(rec_).find("abc"), std::string::npos);

  ScriptedInteraction ui;
  for (int i = 0; i < 4; ++i) ui.passwords.push_back("pw-1234");
  ASSERT_EQ(Revise(ui, "Secret <E123456789> Age ###\r\n").status, ReviseStatus::Revised)
      << ::testing::PrintToString(ui.messageTexts());
  EXPECT_EQ(Read(rec_).find("abc"), std::string::npos);
  auto df = NewDataFileInfo();
  df->RecFileName = rec_;
  ScriptedInteraction open;
  for (int i = 0; i < 4; ++i) open.passwords.push_back("pw-1234");
  ASSERT_TRUE(OpenDataFile(open, *df));
  ASSERT_EQ(df->NumRecords, 1);
  ReadRecord(open, *df, 1);
  EXPECT_EQ(df->FieldList[0]->FFieldText, "abc");
  // The length counts the characters between the brackets: E and nine digits give 10, where the
  // old field E12345 had 6.
  EXPECT_EQ(df->FieldList[0]->FCryptEntryLength, 10);
  EXPECT_EQ(df->FieldList[1]->FFieldText, "42");
}

// The order of the arguments matters: an integer may become text, but text may not become an
// integer. Numeric kinds convert among themselves, as do dates in different orders, and the one
// type accepted for Soundex here is Soundex itself.
TEST(ReviseRules, CompatibleTypes) {
  struct Case {
    int from, to;
    bool ok;
  } cases[] = {
      {ftInteger, ftText, true},     {ftDateDMY, ftUpperText, true}, {ftFloat, ftCrypt, true},
      {ftInteger, ftFloat, true},    {ftInteger, ftIdNum, true},     {ftFloat, ftInteger, true},
      {ftFloat, ftIdNum, true},      {ftIdNum, ftInteger, true},     {ftIdNum, ftFloat, true},
      {ftDateDMY, ftTodayMDY, true}, {ftTodayYMD, ftDateMDY, true},  {ftSoundex, ftSoundex, true},
      {ftDateDMY, ftInteger, false}, {ftText, ftInteger, false},     {ftBoolean, ftInteger, false},
      {ftText, ftBoolean, false},    {ftText, ftDateDMY, false},     {ftInteger, ftBoolean, false},
      {ftText, ftSoundex, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReviseCompatible(c.from, c.to), c.ok) << c.from << "->" << c.to;
}

// Rounding must follow the written digits, halves away from zero. "+1.005" to two decimals gives
// 1.01, whereas a binary double holds slightly less than 1.005 and would round to 1.00. A comma is
// read as a decimal point, a carry may lengthen the text (999.96 to 1000.0), and exponents are
// refused.
TEST(ReviseRules, RoundDecimalText) {
  struct Case {
    const char* in;
    int decimals;
    const char* out;  // nullptr: not a number
  } cases[] = {
      {"3.14", 1, "3.1"},   {"3,15", 1, "3.2"},   {"2.25", 1, "2.3"},  {"-2.25", 1, "-2.3"},
      {"9.99", 1, "10.0"},  {"-0.04", 1, "0.0"},  {"0.5", 0, "1"},     {".5", 0, "1"},
      {"12", 2, "12.00"},   {"+1.005", 2, "1.01"}, {"999.96", 1, "1000.0"},
      {"1.2.3", 1, nullptr}, {"abc", 1, nullptr}, {"-", 0, nullptr},   {"1e3", 0, nullptr},
  };
  for (const Case& c : cases) {
    auto r = RoundDecimalText(c.in, c.decimals);
    if (c.out)
      EXPECT_EQ(r.value_or("<none>"), c.out) << c.in;
    else
      EXPECT_FALSE(r) << c.in;
  }
}

TEST(ReviseRules, FileNames) {
  // The work name swaps the last letter of the extension for "$". The old name puts ".old" before
  // the extension, which comes out in lower case even for VISIT.REC.
  EXPECT_EQ(ReviseWorkFileName("/d/visit.rec"), "/d/visit.re$");
  EXPECT_EQ(OldDataFileName("/d/visit.rec"), "/d/visit.old.rec");
  EXPECT_EQ(OldDataFileName("/d/VISIT.REC"), "/d/VISIT.old.rec");
}

}  // namespace
}  // namespace quendra::core
