// Data entry beside another program holding the same data file: the user is
// told which file is in use and may open it read-only instead.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/files/file_lock.h"
#include "core/rec/rec_file.h"
#include "entry/open_for_entry.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;
using quendra::testing::ScriptedInteraction;

// Another program that opens `rec` for entry (or reads it) and keeps it open
// until it is killed.
class OtherProgram {
 public:
  // The child opens the file, sends one byte through the pipe and then stays alive. The parent
  // blocks on that byte, so when the constructor returns the child has finished its attempt and
  // ready() is settled.
  OtherProgram(const std::string& rec, bool forEntry) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      ScriptedInteraction quiet;
      std::unique_ptr<core::TDatafileInfo> df;
      // Declared outside both branches so that the opened file lives on while the child pauses.
      if (forEntry) {
        df = OpenForEntry(quiet, rec).df;
      } else {
        df = core::NewDataFileInfo();
        df->RecFileName = rec;
        df->IsReadOnly = true;
        if (!core::OpenDataFile(quiet, *df)) df.reset();
      }
      char c = df ? '1' : '0';
      (void)!::write(fds[1], &c, 1);
      // The child must not return from here, or it would run the rest of the test as a second copy
      // of the test program.
      for (;;) ::pause();
    }
    ::close(fds[1]);
    char c = 0;
    // The parent has closed its own writing end, so a child that dies before answering gives end
    // of file here instead of a hang, and ready_ stays false.
    ready_ = ::read(fds[0], &c, 1) == 1 && c == '1';
    ::close(fds[0]);
  }
  ~OtherProgram() {
    // After a failed pipe or fork pid_ is -1, and kill(-1) would signal every process this user
    // may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

class EntryLockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quendra_entry_lock_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"ids.rec", "IDS.CHK"})
      fs::copy_file(fs::path(QUENDRA_FIXTURES) / "entry" / name, dir / name);
    rec = (dir / "ids.rec").string();
    ScriptedInteraction quiet;
    // The result is a temporary, gone at the end of the statement, so this process does not keep
    // the file open itself.
    ASSERT_TRUE(OpenForEntry(quiet, rec).df);  // its index is built before the others start
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  std::string rec;
};

TEST_F(EntryLockingTest, FileHeldElsewhereIsOfferedReadOnly) {
  for (bool otherEnters : {true, false}) {
    OtherProgram other(rec, otherEnters);
    ASSERT_TRUE(other.ready());

    ScriptedInteraction declines;  // answers No
    EXPECT_FALSE(OpenForEntry(declines, rec).df);
    ASSERT_EQ(declines.messages.size(), 1u);
    const std::string& offer = declines.messages[0].text;
    // rfind with position 0 tests for a prefix: the offer has to begin with the in-use message.
    EXPECT_EQ(offer.rfind(core::DataFileInUseMessage(rec), 0), 0u) << offer;
    EXPECT_NE(offer.find("read-only"), std::string::npos) << offer;
    EXPECT_TRUE(declines.messages[0].buttons & core::mbYes);

    ScriptedInteraction accepts;
    accepts.answers = {core::mbYes};
    auto opened = OpenForEntry(accepts, rec);
    ASSERT_TRUE(opened.df) << (accepts.messages.empty() ? "" : accepts.messages.back().text);
    EXPECT_TRUE(opened.df->IsReadOnly);
    EXPECT_GT(opened.df->NumRecords, 0);
    EXPECT_EQ(opened.df->Lock, nullptr) << "a read-only look takes no lock: the other program goes on";
  }
}

TEST_F(EntryLockingTest, FileFreeAgainOpensForEntryWithoutAsking) {
  { OtherProgram other(rec, true); }  // killed
  ScriptedInteraction ui;
  auto opened = OpenForEntry(ui, rec);
  ASSERT_TRUE(opened.df);
  EXPECT_FALSE(opened.df->IsReadOnly);
  EXPECT_TRUE(ui.messages.empty());
  // `opened` is still alive here and holds the file for entry, so the second program must fail.
  OtherProgram second(rec, true);
  EXPECT_FALSE(second.ready()) << "entry beside entry";
}

}  // namespace
}  // namespace quendra::entry
