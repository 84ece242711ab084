// Create archive and Restore archive as the window and the command line run
// them: checks in order, messages, encryption round trips, wrong passwords,
// overwrite choices and what is left on disk.

#include "archive/archive_commands.h"

#include <gtest/gtest.h>

#include "archive_test_util.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::archive {
namespace {

namespace fs = std::filesystem;
using quendra::testing::ScriptedInteraction;
using testing::Fixture;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Runs the create and restore commands against real files in a scratch folder, with a scripted
// user interface that supplies answers and records messages. Where a test uses both, the request
// goes first to its check and then to the command. That order matters because the checks change
// things: the create check trims the password inside the request, and the restore check makes the
// target folder. Expected messages are largely built from numbered texts, so the tests pin which
// text appears rather than its wording.
std::string Text(int n) {
  return core::GetText(n);
}

// Three files on two levels: the encrypted test expects a file count of 3 and finds b.chk again
// under sub, so a change here must be carried over there. The CRLF bytes would show any line-end
// conversion on the way through the archive.
void MakeStudy(const ScratchDir& dir) {
  WriteBytes(dir / "study/a.rec", "rec\r\n");
  WriteBytes(dir / "study/a.qes", "qes\r\n");
  WriteBytes(dir / "study/sub/b.chk", "chk");
}

// The two passwords differ only in outer blanks, so the request passes because the check compares
// them after trimming. With encrypt set the name already ends in .key; a test that wants the
// suffix added sets archiveName itself.
CreateArchiveRequest Request(const ScratchDir& dir, bool encrypt) {
  CreateArchiveRequest r;
  r.source = dir / "study";
  r.archiveName = dir / (encrypt ? "out.zip.key" : "out.zip");
  r.encrypt = encrypt;
  r.password = core::SecretString("  secret7 ");
  r.passwordAgain = core::SecretString("secret7");
  return r;
}

// Each case starts from a request that would pass, breaks it, and expects the field to return to
// plus exactly one error message, so checking must stop at the first failure.
TEST(CreateArchiveChecks, FirstFailureInTheWindowsOrder) {
  ScratchDir dir;
  MakeStudy(dir);
  struct Case {
    const char* what;
    std::function<void(CreateArchiveRequest&)> change;
    ArchiveField field;
    std::string message;
  };
  // The callbacks capture dir by reference and run later in the loop, so dir has to outlive the
  // table. Two equal but blank passwords get the same text as two different ones, while five
  // characters get a text of their own; the seven of secret7 are accepted.
  const Case cases[] = {
      {"missing folder", [&](auto& r) { r.source = dir / "none"; }, ArchiveField::Source,
       Text(24328)},
      {"missing file",
       [&](auto& r) {
         r.include = ArchiveSource::SingleFile;
         r.source = dir / "none.rec";
       },
       ArchiveField::Source, core::Format(Text(22114), {dir / "none.rec"})},
      {"no archive name", [&](auto& r) { r.archiveName = "  "; }, ArchiveField::ArchiveName,
       Text(24330)},
      {"no archive folder", [&](auto& r) { r.archiveName = dir / "x/y.zip"; },
       ArchiveField::ArchiveName, core::Format(Text(21512), {dir / "x"})},
      {"different passwords", [&](auto& r) { r.passwordAgain = core::SecretString("secret8"); },
       ArchiveField::Password, Text(24332)},
      {"blank password", [&](auto& r) { r.password = r.passwordAgain = core::SecretString("   "); },
       ArchiveField::Password, Text(24332)},
      {"five characters",
       [&](auto& r) { r.password = r.passwordAgain = core::SecretString("12345"); },
       ArchiveField::Password, Text(9026)},
  };
  for (const auto& c : cases) {
    CreateArchiveRequest r = Request(dir, true);
    c.change(r);
    ScriptedInteraction ui;
    EXPECT_EQ(CheckCreateRequest(ui, r), c.field) << c.what;
    ASSERT_EQ(ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(ui.messages[0].text, c.message) << c.what;
    EXPECT_EQ(ui.messages[0].kind, core::MsgKind::Error) << c.what;
  }
  CreateArchiveRequest ok = Request(dir, true);
  ScriptedInteraction ui;
  EXPECT_EQ(CheckCreateRequest(ui, ok), ArchiveField::None);
  EXPECT_EQ(ok.password.str(), "secret7");  // trimmed
}

TEST(CreateArchiveChecks, ExistingOutputIsReplacedOnlyOnYes) {
  ScratchDir dir;
  MakeStudy(dir);
  WriteBytes(dir / "out.zip.key", "old");
  CreateArchiveRequest r = Request(dir, true);
  r.archiveName = dir / "out.zip";  // ".key" is added for the question and the output
  ScriptedInteraction no;
  EXPECT_EQ(CheckCreateRequest(no, r), ArchiveField::ArchiveName);
  ASSERT_EQ(no.messages.size(), 1u);
  EXPECT_EQ(no.messages[0].text, dir / "out.zip.key" + " " + Text(20446) + "\r\r" + Text(20448));
  ScriptedInteraction yes;
  yes.answers = {core::mbYes};
  EXPECT_EQ(CheckCreateRequest(yes, r), ArchiveField::None);
  EXPECT_EQ(CreateOutputName(r), dir / "out.zip.key");
}

TEST(CreateArchive, EncryptedArchiveRestoresWithThePasswordTypedWithBlanks) {
  ScratchDir dir;
  MakeStudy(dir);
  // This is the output name without its .key suffix, the obvious place for an intermediate plain
  // archive. Occupying it shows that neither creating nor restoring touches that file.
  WriteBytes(dir / "out.zip", "a file of the user's that carries the plain name");
  CreateArchiveRequest r = Request(dir, true);
  ScriptedInteraction ui;
  ASSERT_EQ(CheckCreateRequest(ui, r), ArchiveField::None);
  const CreateArchiveResult created = CreateArchive(ui, r);
  ASSERT_EQ(created.status, ArchiveStatus::Done);
  EXPECT_EQ(created.files, 3u);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, core::Format(Text(24308), {dir / "study"}) + " " + Text(24310) +
                                     "\r\r" + core::Format(Text(24312), {dir / "out.zip.key"}));
  EXPECT_EQ(ui.progressBegins, 1);
  EXPECT_EQ(ui.progressEnds, 1);
  // The plain archive never took the user's file name.
  EXPECT_EQ(ReadBytes(dir / "out.zip"), "a file of the user's that carries the plain name");

  RestoreArchiveRequest restore;
  restore.archiveName = dir / "out.zip.key";
  restore.password = core::SecretString(" secret7  ");
  restore.folder = dir / "back/new";
  ScriptedInteraction ui2;
  ASSERT_EQ(CheckRestoreRequest(ui2, restore), ArchiveField::None);
  // Both missing levels, back and new, exist before RestoreArchive runs, so it is the check that
  // creates the target folder.
  EXPECT_TRUE(fs::is_directory(dir / "back/new"));
  const RestoreArchiveResult restored = RestoreArchive(ui2, restore);
  ASSERT_EQ(restored.status, ArchiveStatus::Done);
  EXPECT_EQ(ReadBytes(dir / "back/new/sub/b.chk"), "chk");
  EXPECT_EQ(ReadBytes(dir / "back/new/a.rec"), "rec\r\n");
  ASSERT_EQ(ui2.messages.size(), 1u);
  EXPECT_EQ(ui2.messages[0].text, core::Format(Text(24318), {dir / "out.zip.key"}) + "\r" +
                                      core::Format(Text(24320), {dir / "back/new"}));
  // The decrypted archive was a work file, and the user's own out.zip stayed.
  EXPECT_EQ(ReadBytes(dir / "out.zip"), "a file of the user's that carries the plain name");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}),
            4);  // study out.zip out.zip.key back
}

