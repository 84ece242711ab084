/*
 * Tests the parts of the launcher that need no window: its ini file, the table of enabled
 * commands, command line splitting and desktop entries. Input comes from fixture files or
 * literals, and results are compared field by field or byte by byte. Only the settings write test
 * and nothing else here changes files, and it works on a temporary copy so the fixtures stay as
 * they are.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/command_rules.h"
#include "launcher/command_split.h"
#include "launcher/desktop_entry.h"
#include "launcher/launcher_settings.h"

namespace kaskader {
namespace {

// LAUNCHER_FIXTURES has to be defined by the build as a string literal naming the fixture folder.
std::string Fixture(const std::string& name) {
  return std::string(LAUNCHER_FIXTURES) + "/" + name;
}

// Binary mode keeps CR LF and single-byte characters as stored, which the exact comparisons rely
// on. A file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A missing file is no error: the reader returns a complete set of defaults, with French as the
// language.
TEST(LauncherSettings, DefaultsWhenMissing) {
  const LauncherSettings s = ReadLauncherSettings(Fixture("no-such.ini"));
  EXPECT_EQ(s.top, 100);
  EXPECT_EQ(s.left, 100);
  EXPECT_EQ(s.width, 310);
  EXPECT_EQ(s.height, 250);
  EXPECT_EQ(s.button_type, ButtonType::TextAndImage);
  EXPECT_EQ(s.end_action, EndAction::ShowWindow);
  EXPECT_TRUE(s.show_hint);
  EXPECT_FALSE(s.show_content);
  EXPECT_FALSE(s.reduce);
  EXPECT_EQ(s.language, Language::French);
}

TEST(LauncherSettings, ReadsItsOwnSectionOnly) {
  const LauncherSettings s = ReadLauncherSettings(Fixture("Kaskader_full.ini"));
  EXPECT_EQ(s.top, 12);
  EXPECT_EQ(s.left, 34);
  EXPECT_EQ(s.width, 310);  // never smaller
  EXPECT_EQ(s.height, 600);
  EXPECT_EQ(s.button_type, ButtonType::ImageOnly);
  EXPECT_EQ(s.end_action, EndAction::Reduce);
  EXPECT_FALSE(s.show_hint);
  EXPECT_TRUE(s.show_content);
  EXPECT_TRUE(s.reduce);
  EXPECT_EQ(s.language, Language::English);
}

// A language other than the two supported ones falls back to French. Unusable values fall back one
// by one to their defaults and do not make the read fail.
TEST(LauncherSettings, OtherLanguagesAndBadValuesKeepDefaults) {
  EXPECT_EQ(ReadLauncherSettings(Fixture("Kaskader_deutsch.ini")).language, Language::French);
  const LauncherSettings s = ReadLauncherSettings(Fixture("Kaskader_bad.ini"));
  EXPECT_EQ(s.top, 100);
  EXPECT_EQ(s.button_type, ButtonType::TextAndImage);
  EXPECT_EQ(s.end_action, EndAction::ShowWindow);
  EXPECT_TRUE(s.show_hint);
  EXPECT_EQ(s.width, 310);
}

// Two separate writers share one file: WriteLauncherSettings leaves International alone, and
// WriteLanguageSetting changes only that. Each must keep what the other wrote.
TEST(LauncherSettings, WritingKeepsTheLanguageLineAndOtherSections) {
  const auto dir = std::filesystem::temp_directory_path() / "kaskader_settings_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Kaskader.ini").string();
  std::filesystem::copy_file(Fixture("Kaskader_full.ini"), path,
                             std::filesystem::copy_options::overwrite_existing);
  LauncherSettings s = ReadLauncherSettings(path);
  s.top = 7;
  s.language = Language::French;  // not written by the quit-time write
  std::string error;
  ASSERT_TRUE(WriteLauncherSettings(path, s, error)) << error;
  // Only Top in [Kaskader] differs, 12 becoming 7. The Top=999 of [Other] stays, and the language
  // stays English although s.language was set to French.
  EXPECT_EQ(Bytes(path),
            "[Other]\r\nTop=999\r\n[Kaskader]\r\nTop=7\r\nLeft=34\r\nWidth=310\r\nHeight=600\r\n"
            "Buttontype=2\r\nEndAction=1\r\nShowHint=0\r\nShowcontent=1\r\nreduce=1\r\n"
            "International=English\r\n");
  ASSERT_TRUE(WriteLanguageSetting(path, Language::French, error)) << error;
  EXPECT_EQ(ReadLauncherSettings(path).language, Language::French);
  // The literal is split after \xe7 because a hex escape takes as many hex digits as follow, and
  // the a of "ais" is one. The file holds ç as that single byte.
  EXPECT_NE(Bytes(path).find("International=Fran\xe7"
                             "ais\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadLauncherSettings(path).top, 7);
  std::filesystem::remove_all(dir);
}

// With nothing selected and nothing changed, only New and the settings menus are open. Unsaved
// changes close both of those, along with Modify and Duplicate, until the text is saved. Plain
// Save needs a selected file as well as a change, so changed text without a file leaves only Save
// As.
TEST(CommandRules, MenuItemsByState) {
  struct Case {
    EditorState state;
    EnabledCommands expected;
  } cases[] = {
      // selected, modified, lines -> new, modify, dup, delete, save, save as, exec, menus
      {{false, false, false}, {true, false, false, false, false, false, false, true}},
      {{true, false, true}, {true, true, true, true, false, true, true, true}},
      {{true, true, true}, {false, false, false, true, true, true, true, false}},
      {{false, true, false}, {false, false, false, false, false, true, false, false}},
  };
  for (const auto& c : cases) {
    const EnabledCommands got = CommandsFor(c.state);
    EXPECT_EQ(got.new_batch, c.expected.new_batch);
    EXPECT_EQ(got.modify, c.expected.modify);
    EXPECT_EQ(got.duplicate, c.expected.duplicate);
    EXPECT_EQ(got.remove, c.expected.remove);
    EXPECT_EQ(got.save, c.expected.save);
    EXPECT_EQ(got.save_as, c.expected.save_as);
    EXPECT_EQ(got.execute, c.expected.execute);
    EXPECT_EQ(got.settings_menus, c.expected.settings_menus);
  }
}

// Blanks and tabs separate arguments outside quotes. A backslash is an ordinary character unless
// it stands before a quote: c\d is kept, \" gives a plain quote, and two backslashes before a
// closing quote give one. A doubled quote inside quotes gives one quote. Shell signs such as ; and
// | have no special meaning, and an empty line gives no arguments.
TEST(CommandSplit, WindowsRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog\t a  ", {"prog", "a"}},
      {"\"/opt/my tools/run\" \"two words\" x", {"/opt/my tools/run", "two words", "x"}},
      {"a\\\\b c\\d", {"a\\\\b", "c\\d"}},
      {"a \\\"q\\\" b", {"a", "\"q\"", "b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"x;rm -rf / $(y) `z` | w", {"x;rm", "-rf", "/", "$(y)", "`z`", "|", "w"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

// An application entry yields arguments and a link entry yields a URL with no arguments, so a
// caller can tell them apart by argv. Text without a [Desktop Entry] section, or with neither a
// program nor an address in it, yields no entry.
TEST(DesktopEntry, ApplicationShortcut) {
  const auto entry = ParseDesktopEntry(Bytes(Fixture("tool.desktop")));
  // Must be an ASSERT, since the lines below dereference the entry.
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->argv, (std::vector<std::string>{"sh", "-c", "echo \"hi\"", "--flag=100%"}));
  EXPECT_EQ(entry->working_dir, "/nonexistent/folder");
  const auto link = ParseDesktopEntry(Bytes(Fixture("link.desktop")));
  ASSERT_TRUE(link);
  EXPECT_TRUE(link->argv.empty());
  EXPECT_EQ(link->url, "https://example.org/");
  EXPECT_FALSE(ParseDesktopEntry("[Other]\nExec=x\n"));
  EXPECT_FALSE(ParseDesktopEntry("[Desktop Entry]\nName=nothing\n"));
}

// Writes an entry and parses it back. The path holds a blank, quotes, a dollar sign, a backslash
// and a percent sign, all of which have a meaning in an Exec line; it must return as one unchanged
// argument.
TEST(DesktopEntry, AutostartEntryQuotesTheProgram) {
  const std::string program = "/opt/my \"odd\" $dir\\100%/kaskader";
  const auto entry = ParseDesktopEntry(AutostartEntryText(program));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->argv, std::vector<std::string>{program});
  EXPECT_EQ(entry->type, "Application");
}

}  // namespace
}  // namespace kaskader
