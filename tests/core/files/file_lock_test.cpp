// Locks between programs: a child process holds a data file the way data
// entry, a reader or a revise does, and this process tries what another
// program would. Killing the child must free the file.
#include "core/files/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/files/durable_file.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "core/tools/revise.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedInteraction;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

[[noreturn]] void WaitToBeKilled() {
  for (;;) ::pause();
}

// Another program: runs `body` in a child process. The body reports through
// Ready() once it holds what it should hold, then waits until it is killed.
class OtherProgram {
 public:
  explicit OtherProgram(const std::function<void()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      ReadyFd() = fds[1];
      body();
      Ready(false);  // the body came back: it could not get there
      WaitToBeKilled();
    }
    ::close(fds[1]);
    char c = 0;
    ready_ = ::read(fds[0], &c, 1) == 1 && c == '1';
    ::close(fds[0]);
  }
  ~OtherProgram() { Kill(); }
  bool ready() const { return ready_; }
  // SIGKILL: nothing of the child runs any more, the kernel closes its files.
  void Kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  static void Ready(bool ok) {
    if (ReadyFd() >= 0) {
      char c = ok ? '1' : '0';
      (void)!::write(ReadyFd(), &c, 1);
      ::close(ReadyFd());
      ReadyFd() = -1;
    }
  }

 private:
  static int& ReadyFd() {
    static int fd = -1;
    return fd;
  }
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Holds a lock and stays: the way a program keeps a file open.
void HoldLock(const std::string& path, LockMode mode) {
  auto lock = TryLockFile(path, mode);
  OtherProgram::Ready(lock != nullptr);
  WaitToBeKilled();
}

// A revise that stops at its first question (the lost-fields warning) and
// waits there: a revise in progress, holding the data file.
class StopAtQuestion : public ScriptedInteraction {
 public:
  core::Button showMessage(const core::MessageRequest&) override {
    OtherProgram::Ready(true);
    WaitToBeKilled();
  }
};

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quendra_lock_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    qes_ = dir_ + "/visit.qes";
    rec_ = dir_ + "/visit.rec";
    Write(qes_, "Name ________\r\nAge ##\r\n");
    ScriptedInteraction ui;
    MakeDataFileRequest r;
    r.qesFileName = qes_;
    r.recFileName = rec_;
    ASSERT_EQ(MakeDataFile(ui, r, FixedPitchMeasure()).status, MakeStatus::Created);
    std::ofstream(rec_, std::ios::binary | std::ios::app)
        << RecordBytes("Hansen  42", false) << RecordBytes("Olsen   37", false);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Opens the data file as entry (read-write) or a reader would.
  std::unique_ptr<TDatafileInfo> Open(ScriptedInteraction& ui, bool readOnly) {
    auto df = NewDataFileInfo();
    df->RecFileName = rec_;
    df->IsReadOnly = readOnly;
    if (!OpenDataFile(ui, *df)) return nullptr;
    return df;
  }
  void HoldOpen(bool readOnly) {
    ScriptedInteraction ui;
    auto df = Open(ui, readOnly);
    OtherProgram::Ready(df != nullptr);
    WaitToBeKilled();
  }
  ReviseResult Revise(Interaction& ui) {
    Write(qes_, "Name ________\r\n");  // Age goes: revise warns before it swaps
    ReviseRequest r;
    r.qesFileName = qes_;
    r.recFileName = rec_;
    return ReviseDataFile(ui, r, FixedPitchMeasure());
  }
  bool OnlyExpectedFiles() {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".tmp" || e.path().extension() == ".re$") return false;
    return true;
  }

  std::string dir_, qes_, rec_;
};

TEST_F(FileLockTest, LocksOfAnotherProgramConflictAsReadersAndWritersShould) {
  struct Case {
    LockMode held, wanted;
    LockStatus expected;
  } cases[] = {
      {LockMode::Shared, LockMode::Shared, LockStatus::Locked},
      {LockMode::Shared, LockMode::Exclusive, LockStatus::Busy},
      {LockMode::Exclusive, LockMode::Shared, LockStatus::Busy},
      {LockMode::Exclusive, LockMode::Exclusive, LockStatus::Busy},
  };
  for (const Case& c : cases) {
    OtherProgram other([&] { HoldLock(rec_, c.held); });
    ASSERT_TRUE(other.ready());
    LockStatus status = LockStatus::Failed;
    auto lock = TryLockFile(rec_, c.wanted, &status);
    EXPECT_EQ(status, c.expected) << int(c.held) << " held, " << int(c.wanted) << " wanted";
    EXPECT_EQ(lock != nullptr, c.expected == LockStatus::Locked);
  }
  LockStatus status = LockStatus::Locked;
  EXPECT_EQ(TryLockFile(dir_ + "/none.rec", LockMode::Shared, &status), nullptr);
  EXPECT_EQ(status, LockStatus::Missing);
}

TEST_F(FileLockTest, KilledHolderFreesTheFile) {
  OtherProgram entry([&] { HoldOpen(false); });
  ASSERT_TRUE(entry.ready());
  ScriptedInteraction ui;
  EXPECT_EQ(Open(ui, false), nullptr);
  entry.Kill();
  EXPECT_NE(TryLockFile(rec_, LockMode::Exclusive), nullptr);
  EXPECT_NE(Open(ui, false), nullptr);
}

