// Backups of a data file and its companions: the Backup command's questions,
// the list backup's subfolders, and failures that leave sources untouched.
#include "archive/backup.h"

#include <gtest/gtest.h>

#include "archive_test_util.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::archive {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
namespace fs = std::filesystem;

// Backs up a small study from one scratch folder into another and compares the copies, the
// questions asked and the messages shown. The shared fixture holds both folders and the scripted
// interface and is built anew for each test, so no test sees another's files or messages. Write
// failures are produced by a hook set through SetBackupWriteFault, which lives outside the fixture
// and is therefore cleared after each test. A single backup returns a result with details, a list
// backup only whether it succeeded.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(src.path() / "study/visits.rec", "REC DATA");
    Write(src.path() / "study/VISITS.CHK", "CHECKS");  // another letter case, as from Windows
    Write(src.path() / "study/visits.not", "NOTES");
    fs::create_directories(dest.path());
  }
  void TearDown() override { SetBackupWriteFault(nullptr); }
  std::string Rec() const { return (src.path() / "study/visits.rec").string(); }
  // Counts the messages holding the part of the text before its first %, since the rest depends on
  // filled-in values. A text that began with % would give an empty part and match every message.
  int Count(int number) const {
    int n = 0;
    for (const auto& m : ui.messages) n += m.text.find(core::GetText(number).substr(0, core::GetText(number).find('%'))) != std::string::npos;
    return n;
  }

  ScratchDir src, dest;
  quendra::testing::ScriptedInteraction ui;
};

