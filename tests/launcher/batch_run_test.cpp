/*
 * Checks how one batch line becomes a call on BatchPlatform, and how BatchRunner spaces several
 * lines out over ticks. A fake platform turns each call into one text line, so a test compares the
 * whole list and catches wrong, missing, repeated or misordered calls together. The fixture builds
 * real scripts, a document and shortcuts in a temporary folder and points PATH there, because the
 * outcome of a line depends on what exists on disk. RunBatchLine is called directly for single
 * lines; the last two tests drive the runner by calling Tick() until it returns false.
 */
#include "launcher/batch_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kaskader {
namespace {
namespace fs = std::filesystem;

// Records what would have been started or opened, as one line each.
class FakePlatform : public BatchPlatform {
 public:
  // Holds the calls in order. Tests compare it exactly, so a change to the wording of an event
  // means changing the expected lists too.
  std::vector<std::string> events;
  // Set to false to make the matching calls fail. The event is still recorded first, which lets a
  // test see the attempt followed by the warning.
  bool start_ok = true;
  bool open_ok = true;

  StartResult StartProgram(const std::vector<std::string>& argv, ShowMode mode, bool wait,
                           const std::string& working_dir) override {
    // Indexed by the numeric value of ShowMode, so the enumerators must stay in the order hidden,
    // minimized, normal, maximized, starting at 0.
    static const char* kModes[] = {"hidden", "minimized", "normal", "maximized"};
    std::string e =
        std::string("start ") + kModes[static_cast<int>(mode)] + (wait ? " wait" : " nowait");
    // Brackets mark where each argument starts and ends: [a] [b c] cannot be mistaken for three
    // arguments.
    for (const auto& a : argv) e += " [" + a + "]";
    if (!working_dir.empty()) e += " in " + working_dir;
    events.push_back(e);
    return start_ok ? StartResult::Started : StartResult::Failed;
  }
  bool OpenDocument(const std::string& path) override {
    events.push_back("open " + path);
    return open_ok;
  }
  bool OpenAddress(const std::string& address) override {
    events.push_back("address " + address);
    return open_ok;
  }
  void Warn(const std::string& text) override { events.push_back("warn " + text); }
};

class BatchRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    // Within one process the name repeats, and TearDown clears the folder between tests.
    dir_ = fs::temp_directory_path() / ("kaskader_run_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "bin");
    Script(dir_ / "bin" / "tool");
    // Lies outside bin and has a blank in its name, so it can be reached only by its full path.
    Script(dir_ / "my tool");
    std::ofstream(dir_ / "doc.txt") << "text\n";
    // Path names a folder that should not exist, which forces the fallback for the working folder.
    // The %f has no file to stand for and must vanish from the arguments.
    std::ofstream(dir_ / "short.desktop")
        << "[Desktop Entry]\nType=Application\nExec=tool --from-shortcut %f\nPath=/gone\n";
    std::ofstream(dir_ / "site.desktop") << "[Desktop Entry]\nType=Link\nURL=https://example.org\n";
    // PATH is reduced to bin alone, so a bare name such as tool resolves to the script made here
    // and not to a program installed on the machine.
    if (const char* p = std::getenv("PATH")) old_path_ = p;
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  static void Script(const fs::path& path) {
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    ::chmod(path.c_str(), 0755);
  }
  // The empty case is separate because joining a path with an empty name would add a trailing
  // slash, and the folder would no longer match the expected text.
  std::string D(const std::string& rel = {}) const {
    return rel.empty() ? dir_.string() : (dir_ / rel).string();
  }

  fs::path dir_;
  std::string old_path_;
};

// Pairs a line with the calls it must cause. In a prefix the first letter gives the wait and the
// second the window state: WH is wait and hidden, CR is no wait and minimized. Lower case works
// too, and the unknown xx falls back to normal without waiting. A line naming an existing path is
// taken whole, so "my tool" needs no quotes until arguments follow. Documents and addresses ignore
// the prefix, but a warning repeats it.
TEST_F(BatchRunTest, EachKindOfLine) {
  const std::string tool = D("bin/tool");
  struct Case {
    std::string line;
    std::vector<std::string> events;
  } cases[] = {
      {"WH|" + tool + " a \"b c\"", {"start hidden wait [" + tool + "] [a] [b c]"}},
      {"xx|tool x", {"start normal nowait [" + tool + "] [x]"}},
      {"CR|tool", {"start minimized nowait [" + tool + "]"}},
      {"wm|tool", {"start maximized wait [" + tool + "]"}},
      {tool + " --all", {"start normal nowait [" + tool + "] [--all]"}},
      {D("my tool"), {"start normal nowait [" + D("my tool") + "]"}},
      {"WN|" + D("my tool"), {"start normal wait [" + D("my tool") + "]"}},
      {"\"" + D("my tool") + "\" -x", {"start normal nowait [" + D("my tool") + "] [-x]"}},
      {D("doc.txt"), {"open " + D("doc.txt")}},
      {"CM|" + D("doc.txt"), {"open " + D("doc.txt")}},
      {D(), {"open " + D()}},
      // A shortcut starts its program in the program's folder when its own is gone.
      {D("short.desktop"), {"start normal nowait [" + tool + "] [--from-shortcut] in " + D("bin")}},
      {"WH|" + D("short.desktop"),
       {"start hidden wait [" + tool + "] [--from-shortcut] in " + D("bin")}},
      {D("site.desktop"), {"address https://example.org"}},
      {"http://example.org/a b", {"address http://example.org/a b"}},
      {"MAILTO:someone@example.org", {"address MAILTO:someone@example.org"}},
      {"WN|ftp://example.org", {"address ftp://example.org"}},
      {"https://example.org", {"address https://example.org"}},
      {"WN|/nonexistent/x.sh", {"warn Err Com. : WN|/nonexistent/x.sh"}},
      {"no-such-program --x", {"warn Err Com. : no-such-program --x"}},
      {"CN|", {"warn Err Com. : CN|"}},
      // Shell syntax is not a shell: the words are arguments.
      {"CN|tool ; rm -rf /", {"start normal nowait [" + tool + "] [;] [rm] [-rf] [/]"}},
      {"CN|tool;rm", {"warn Err Com. : CN|tool;rm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new platform for each case keeps the events of earlier lines out of the comparison.
    FakePlatform platform;
    RunBatchLine(c.line, platform, Language::English);
    EXPECT_EQ(platform.events, c.events);
  }
}

// The script is in the current folder but not on PATH, so both bare names must end in a warning.
// Writing ./ asks for the current folder openly, and the program is then started by its absolute
// path.
TEST_F(BatchRunTest, BareNamesAreNotTakenFromTheCurrentFolder) {
  Script(dir_ / "intruder");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_);
  FakePlatform platform;
  RunBatchLine("WN|intruder", platform, Language::English);
  RunBatchLine("intruder", platform, Language::English);
  RunBatchLine("WN|./intruder", platform, Language::English);
  // Goes back before TearDown deletes the folder; a process left in a removed folder can no longer
  // ask for its current path.
  fs::current_path(old_cwd);
  const std::vector<std::string> expected = {"warn Err Com. : WN|intruder",
                                             "warn Err Com. : intruder",
                                             "start normal wait [" + D("intruder") + "]"};
  EXPECT_EQ(platform.events, expected);
}

// Both a failed start and a failed open return false and give one warning after the attempt. Only
// the text for addresses changes with the language here; "Err Com." is the same for programs and
// documents.
TEST_F(BatchRunTest, FailuresAreShownInTheWindowsLanguage) {
  FakePlatform platform;
  platform.start_ok = false;
  platform.open_ok = false;
  EXPECT_FALSE(RunBatchLine("WN|tool", platform, Language::French));
  EXPECT_FALSE(RunBatchLine(D("doc.txt"), platform, Language::French));
  EXPECT_FALSE(RunBatchLine("http://x", platform, Language::French));
  EXPECT_FALSE(RunBatchLine("http://x", platform, Language::English));
  const std::vector<std::string> expected = {"start normal wait [" + D("bin/tool") + "]",
                                             "warn Err Com. : WN|tool",
                                             "open " + D("doc.txt"),
                                             "warn Err Com. : " + D("doc.txt"),
                                             "address http://x",
                                             "warn Navigateur/Messagerie non trouvé",
                                             "address http://x",
                                             "warn Explorer / Mailer Not Found"};
  EXPECT_EQ(platform.events, expected);
}

// The order holds é as the single byte E9, while the warning carries it as UTF-8, C3 A9. The CN|
// prefix is kept in the message.
TEST_F(BatchRunTest, WarningShowsTheLineAsWritten) {
  FakePlatform platform;
  RunBatchLine("CN|/nonexistent/caf\xe9", platform, Language::English);
  ASSERT_EQ(platform.events.size(), 1u);
  EXPECT_EQ(platform.events[0], "warn Err Com. : CN|/nonexistent/caf\xc3\xa9");
}

// The limit counts what follows the prefix: "tool " takes 5 characters and 235 letters remain of
// the 300, making 240.
TEST_F(BatchRunTest, OverlongOrderIsCutAfterThePrefix) {
  FakePlatform platform;
  const std::string args(300, 'a');
  RunBatchLine("CN|tool " + args, platform, Language::English);
  ASSERT_EQ(platform.events.size(), 1u);
  EXPECT_EQ(platform.events[0],
            "start normal nowait [" + D("bin/tool") + "] [" + std::string(235, 'a') + "]");
}

// Four lines take their turns at ticks 6, 12, 18 and 24. The second and third are blank and leave
// no event, so events appear only at 6 and 24. The run ends six ticks after the last order, at
// tick 30.
TEST_F(BatchRunTest, RunnerPacesLinesAndSkipsEmptyOnes) {
  FakePlatform platform;
  BatchRunner runner({"WN|tool 1", "", "   ", "CN|tool 2"}, platform, Language::English);
  std::vector<int> started_at;
  int ticks = 0;
  size_t seen = 0;
  while (runner.Tick()) {
    ++ticks;
    if (platform.events.size() != seen) {
      started_at.push_back(ticks);
      seen = platform.events.size();
    }
    // Stops the loop if the runner never finishes, so the test fails instead of hanging.
    ASSERT_LT(ticks, 100);
  }
  // The call that returned false ended the loop before it was counted.
  ++ticks;
  // The first order too waits six ticks; empty lines take their turn silently.
  EXPECT_EQ(started_at, (std::vector<int>{6, 24}));
  EXPECT_EQ(ticks, 30);
  EXPECT_EQ(platform.events.size(), 2u);
}

TEST_F(BatchRunTest, EmptyBatchAndStop) {
  FakePlatform platform;
  BatchRunner empty({}, platform, Language::English);
  // Starts at 1 to include the final call that returns false: five true results and one false make
  // 6.
  int ticks = 1;
  while (empty.Tick()) ++ticks;
  EXPECT_EQ(ticks, 6);
  BatchRunner stopped({"CN|tool"}, platform, Language::English);
  // After Stop() the very next Tick() returns false and the pending order is dropped.
  stopped.Stop();
  EXPECT_FALSE(stopped.Tick());
  EXPECT_TRUE(platform.events.empty());
}

}  // namespace
}  // namespace kaskader