TEST(CreateArchive, PlainArchiveOfOneFileAndItsResult) {
  ScratchDir dir;
  MakeStudy(dir);
  CreateArchiveRequest r = Request(dir, false);
  r.include = ArchiveSource::SingleFile;
  r.source = dir / "study/a.rec";
  ScriptedInteraction ui;
  ASSERT_EQ(CheckCreateRequest(ui, r), ArchiveField::None);
  ASSERT_EQ(CreateArchive(ui, r).status, ArchiveStatus::Done);
  EXPECT_EQ(ui.messages.back().text, core::Format(Text(24308), {dir / "study/a.rec"}) + ".\r\r" +
                                         core::Format(Text(24312), {dir / "out.zip"}));
  RestoreArchiveRequest restore;
  restore.archiveName = dir / "out.zip";
  // Decryption and unzipping are both on unless a request turns them off; the encrypted test above
  // relies on that and sets neither.
  restore.decrypt = false;
  restore.folder = dir / "back";
  ScriptedInteraction ui2;
  ASSERT_EQ(CheckRestoreRequest(ui2, restore), ArchiveField::None);
  ASSERT_EQ(RestoreArchive(ui2, restore).status, ArchiveStatus::Done);
  EXPECT_EQ(ReadBytes(dir / "back/a.rec"), "rec\r\n");
  // The closing text tells what was done: 24320 after decrypting and unzipping, 24324 after
  // unzipping alone, and 24322 after decrypting alone.
  EXPECT_EQ(ui2.messages.back().text, core::Format(Text(24318), {dir / "out.zip"}) + "\r" +
                                          core::Format(Text(24324), {dir / "back"}));
}