TEST_F(BackupTest, CopiesTheDataFileAndItsCompanionsNamedAfterIt) {
  BackupResult r = BackupDatafile(ui, Rec(), dest.path().string());
  ASSERT_TRUE(r.done) << r.error;
  EXPECT_EQ(ReadBytes(dest / "visits.rec"), "REC DATA");
  // The copy takes its name from the data file, so VISITS.CHK arrives as visits.chk.
  EXPECT_EQ(ReadBytes(dest / "visits.chk"), "CHECKS");
  EXPECT_EQ(ReadBytes(dest / "visits.not"), "NOTES");
  EXPECT_FALSE(fs::exists(dest / "visits.qes"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, core::GetText(21502));
}

struct AskCase {
  const char* name;
  std::vector<core::Button> answers;
  int questions;
  std::vector<bool> replaced;  // rec, chk, not
};

class BackupAskTest : public BackupTest, public ::testing::WithParamInterface<AskCase> {};

// Answers are used up in the order rec, chk, not. In YesThenAll the second answer, All, also
// settles visits.not, so only two questions are counted. A backup in which each answer is No still
// ends as done.
TEST_P(BackupAskTest, AsksBeforeReplacingExistingCopies) {
  const AskCase& c = GetParam();
  for (const char* name : {"visits.rec", "visits.chk", "visits.not"}) Write(dest.path() / name, "OLD");
  ui.answers.assign(c.answers.begin(), c.answers.end());
  BackupResult r = BackupDatafile(ui, Rec(), dest.path().string());
  ASSERT_TRUE(r.done);
  EXPECT_EQ(Count(21500), c.questions);
  const char* names[] = {"visits.rec", "visits.chk", "visits.not"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(dest / names[i]) != "OLD", c.replaced[i]) << names[i];
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BackupAskTest,
    ::testing::Values(AskCase{"YesThenAll", {core::mbYes, core::mbAll}, 2, {true, true, true}},
                      AskCase{"NoToAll", {core::mbNo, core::mbNo, core::mbNo}, 3, {false, false, false}},
                      AskCase{"NoYesNo", {core::mbNo, core::mbYes, core::mbNo}, 3, {false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupTest, NeverAndAlwaysDecideWithoutAsking) {
  Write(dest.path() / "visits.rec", "OLD");
  BackupResult kept = BackupDatafile(ui, Rec(), dest.path().string(), Overwrite::Never);
  EXPECT_EQ(kept.skipped, std::vector<std::string>{dest / "visits.rec"});
  EXPECT_EQ(ReadBytes(dest / "visits.rec"), "OLD");
  BackupDatafile(ui, Rec(), dest.path().string(), Overwrite::Always);
  EXPECT_EQ(ReadBytes(dest / "visits.rec"), "REC DATA");
  EXPECT_EQ(Count(21500), 0);
}

// visits.txt and none.rec are both absent but get different messages, 21506 and 20110, so the
// extension is judged before existence. A missing target folder is refused here, whereas the list
// backup creates it.
TEST_F(BackupTest, BadRequestsAreRefusedWithTheirMessage) {
  struct Case {
    std::string rec, dir;
    int message;
  } cases[] = {
      {"", dest.path().string(), 21506},
      {src / "study/visits.txt", dest.path().string(), 21506},
      {src / "study/none.rec", dest.path().string(), 20110},
      {Rec(), "", 21508},
      {Rec(), dest / "missing", 21510},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    BackupResult r = BackupDatafile(ui, c.rec, c.dir);
    EXPECT_FALSE(r.done) << c.rec << " -> " << c.dir;
    EXPECT_EQ(Count(c.message), 1) << c.message;
  }
}

TEST_F(BackupTest, FullDiskKeepsTheOldCopyAndTheSource) {
  Write(dest.path() / "visits.rec", "OLD");
  SetBackupWriteFault([] { return true; });
  BackupResult r = BackupDatafile(ui, Rec(), dest.path().string(), Overwrite::Always);
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.error.find("visits.rec"), std::string::npos) << r.error;
  EXPECT_EQ(ReadBytes(dest / "visits.rec"), "OLD");
  EXPECT_EQ(ReadBytes(Rec()), "REC DATA");
  // A work file in the target folder has a name starting with .qnd-; rfind from position 0 returns
  // 0 for such a name and npos for others.
  for (const auto& e : fs::directory_iterator(dest.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".qnd-", 0), std::string::npos) << "no work file left";
}

TEST_F(BackupTest, ListBackupKeepsSubfoldersAndPutsOutsideFilesAtTheTop) {
  Write(src.path() / "study/sub/child.rec", "CHILD");
  Write(src.path() / "study/sub/child.qes", "Q");
  Write(src.path() / "other/sibling.rec", "SIB");
  const std::string target = dest / "nested/backup";
  // The first entry is the target, which is made together with its missing parent. Places are kept
  // relative to study, the folder of the first data file: study/sub/child.rec lands in
  // sub/child.rec, while other/sibling.rec lies outside and goes to the top.
  ASSERT_TRUE(BackupToFolder(ui, {target, Rec(), src / "study/sub/child.rec", src / "other/sibling.rec"}));
  EXPECT_EQ(ReadBytes(target + "/visits.rec"), "REC DATA");
  EXPECT_EQ(ReadBytes(target + "/visits.chk"), "CHECKS");
  EXPECT_EQ(ReadBytes(target + "/sub/child.rec"), "CHILD");
  EXPECT_EQ(ReadBytes(target + "/sub/child.qes"), "Q");
  EXPECT_EQ(ReadBytes(target + "/sibling.rec"), "SIB");
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, core::Format(core::GetText(21514), {Rec(), target}));
  EXPECT_EQ(ui.messages[1].text, core::GetText(21502));
}

TEST_F(BackupTest, ListBackupToAFolderThatCannotBeMadeCopiesNothing) {
  // A regular file stands where a parent folder would be needed, so the target cannot be created.
  Write(dest.path() / "file", "x");
  EXPECT_FALSE(BackupToFolder(ui, {dest / "file/sub", Rec()}));
  EXPECT_EQ(Count(21512), 1);
  EXPECT_EQ(ReadBytes(Rec()), "REC DATA");
}

TEST_F(BackupTest, ListBackupFailureReportsNotCompleted) {
  SetBackupWriteFault([] { return true; });
  EXPECT_FALSE(BackupToFolder(ui, {dest / "b", Rec()}));
  EXPECT_EQ(Count(21516), 1);
  EXPECT_NE(ui.messages.back().text.find(core::GetText(21520)), std::string::npos);
  EXPECT_FALSE(fs::exists(dest / "b/visits.rec"));
  EXPECT_EQ(ReadBytes(Rec()), "REC DATA");
}

}  // namespace
}  // namespace quendra::archive
