// Replacing files: the work file takes the real name only when complete, and
// every rewriting command (make, reindex) leaves the previous file as it was
// when it fails, and never a work file behind.

#include "core/files/durable_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::MakeField;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Names in `folder`, sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // The iterator gives names in no fixed order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DurableReplace, CommitReplacesAbandonKeeps) {
  ScratchDir dir;
  const std::string target = dir.file("data.rec");
  WriteBytes(target, "old");
  {
    DurableReplace swap(target);
    // Same folder, hence the same file system, so the work file can take the real name by a
    // rename.
    EXPECT_EQ(fs::path(swap.WorkPath()).parent_path(), fs::path(target).parent_path());
    WriteBytes(swap.WorkPath(), "half");
  }  // not committed: the work file goes, the target stays
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(Listing(fs::path(target).parent_path().string()), std::vector<std::string>{"data.rec"});

  DurableReplace swap(target);
  WriteBytes(swap.WorkPath(), "new");
  ASSERT_TRUE(swap.Commit()) << swap.Error();
  EXPECT_TRUE(swap.Committed());
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(Listing(fs::path(target).parent_path().string()), std::vector<std::string>{"data.rec"});

  // A new name works the same way.
  DurableReplace fresh(dir.file("new.rec"));
  WriteBytes(fresh.WorkPath(), "x");
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(ReadBytes(dir.file("new.rec")), "x");
}

TEST(DurableReplace, FailedCommitLeavesTheTarget) {
  ScratchDir dir;
  const std::string target = dir.file("data.rec");
  WriteBytes(target, "old");
  // With no work file there is nothing to rename, so Commit returns false and leaves its reason in
  // Error().
  DurableReplace swap(target);  // nothing written under the work name
  EXPECT_FALSE(swap.Commit());
  EXPECT_FALSE(swap.Error().empty());
  EXPECT_EQ(ReadBytes(target), "old");

  // A folder the work file cannot be renamed into.
  DurableReplace blocked(dir.file("sub/data.rec"));
  // Asking for a work name does not create the missing folder. The move into it below then fails,
  // and its source, which is target here, stays in place.
  EXPECT_FALSE(fs::exists(fs::path(blocked.WorkPath()).parent_path()));
  EXPECT_FALSE(ReplaceDurably(target, dir.file("sub/data.rec")));
  EXPECT_EQ(ReadBytes(target), "old");
}

TEST(DurableReplace, WorkNamesAreFreshAndBeside) {
  ScratchDir dir;
  const std::string target = dir.file("a.rec");
  std::string a = WorkNameFor(target), b = WorkNameFor(target);
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), fs::path(target).parent_path());
  EXPECT_EQ(fs::path(a).filename().string().rfind("a.rec.~", 0), 0u);
  // Runs before target exists: only its folder is needed.
  EXPECT_TRUE(SyncFolderOf(target));
  WriteBytes(target, "x");
  EXPECT_TRUE(SyncFile(target));
  EXPECT_FALSE(SyncFile(dir.file("missing")));
}

class MakeOverExisting : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(qes_, "Age ##\r\n");
    WriteBytes(rec_, kOld);
    // Content that is no index at all: the tests look only at whether the file is still there and
    // unchanged.
    WriteBytes(eix_, "stale index");
  }
  MakeDataFileResult Make() {
    MakeDataFileRequest r;
    r.qesFileName = qes_;
    r.recFileName = rec_;
    r.label = "New";
    r.overwriteConfirmed = true;
    return MakeDataFile(ui_, r, FixedPitchMeasure());
  }

  const std::string kOld =
      "1 1 Filelabel: Old\r\n#AGE           1   1  30   5   1   0   2 112 Age \r\n42!\r\n";
  ScratchDir dir_;
  // The names are built by dir_, so dir_ has to stay declared before them.
  std::string qes_ = dir_.file("form.qes"), rec_ = dir_.file("form.rec"),
              eix_ = dir_.file("FORM.EIX");  // from Windows, in another letter case
  ScriptedInteraction ui_;
};

TEST_F(MakeOverExisting, OldIndexGoesWithTheOldFile) {
  ASSERT_EQ(Make().status, MakeStatus::Created);
  // The 19 characters are the whole label line up to its \r, enough to tell the new file from the
  // old "Filelabel: Old".
  EXPECT_EQ(ReadBytes(rec_).substr(0, 19), "1 1 Filelabel: New\r");
  // FORM.EIX must be gone although its letter case differs from form.rec; it would describe
  // records that no longer exist.
  EXPECT_EQ(Listing(fs::path(rec_).parent_path().string()),
            (std::vector<std::string>{"form.qes", "form.rec"}));
}

TEST_F(MakeOverExisting, FailedMakeKeepsBothOldFiles) {
  // A form without a field makes the command fail. The old index must survive too, as it still
  // belongs to the old data file.
  WriteBytes(qes_, "no fields here\r\n");
  EXPECT_EQ(Make().status, MakeStatus::Failed);
  EXPECT_EQ(ReadBytes(rec_), kOld);
  EXPECT_EQ(ReadBytes(eix_), "stale index");
  EXPECT_EQ(Listing(fs::path(rec_).parent_path().string()),
            (std::vector<std::string>{"FORM.EIX", "form.qes", "form.rec"}));
}

TEST_F(MakeOverExisting, PasswordIsAskedForTheChosenName) {
  WriteBytes(qes_, "Secret <E12345>\r\n");
  ui_.passwords.push_back(std::nullopt);  // cancelled: nothing changes
  EXPECT_EQ(Make().status, MakeStatus::Cancelled);
  EXPECT_EQ(ReadBytes(rec_), kOld);
  ui_.passwords.push_back("s3cret!");
  ui_.passwords.push_back("s3cret!");
  ASSERT_EQ(Make().status, MakeStatus::Created);
  // One request for each Make. Both name the real file and not the work file it is written to
  // first.
  ASSERT_EQ(ui_.passwordRequests.size(), 2u);
  for (const auto& r : ui_.passwordRequests) EXPECT_EQ(r.fileName, rec_);
  EXPECT_NE(ReadBytes(rec_).find("~kq:"), std::string::npos);
}

TEST(Reindex, FailedBuildKeepsThePreviousIndex) {
  ScratchDir dir;
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = dir.file("k.rec");
  df->FieldList.push_back(MakeField("NUM", ftInteger, 4, "Num"));
  ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
  ASSERT_TRUE(OpenDataFile(ui, *df));
  for (const char* v : {"1", "2"}) {
    df->FieldList[0]->FFieldText = v;
    WriteRecord(ui, *df, NewRecord);
  }
  // Index slots count from 1 and fields from 0. Slot 1 names field 0 and field 0 names slot 1;
  // both directions are set by hand here.
  df->IndexCount = 1;
  df->IndexFields[1] = 0;
  df->FieldList[0]->FIndex = 1;
  ASSERT_TRUE(BuildIndex(ui, *df));
  const std::string built = ReadBytes(df->IndexFileName);

  // Makes every write through a RecStream fail. The hook is static and would reach later tests, so
  // it is removed right after the build, before the files are compared.
  RecStream::SetWriteFault([](std::int64_t, std::size_t) { return true; });
  EXPECT_FALSE(BuildIndex(ui, *df));
  RecStream::SetWriteFault(nullptr);
  EXPECT_EQ(ReadBytes(df->IndexFileName), built);
  // The folder itself, as no name is added; a leftover work file would show up here.
  EXPECT_EQ(Listing(dir.file("")), (std::vector<std::string>{"k.eix", "k.rec"}));
}

}  // namespace
}  // namespace quendra::core
