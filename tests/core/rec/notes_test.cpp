// The data entry notes file.

#include "core/rec/notes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/clock.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;

// Runs AddToNotes against a real temporary folder and compares the whole notes file, byte for
// byte, with what it should hold. The notes path comes from RecFileName, so study.rec leads to
// study.not beside it. The fixture pins the clock, because entries carry the current time, and
// collects messages in ui, where the failure tests look for the error text. SetUp also clears the
// folder, since a run that was killed may have left files behind.
class Notes : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("values_notes_" + std::to_string(getpid()));
  std::unique_ptr<TDatafileInfo> df = NewDataFileInfo();
  testing::ScriptedInteraction ui;
  ScopedClock clock{DateTime{2026, 3, 5, 9, 7, 42}};

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    df->RecFileName = (dir / "study.rec").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(Notes, CreatesHeadingThenAppendsDatedEntries) {
  ASSERT_TRUE(AddToNotes(ui, *df, "First note"));
  {
    // Overrides the fixture's clock inside this block alone, so the two entries get different
    // stamps.
    ScopedClock later(DateTime{2026, 12, 31, 23, 59, 0});
    ASSERT_TRUE(AddToNotes(ui, *df, "Second"));
  }
  std::string heading = Format(GetText(22000), {df->RecFileName});
  // An entry brings its own leading blank line, so two blank lines follow the dashes. The stamp
  // pads 9:07 to 09:07 and drops the seconds.
  EXPECT_EQ(Read(dir / "study.not"), heading + "\r\n" + std::string(80, '-') + "\r\n\r\n" +
                                         "\r\n05 Mar 2026 09:07\r\nFirst note\r\n" +
                                         "\r\n31 Dec 2026 23:59\r\nSecond\r\n");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Notes, UsesAnExistingFileInAnotherLetterCase) {
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // AddToNotes looks.
  std::ofstream(dir / "STUDY.NOT", std::ios::binary) << "old\r\n";
  ASSERT_TRUE(AddToNotes(ui, *df, "x"));
  EXPECT_FALSE(fs::exists(dir / "study.not"));
  EXPECT_EQ(Read(dir / "STUDY.NOT"), "old\r\n\r\n05 Mar 2026 09:07\r\nx\r\n");
}

TEST_F(Notes, MissingFolderShowsTheErrorAndWritesNothing) {
  df->RecFileName = (dir / "absent" / "study.rec").string();
  EXPECT_FALSE(AddToNotes(ui, *df, "lost?"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, MsgKind::Error);
  std::string notes = (dir / "absent" / "study.not").string();
  EXPECT_EQ(ui.messages[0].text, Format(GetText(22002), {notes}) + "\r\r" + GetText(20206));
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST_F(Notes, FailedWriteIsReported) {
  // A full disk: the notes file is a link to /dev/full, which takes no bytes.
  std::error_code ec;
  fs::create_symlink("/dev/full", dir / "study.not", ec);
  // exists follows links, and /dev/full opens normally but refuses data, so the failure arises in
  // writing, not in opening.
  if (ec || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(AddToNotes(ui, *df, "lost?"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            Format(GetText(22002), {(dir / "study.not").string()}) + "\r\r" + GetText(20206));
}

}  // namespace
}  // namespace quendra::core
