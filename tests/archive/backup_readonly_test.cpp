// Backups into a folder that cannot be written: both the Backup command and
// the list backup of BACKUP report it, copy nothing and leave the sources as
// they were. Run as an ordinary user even when the tests run as root, for
// whom folder permissions would not count.
#include <sys/fsuid.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "archive/backup.h"
#include "archive_test_util.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::archive {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
namespace fs = std::filesystem;

// For its lifetime the class gives the calling thread the file access of an unprivileged user when
// the process runs as root, and does nothing otherwise; -1 marks an identity that was not changed.
// On Linux, moving the file-system user ID away from 0 also takes away root's right to ignore
// permission bits. The parameterised test prepares the folders while still privileged, runs one
// kind of backup inside the switched scope, and checks the results after the old identity is back.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser()
      : oldGroup_(::geteuid() == 0 ? ::setfsgid(65534) : -1), old_(::geteuid() == 0 ? ::setfsuid(65534) : -1) {}
  ~AsOrdinaryUser() {
    if (old_ >= 0) ::setfsuid(static_cast<uid_t>(old_));
    if (oldGroup_ >= 0) ::setfsgid(static_cast<gid_t>(oldGroup_));
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  int oldGroup_, old_;
};

struct ReadOnlyCase {
  const char* name;
  bool list;                 // the list backup, else the Backup command
  std::vector<int> errors;   // texts the error shows
};

class ReadOnlyBackupTest : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyBackupTest, IsReportedAndLeavesTheSourceUntouched) {
  const ReadOnlyCase& c = GetParam();
  ScratchDir src, dest;
  // A fresh scratch folder is open to its owner alone, so without these bits the switched user
  // could not reach the source, and the backup would fail for the wrong reason.
  const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(src.path(), open);
  const fs::path rec = src.path() / "visits.rec";
  std::ofstream(rec, std::ios::binary) << "REC DATA";
  std::ofstream(src.path() / "visits.chk", std::ios::binary) << "CHECKS";
  fs::permissions(rec, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  fs::permissions(src.path() / "visits.chk", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(dest.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                   fs::perms::others_exec);

  quendra::testing::ScriptedInteraction ui;
  // Starts as true so that the test passes only if the backup call itself returns false.
  bool done = true;
  {
    AsOrdinaryUser user;
    // If a file can be created anyway, the premise fails and the test is skipped. The macro
    // returns from the function, and the destructor of user restores the identity on that way out
    // too.
    if (FILE* probe = std::fopen((dest.path() / "probe").c_str(), "wb")) {
      std::fclose(probe);
      GTEST_SKIP() << "no folder can be made read-only for this user";
    }
    done = c.list ? BackupToFolder(ui, {dest.path().string(), rec.string()})
                  : BackupDatafile(ui, rec.string(), dest.path().string()).done;
  }
  EXPECT_FALSE(done);
  ASSERT_FALSE(ui.messages.empty());
  const core::MessageRequest& error = ui.messages.back();
  EXPECT_EQ(error.kind, core::MsgKind::Error);
  for (int number : c.errors) {
    // Placeholders are filled in before display, so only the part before the first % is compared;
    // without a %, find returns npos and the whole text is used.
    const std::string text = core::GetText(number);
    EXPECT_NE(error.text.find(text.substr(0, text.find('%'))), std::string::npos) << error.text;
  }
  EXPECT_NE(error.text.find((dest.path() / "visits.rec").string()), std::string::npos)
      << error.text << " (source " << rec << ")";
  EXPECT_TRUE(fs::is_empty(dest.path()));
  EXPECT_EQ(ReadBytes(rec.string()), "REC DATA");
  EXPECT_EQ(ReadBytes((src.path() / "visits.chk").string()), "CHECKS");
}

INSTANTIATE_TEST_SUITE_P(Backups, ReadOnlyBackupTest,
                         ::testing::Values(ReadOnlyCase{"BackupCommand", false, {}},
                                           ReadOnlyCase{"ListBackup", true, {21516, 21520}}),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendra::archive
