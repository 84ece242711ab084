/*
 * Checks how batch files are read and written, how a single line splits into its options and its
 * order, and how Windows-1252 text converts to UTF-8 and back. The fixture cases read a file into
 * lines, compare them with a list, then join them again and hold the result against the raw bytes
 * of the file. Lines keep their Windows-1252 bytes unchanged on the way, so the expected texts are
 * written as byte escapes.
 */
#include "launcher/batch_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/cp1252.h"

namespace kaskader {
namespace {

// LAUNCHER_FIXTURES has to be defined by the build as the path of the fixtures folder, without a
// trailing slash.
std::string Fixture(const std::string& name) {
  return std::string(LAUNCHER_FIXTURES) + "/" + name;
}

// Opens in binary mode, since text mode on Windows would turn CR LF into LF and hide the
// difference that the round trip looks for.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FileCase {
  const char* file;
  std::vector<std::string> lines;
  bool saved_unchanged;  // writing the lines back gives the same bytes
};

class BatchFileRead : public testing::TestWithParam<FileCase> {};

TEST_P(BatchFileRead, LinesAndRoundTrip) {
  const FileCase& c = GetParam();
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ReadBatchFile(Fixture(c.file), lines, error)) << error;
  EXPECT_EQ(lines, c.lines);
  // Compares the outcome with the flag, so bare_cr.wbt must differ after joining. A plain equality
  // check could not state that.
  EXPECT_EQ(JoinBatchText(lines) == Bytes(Fixture(c.file)), c.saved_unchanged);
}

// The overlong lines come back at full length: the limit of 240 characters belongs to
// ParseBatchLine, not to reading. A line of three blanks is not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BatchFileRead,
    testing::Values(
        FileCase{
            "crlf.wbt",
            {"WN|/bin/true", "CH|notepad.exe", "", "C:\\Docs\\report.doc", "http://example.org/"},
            true},
        // A bare CR and a bare LF end lines too; saving writes CR LF.
        FileCase{"bare_cr.wbt", {"first", "second", "third", "fourth"}, false},
        FileCase{"overlong.wbt", {"CN|" + std::string(300, 'x'), std::string(300, 'y')}, true},
        // Bytes Windows-1252 leaves undefined are kept as they are.
        FileCase{"cp1252.wbt", {"CN|caf\xe9 \x80 \x81\x8d\x8f\x90\x9d", "\xc3\xa9t\xc3\xa9"}, true},
        FileCase{"empty_lines.wbt", {"", "", "   ", ""}, true}));

TEST(BatchFile, MissingFileIsAnError) {
  std::vector<std::string> lines{"kept"};
  std::string error;
  EXPECT_FALSE(ReadBatchFile(Fixture("no-such.wbt"), lines, error));
  EXPECT_FALSE(error.empty());
}

TEST(BatchFile, WriteReplacesAtomicallyAndFailsCleanly) {
  const auto dir = std::filesystem::temp_directory_path() / "kaskader_write_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "a.wbt").string();
  std::string error;
  ASSERT_TRUE(WriteBatchFile(path, {"one", "WH|two"}, error)) << error;
  EXPECT_EQ(Bytes(path), "one\r\nWH|two\r\n");
  // The temporary neighbour of the target must be gone after a successful write.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
  // A folder that does not exist: nothing written, a reason given.
  EXPECT_FALSE(WriteBatchFile((dir / "missing" / "b.wbt").string(), {"x"}, error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

struct LineCase {
  const char* line;
  bool has_prefix;
  bool wait;
  ShowMode mode;
  const char* order;
};

TEST(BatchLine, OptionsAndOrder) {
  // A prefix is two characters followed by "|". W in either case means wait, and another first
  // letter means do not wait. The second letter picks the mode, with Normal for an unknown one.
  // "W|x" has its bar one place too early, so the whole line is the order.
  const LineCase cases[] = {
      {"WN|C:\\Tools\\backup.exe /all", true, true, ShowMode::Normal, "C:\\Tools\\backup.exe /all"},
      {"CH|notepad.exe", true, false, ShowMode::Hidden, "notepad.exe"},
      {"wh|cmd /c dir", true, true, ShowMode::Hidden, "cmd /c dir"},
      {"WR|x", true, true, ShowMode::Minimized, "x"},
      {"cm|x", true, false, ShowMode::Maximized, "x"},
      {"xx|program.exe", true, false, ShowMode::Normal, "program.exe"},
      {"W?|", true, true, ShowMode::Normal, ""},
      {"C:\\Docs\\report.doc", false, false, ShowMode::Normal, "C:\\Docs\\report.doc"},
      {"W|x", false, false, ShowMode::Normal, "W|x"},
      {"", false, false, ShowMode::Normal, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const BatchLine parsed = ParseBatchLine(c.line);
    EXPECT_EQ(parsed.has_prefix, c.has_prefix);
    EXPECT_EQ(parsed.wait, c.wait);
    EXPECT_EQ(parsed.mode, c.mode);
    EXPECT_EQ(parsed.order, c.order);
  }
}

TEST(BatchLine, OrderAfterPrefixIsCutAt240Characters) {
  const std::string order(300, 'x');
  EXPECT_EQ(ParseBatchLine("CN|" + order).order, std::string(240, 'x'));
  // A bare order is used whole.
  EXPECT_EQ(ParseBatchLine(order).order, order);
}

TEST(BatchLine, SetPrefixReplacesOrInserts) {
  // An existing prefix is replaced whole, so WH|x.exe becomes CH|x.exe. "ab" has two letters but
  // no bar, so it is an order and gets a prefix in front.
  struct Case {
    const char* line;
    bool wait;
    ShowMode mode;
    const char* result;
  } cases[] = {
      {"notepad", false, ShowMode::Maximized, "CM|notepad"},
      {"WH|x.exe", false, ShowMode::Hidden, "CH|x.exe"},
      {"CN|a b", true, ShowMode::Minimized, "WR|a b"},
      {"", true, ShowMode::Normal, "WN|"},
      {"ab", false, ShowMode::Normal, "CN|ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetLinePrefix(c.line, c.wait, c.mode), c.result) << c.line;
  }
}

TEST(Cp1252, EveryByteSurvivesTheWayThereAndBack) {
  std::string all;
  // Starts at 1, leaving out the zero byte, and includes the five bytes Windows-1252 does not
  // define.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  std::string back;
  ASSERT_TRUE(Utf8ToCp1252(utf8, back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp1252ToUtf8("\x80\xe9"), "\xe2\x82\xac\xc3\xa9");  // euro sign, e acute
}

TEST(Cp1252, CharactersWithoutAByteAreRefused) {
  std::string out;
  size_t at = 0;
  EXPECT_FALSE(Utf8ToCp1252("ab\xe4\xb8\xad", out, &at));  // a CJK character
  // The position is a byte offset to the start of the refused character: two bytes of "ab" come
  // before it.
  EXPECT_EQ(at, 2u);
  EXPECT_FALSE(Utf8ToCp1252("a\xc3", out, &at));  // cut short
  EXPECT_EQ(at, 1u);
  EXPECT_FALSE(Utf8ToCp1252("\xff", out, &at));
}

}  // namespace
}  // namespace kaskader