TEST(CreateArchive, CancelShowsNothingAndLeavesNoFile) {
  ScratchDir dir;
  MakeStudy(dir);
  for (bool encrypt : {false, true}) {
    CreateArchiveRequest r = Request(dir, encrypt);
    ScriptedInteraction ui;
    ASSERT_EQ(CheckCreateRequest(ui, r), ArchiveField::None);
    // Set only after the check has passed, so that the command itself meets the cancel.
    ui.cancel = true;
    EXPECT_EQ(CreateArchive(ui, r).status, ArchiveStatus::Cancelled);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // study
  }
}

TEST(RestoreArchive, WrongPasswordSaysSoAndWritesNothing) {
  ScratchDir dir;
  WriteBytes(dir / "vec.key", ReadBytes(Fixture("vec_100.key")));
  WriteBytes(dir / "vec", "a file that happens to carry the decrypted name");
  // With unzip off the output would be vec, which exists, yet the only message is the
  // wrong-password one: the password is tested before any question about overwriting.
  for (bool unzip : {false, true}) {
    RestoreArchiveRequest r;
    r.archiveName = dir / "vec.key";
    r.password = core::SecretString("secret8");
    r.unzip = unzip;
    r.folder = dir / "target";
    ScriptedInteraction ui;
    // The check accepts secret8 because it does not try the password on the archive; that happens
    // in RestoreArchive.
    ASSERT_EQ(CheckRestoreRequest(ui, r), ArchiveField::None);
    EXPECT_EQ(RestoreArchive(ui, r).status, ArchiveStatus::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, Text(9020));
    EXPECT_EQ(ReadBytes(dir / "vec"), "a file that happens to carry the decrypted name");
  }
  // fs::remove throws on a folder that is not empty, so this line also proves that nothing was
  // unpacked into target. What remains is vec.key and vec.
  fs::remove(dir / "target");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

TEST(RestoreArchive, PlainZipWithDecryptCheckedIsAWrongPassword) {
  ScratchDir dir;
  RestoreArchiveRequest r;
  // This zip is not encrypted, but decryption is on by default, so the password is tried on it and
  // refused with the same text as a wrong one.
  r.archiveName = Fixture("hostile.zip");
  r.password = core::SecretString("secret7");
  r.folder = dir / "target";
  ScriptedInteraction ui;
  ASSERT_EQ(CheckRestoreRequest(ui, r), ArchiveField::None);
  EXPECT_EQ(RestoreArchive(ui, r).status, ArchiveStatus::Failed);
  EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{Text(9020)});
  EXPECT_FALSE(fs::exists(DecryptedName(Fixture("hostile.zip"))));
  EXPECT_TRUE(fs::is_empty(dir / "target"));
}

// Creating asks about an existing output in its check, but here RestoreArchive itself asks, so the
// test can leave the check out. The folder stays unset because nothing is unzipped.
TEST(RestoreArchive, DecryptOnlyAsksBeforeReplacingAnArchive) {
  ScratchDir dir;
  WriteBytes(dir / "vec.key", ReadBytes(Fixture("vec_17.key")));
  WriteBytes(dir / "vec", "old");
  RestoreArchiveRequest r;
  r.archiveName = dir / "vec.key";
  r.password = core::SecretString("secret7");
  r.unzip = false;
  ScriptedInteraction no;
  EXPECT_EQ(RestoreArchive(no, r).status, ArchiveStatus::Cancelled);
  EXPECT_EQ(ReadBytes(dir / "vec"), "old");
  ScriptedInteraction yes;
  yes.answers = {core::mbYes};
  const RestoreArchiveResult done = RestoreArchive(yes, r);
  ASSERT_EQ(done.status, ArchiveStatus::Done);
  EXPECT_EQ(done.decryptedName, dir / "vec");
  EXPECT_EQ(ReadBytes(dir / "vec"), testing::Pattern(17));
  EXPECT_EQ(yes.messages.back().text, core::Format(Text(24318), {dir / "vec.key"}) + "\r" +
                                          core::Format(Text(24322), {dir / "vec"}));
}