TEST_F(FileLockTest, OneProgramSharesItsLockAndGivesUpWritingWhenDone) {
  auto reader = TryLockFile(rec_, LockMode::Shared);
  auto writer = TryLockFile(rec_, LockMode::Exclusive);
  ASSERT_TRUE(reader && writer) << "holders within one program do not shut each other out";
  {
    OtherProgram other([&] { HoldLock(rec_, LockMode::Shared); });
    EXPECT_FALSE(other.ready()) << "the program writes: another may not even read";
  }
  writer.reset();
  OtherProgram sharer([&] { HoldLock(rec_, LockMode::Shared); });
  EXPECT_TRUE(sharer.ready()) << "only the reader is left: others may read";
  OtherProgram exclusive([&] { HoldLock(rec_, LockMode::Exclusive); });
  EXPECT_FALSE(exclusive.ready());
}

TEST_F(FileLockTest, ALockFollowsTheNameAfterASwap) {
  // A program locked the file that a rewriter has since replaced: the name
  // now leads to a new file, which that old lock does not guard.
  std::string old = dir_ + "/old.rec";
  fs::copy_file(rec_, old);
  OtherProgram stale([&] {
    auto lock = TryLockFile(rec_, LockMode::Exclusive);
    if (std::rename(old.c_str(), rec_.c_str()) != 0) return;  // swapped under the lock
    OtherProgram::Ready(lock != nullptr);
    WaitToBeKilled();
  });
  ASSERT_TRUE(stale.ready());
  EXPECT_NE(TryLockFile(rec_, LockMode::Exclusive), nullptr);
}

TEST_F(FileLockTest, EntryAndReadersKeepEachOtherOutNamingTheFile) {
  {
    OtherProgram entry([&] { HoldOpen(false); });
    ASSERT_TRUE(entry.ready());
    for (bool readOnly : {true, false}) {
      ScriptedInteraction ui;
      EXPECT_EQ(Open(ui, readOnly), nullptr);
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, DataFileInUseMessage(rec_));
      EXPECT_NE(ui.messages[0].text.find(rec_), std::string::npos);
    }
  }
  OtherProgram exporter([&] { HoldOpen(true); });
  ASSERT_TRUE(exporter.ready());
  ScriptedInteraction ui;
  EXPECT_NE(Open(ui, true), nullptr) << "two readers share the file";
  EXPECT_EQ(Open(ui, false), nullptr) << "no entry while another program reads";
}

TEST_F(FileLockTest, ReviseBesideEntryChangesNothing) {
  const std::string before = Read(rec_);
  OtherProgram entry([&] { HoldOpen(false); });
  ASSERT_TRUE(entry.ready());
  ScriptedInteraction ui;
  ui.answers = {mbOK, mbOK, mbOK};
  EXPECT_EQ(Revise(ui).status, ReviseStatus::Failed);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, DataFileInUseMessage(rec_));
  EXPECT_EQ(Read(rec_), before);
  EXPECT_FALSE(fs::exists(OldDataFileName(rec_)));
  EXPECT_TRUE(OnlyExpectedFiles());
}

TEST_F(FileLockTest, EntryBesideReviseIsRefusedAndAKilledReviseLosesNothing) {
  const std::string before = Read(rec_);
  OtherProgram revise([&] {
    StopAtQuestion ui;
    Revise(ui);
  });
  ASSERT_TRUE(revise.ready());
  {
    ScriptedInteraction ui;
    EXPECT_EQ(Open(ui, false), nullptr);
    EXPECT_EQ(Open(ui, true), nullptr);
    ScriptedInteraction second;
    second.answers = {mbOK, mbOK, mbOK};
    EXPECT_EQ(Revise(second).status, ReviseStatus::Failed) << "revise beside revise";
    EXPECT_EQ(second.messages.back().text, DataFileInUseMessage(rec_));
  }
  revise.Kill();  // mid-revise: its work file may stay, the data file is whole
  EXPECT_EQ(Read(rec_), before);
  ScriptedInteraction ui;
  ui.answers = {mbOK, mbOK, mbOK};
  EXPECT_EQ(Revise(ui).status, ReviseStatus::Revised);
  auto df = Open(ui, true);
  ASSERT_NE(df, nullptr);
  EXPECT_EQ(df->NumRecords, 2);
}

TEST_F(FileLockTest, SwapOfAFileAnotherProgramHoldsIsRefused) {
  const std::string before = Read(rec_);
  OtherProgram reader([&] { HoldOpen(true); });
  ASSERT_TRUE(reader.ready());
  {
    DurableReplace swap(rec_);
    EXPECT_TRUE(swap.Busy());
    Write(swap.WorkPath(), "new");
    EXPECT_FALSE(swap.Commit());
  }
  std::string work = dir_ + "/visit.new";
  Write(work, "new");
  EXPECT_FALSE(ReplaceDurably(work, rec_));
  EXPECT_EQ(Read(rec_), before);
  reader.Kill();
  EXPECT_TRUE(ReplaceDurably(work, rec_));
  EXPECT_EQ(Read(rec_), "new");
}

}  // namespace
}  // namespace quendra::core
