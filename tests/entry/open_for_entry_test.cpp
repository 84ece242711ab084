// Opening a data file with its check file and index, then entering records
// with an ID number and a today field.
#include "entry/open_for_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/text/texts.h"
#include "entry/entry_session.h"
#include "entry/run_flags.h"
#include "fake_form.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class OpenForEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("quendra_entry_open_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"ids.rec", "IDS.CHK"})
      fs::copy_file(fs::path(QUENDRA_FIXTURES) / "entry" / name, dir / name);
    Flags() = RunFlags{};
  }
  void TearDown() override { fs::remove_all(dir); }

  core::ScopedClock clock{core::DateTime{2003, 7, 15, 10, 0, 0}};
  fs::path dir;
  quendra::testing::ScriptedInteraction ui;
  testing::FakeForm form;
};

TEST_F(OpenForEntryTest, IdNumberAndTodayAreFilledWhenRecordsAreSaved) {
  OpenForEntryResult opened = OpenForEntry(ui, (dir / "ids.rec").string());
  ASSERT_TRUE(opened.df) << (ui.messages.empty() ? "" : ui.messages.back().text);
  core::TDatafileInfo& df = *opened.df;
  EXPECT_EQ(df.IndexCount, 1) << "keys come from the check file found in another letter case";
  EXPECT_TRUE(df.FieldList[1]->FMustEnter);

  EntrySession session(df, form, ui);
  session.begin();
  EXPECT_EQ(df.NextIDNumber, 8) << "one more than the last record's ID";
  EXPECT_EQ(form.texts[0], "8");
  EXPECT_EQ(session.currentField(), 1) << "ID number and today fields take no focus";

  ui.answers = {core::mbYes};
  session.typeText("Lee\r");  // the last field that takes focus: save and a new record
  std::string all = ReadAll(dir / "ids.rec");
  EXPECT_EQ(all.substr(all.size() - 26), "8    Lee     15/07/2003!\r\n");
  EXPECT_EQ(df.NextIDNumber, 9);
  EXPECT_EQ(form.texts[0], "9");
  EXPECT_EQ(form.texts[2], "15/07/2003");

  // The unique key now knows "Lee" (letter case ignored).
  session.typeText("LEE\r");
  ASSERT_GE(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages.back().text, core::Format(core::GetText(21651), {"NAME", "2", "2"}));
  EXPECT_EQ(ReadAll(dir / "ids.eix").size(), 3u * 31u);
}

TEST_F(OpenForEntryTest, BrokenCheckFileOpensNothing) {
  std::ofstream(dir / "IDS.CHK", std::ios::binary | std::ios::trunc) << "NAME\r\n  RANGE x\r\nEND\r\n";
  OpenForEntryResult opened = OpenForEntry(ui, (dir / "ids.rec").string());
  EXPECT_FALSE(opened.df);
  EXPECT_TRUE(opened.checkErrors);
  EXPECT_FALSE(opened.checkErrorText.empty());
}

TEST_F(OpenForEntryTest, MissingDataFileIsReported) {
  OpenForEntryResult opened = OpenForEntry(ui, (dir / "none.rec").string());
  EXPECT_FALSE(opened.df);
  EXPECT_FALSE(ui.messages.empty());
}

// Root may write any file, so the read-only case runs as an ordinary user
// there (in a child process); the result comes back as the exit status.
template <class Body>
int AsOrdinaryUser(Body body) {
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 91;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 92;
}

// A data file that is read-only on disk opens read-only for viewing instead
// of not at all; its records can be read, nothing can be typed.
TEST_F(OpenForEntryTest, RecordCutShortAtTheEndIsSetAsideOnlyOnYes) {
  const fs::path rec = dir / "ids.rec";
  std::string bytes = ReadAll(rec);
  bytes += bytes.substr(bytes.size() - 20, 11);  // a record save that did not finish
  { std::ofstream(rec, std::ios::binary | std::ios::trunc) << bytes; }

  ui.answers = {core::mbNo};
  EXPECT_FALSE(OpenForEntry(ui, rec.string()).df);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].text.find("cut short"), std::string::npos) << ui.messages[1].text;
  EXPECT_EQ(ReadAll(rec), bytes);

  ui.messages.clear();
  ui.answers = {core::mbYes};
  OpenForEntryResult opened = OpenForEntry(ui, rec.string());
  ASSERT_TRUE(opened.df) << (ui.messages.empty() ? "" : ui.messages.back().text);
  EXPECT_EQ(ReadAll(dir / "ids.damaged"), bytes.substr(bytes.size() - 11));
  EXPECT_EQ(ReadAll(rec), bytes.substr(0, bytes.size() - 11));
}

TEST_F(OpenForEntryTest, ReadOnlyFileOpensReadOnly) {
  const fs::path rec = dir / "ids.rec";
  ASSERT_TRUE(OpenForEntry(ui, rec.string()).df);  // builds the index beside it first
  fs::permissions(rec, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const std::string before = ReadAll(rec);
  const int result = AsOrdinaryUser([&] {
    quendra::testing::ScriptedInteraction quiet;
    OpenForEntryResult opened = OpenForEntry(quiet, rec.string());
    if (!opened.df) return 1;
    if (!opened.df->IsReadOnly) return 2;
    testing::FakeForm view;
    EntrySession session(*opened.df, view, quiet);
    session.begin();
    if (!view.readOnly) return 3;
    session.typeText("5");
    session.firstRecord();
    if (opened.df->CurRecord != 1 || opened.df->CurRecModified) return 4;
    return session.closeRequest() ? 0 : 5;
  });
  if (result == 90) GTEST_SKIP() << "running as root without the right to become an ordinary user";
  EXPECT_EQ(result, 0) << "1: not opened, 2: not read-only, 3: form not read-only, 4: records not shown";
  EXPECT_EQ(ReadAll(rec), before);
  fs::permissions(rec, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace quendra::entry