TEST(RestoreArchive, KeptAndSkippedFilesAreListed) {
  ScratchDir dir;
  WriteBytes(dir / "target/ok.txt", "mine");
  RestoreArchiveRequest r;
  r.archiveName = Fixture("hostile.zip");
  r.decrypt = false;
  r.folder = dir / "target";
  ScriptedInteraction ui;
  const RestoreArchiveResult result = RestoreArchive(ui, r);
  ASSERT_EQ(result.status, ArchiveStatus::Done);
  EXPECT_EQ(ReadBytes(dir / "target/ok.txt"), "mine");
  const std::string report = KeptFilesReport(result);
  // rfind with start position 0 can match only at the very beginning, so a result of 0 means that
  // the report starts with this text.
  EXPECT_EQ(
      report.rfind("The following files already existed and has not been replaced:\r\rok.txt\r", 0),
      0u);
  EXPECT_NE(report.find("../outside.txt\r"), std::string::npos);
}

TEST(RestoreArchiveChecks, FirstFailureInTheWindowsOrder) {
  ScratchDir dir;
  // This one byte is no real archive, yet the password and folder cases get past it, so the check
  // does not look into the archive. The next line makes a regular file, below which no folder can
  // be created.
  WriteBytes(dir / "a.zip", "x");
  WriteBytes(dir / "file", "x");
  struct Case {
    std::string archive;
    std::string password;
    std::string folder;
    ArchiveField field;
    std::string message;
  };
  const Case cases[] = {
      {dir / "none.key", "secret7", dir / "t", ArchiveField::ArchiveName,
       core::Format(Text(22114), {dir / "none.key"})},
      {dir / "a.zip", "   ", dir / "t", ArchiveField::Password, Text(24326)},
      {dir / "a.zip", "secret7", dir / "file/sub", ArchiveField::Folder,
       core::Format(Text(21512), {dir / "file/sub"})},
      {dir / "a.zip", "secret7", "", ArchiveField::Folder, "Unable to create directory"},
  };
  for (const auto& c : cases) {
    RestoreArchiveRequest r;
    r.archiveName = c.archive;
    r.password = core::SecretString(c.password);
    r.folder = c.folder;
    ScriptedInteraction ui;
    EXPECT_EQ(CheckRestoreRequest(ui, r), c.field) << c.message;
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{c.message});
  }
}

TEST(ArchiveNames, DefaultsAndCompletion) {
  // The two flags say whether the path is a file and whether to encrypt. A file loses its
  // extension before the date is added, data.rec becoming data_7Mar2026.zip; a folder keeps its
  // full name, and a slash at its end is dropped.
  EXPECT_EQ(DefaultArchiveName("/study/data.rec", true, false, "7Mar2026"),
            "/study/data_7Mar2026.zip");
  EXPECT_EQ(DefaultArchiveName("/study/data.rec", true, true, "7Mar2026"),
            "/study/data_7Mar2026.zip.key");
  EXPECT_EQ(DefaultArchiveName("/home/ann/study", false, false, "17Dec2026"),
            "/home/ann/study_17Dec2026.zip");
  EXPECT_EQ(DefaultArchiveName("/home/ann/study/", false, false, "17Dec2026"),
            "/home/ann/study_17Dec2026.zip");
  EXPECT_EQ(ArchiveDateText(2026, 3, 7), "7Mar2026");
  // A name without an extension gets .zip, an existing .key stays, and a bare name is placed in
  // the current folder.
  EXPECT_EQ(CompleteArchiveName("/a/b"), "/a/b.zip");
  EXPECT_EQ(CompleteArchiveName("/a/b.key"), "/a/b.key");
  EXPECT_EQ(CompleteArchiveName("b"), (fs::current_path() / "b.zip").string());
  EXPECT_EQ(DecryptedName("/a/b.zip.key"), "/a/b.zip");
}

}  // namespace
}  // namespace quendra::archive
