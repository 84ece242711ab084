// Text and number helpers, the progress cadence, program start and drive test.

#include "core/values/values.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#include "core/error.h"
#include "core/files/drive.h"
#include "core/files/execute.h"

namespace quendra::core {
namespace {

// Checks how values are padded, validated and read as numbers, when progress is shown, and how
// programs, documents and folders are handled. The text and number tests are plain calls or
// tables. The Execute tests replace the platform with FakePlatform, which keeps each request and
// starts nothing, so they can compare what ExecuteFile passed on. LastExitCode is shared between
// calls, so the order of the runs inside a test matters.
TEST(TextHelpers, PadCutAndTrim) {
  EXPECT_EQ(StrOfChar('x', 3), "xxx");
  EXPECT_EQ(StrOfChar('x', 0), "");
  EXPECT_EQ(StrOfChar('x', -2), "");
  EXPECT_EQ(RightJustifyInt(42, 5), "   42");
  EXPECT_EQ(RightJustifyInt(-7, 3), " -7");
  // Text that is too long loses its right end, also when it is right-justified: 123456 in three
  // places gives 123, not 456.
  EXPECT_EQ(RightJustifyInt(123456, 3), "123");
  EXPECT_EQ(RightJustify("ab", 4), "  ab");
  EXPECT_EQ(RightJustify("abcdef", 3), "abc");
  EXPECT_EQ(LeftJustify("ab", 4), "ab  ");
  EXPECT_EQ(LeftJustify("abcdef", 3), "abc");
  EXPECT_EQ(FitText("ab", 3), "ab ");
  EXPECT_EQ(FitText("abcd", 3), "abc");
  EXPECT_EQ(FitText("abcd", 0), "");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(9), "09");
  EXPECT_EQ(TwoDigits(10), "10");
  EXPECT_EQ(TwoDigits(-1), "-1");
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  // Bytes above 127 are Windows-1252 letters, not blanks or controls.
  EXPECT_EQ(Trim("\xE9 "), "\xE9");
  EXPECT_EQ(UpperCase("abz\xE9 1"), "ABZ\xE9 1");
}

// One text with the answers expected from IsValidInteger and IsValidFloat, as the two differ:
// blank text is refused as an integer but accepted as a float.
struct NumberCase {
  const char* text;
  bool integer;
  bool floating;
};

TEST(NumberTests, IntegerAndFloatRules) {
  const NumberCase cases[] = {
      {"-12", true, true},   {"+5", true, true},     {" 12 ", true, true},  {"1 2", false, false},
      {"", false, true},     {"   ", false, true},   {"5-", false, false},  {"1.5", false, true},
      {"1,5", false, true},  {"-1.5", false, true},  {"12a", false, false}, {"1e5", false, false},
      {"\xB9", false, false},
      // A sign only in front, and a number needs a digit: no reader of an
      // exported file takes these as numbers.
      {"-5-", false, false}, {"1+", false, false},   {"--1", false, false}, {"+-1", false, false},
      {"-", false, false},   {"+", false, false},    {"1-2", false, false}, {"1.2.3", false, false},
      {"1,2.3", false, false}, {".", false, false},  {"-,5", false, true},  {"7.", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidInteger(c.text), c.integer) << "'" << c.text << "'";
    EXPECT_EQ(IsValidFloat(c.text), c.floating) << "'" << c.text << "'";
  }
}

TEST(NumberTests, TextToFloatReadsBothDecimalMarks) {
  // Reads more than IsValidFloat accepts: "1e3" gives 1000 here, while "1e5" fails that test. The
  // two rules must not be taken as one.
  const std::pair<const char*, double> cases[] = {
      {"1.5", 1.5}, {"1,5", 1.5}, {" -2,25 ", -2.25}, {"+3", 3.0},        {"1e3", 1000},
      {".5", 0.5},  {"7.", 7.0},  {"000123", 123},    {"-0,125", -0.125},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(TextToFloat(text), value) << text;
}

TEST(NumberTests, TextToFloatRefusesInvalidText) {
  // Blank text throws here although IsValidFloat accepts it, so a caller has to deal with empty
  // fields first. "inf", "nan" and "0x10" are listed because the C library's own number reader
  // would take them.
  for (const char* text : {"", "  ", "abc", "1.2.3", "1,2.3", "1 2", "inf", "nan", "0x10", "--1",
                           "1e", "-", ".", "1-", "1e+"}) {
    EXPECT_THROW(TextToFloat(text), CoreError) << "'" << text << "'";
  }
}

TEST(NumberTests, TextToFloatIgnoresTheProcessLocale) {
  // A locale with "," as decimal mark must not change how "1.5" is read.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // A copy is needed, since a later setlocale call may overwrite the text behind the returned
  // pointer.
  std::string saved = old ? old : "C";
  // The second locale is tried only if the first is not installed. A failed setlocale changes
  // nothing, so skipping at this point leaves no locale to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  double a = TextToFloat("1.5"), b = TextToFloat("1,5");
  // Put back before the checks, because the locale belongs to the whole process and would change
  // how later tests read and print numbers.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_DOUBLE_EQ(a, 1.5);
  EXPECT_DOUBLE_EQ(b, 1.5);
}

TEST(Compliance, ByFieldType) {
  struct Case {
    const char* text;
    int type;
    bool ok;
  };
  // Empty text passes for a Soundex field but not for a Boolean one. The same date shows that the
  // order of its parts counts: 31/12/1999 is a day in DMY, but MDY would need a month 31.
  const Case cases[] = {
      {"y", ftBoolean, true},          {"N", ftBoolean, true},
      {"1", ftBoolean, true},          {"x", ftBoolean, false},
      {"", ftBoolean, false},          {"abc", ftUpperText, false},
      {"ABC 1", ftUpperText, true},    {"-3", ftInteger, true},
      {"3.5", ftInteger, false},       {"12", ftIdNum, true},
      {"3,5", ftFloat, true},          {"3a", ftFloat, false},
      {"31/12/1999", ftDateDMY, true}, {"31/12/1999", ftDateMDY, false},
      {"anything", ftText, true},      {"", ftSoundex, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsCompliant(c.text, c.type), c.ok) << c.text << " type " << c.type;
}

TEST(Progress, StepsFollowTheCadence) {
  struct Case {
    long long total, position;
    bool step;
  };
  // With a total of 100 the steps at 1, 6 and 11 lie five apart, a twentieth of the total; 51 of
  // 1000 and 5001 of 100000 likewise come one past a twentieth. Positions 5 of 1000 and 997 of
  // 100000 are steps outside that spacing, so the rule cannot be reduced to it. For 10 and 19 each
  // position tried is a step.
  const Case cases[] = {
      {10, 1, true},         {10, 7, true},        {19, 18, true},        {100, 1, true},
      {100, 2, false},       {100, 5, false},      {100, 6, true},        {100, 7, false},
      {100, 11, true},       {1000, 5, true},      {1000, 6, false},      {1000, 51, true},
      {100000, 997, true},   {100000, 999, false}, {100000, 1001, false}, {100000, 5001, true},
      {100000, 5002, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsProgressStep(c.total, c.position), c.step) << c.total << "/" << c.position;
}

// Keeps each request in lists instead of starting anything. The program, argument and wait lists
// grow together, so one index describes one run in all three; the flag before wait is not kept.
class FakePlatform : public PlatformServices {
 public:
  // The answer to the runs that follow, as success and exit code; a test sets it before calling
  // ExecuteFile.
  RunResult next{true, 0};
  std::vector<std::string> programs, documents;
  std::vector<std::vector<std::string>> arguments;
  std::vector<bool> waits;

  RunResult runProgram(const std::string& program, const std::vector<std::string>& args, bool,
                       bool wait) override {
    programs.push_back(program);
    arguments.push_back(args);
    waits.push_back(wait);
    return next;
  }
  bool openDocument(const std::string& pathOrUrl) override {
    documents.push_back(pathOrUrl);
    return true;
  }
};

TEST(Execute, WaitedProgramSetsTheLastExitCode) {
  FakePlatform platform;
  platform.next = {true, 3};
  // The last argument asks to wait, which is what lets the exit code 3 reach both the result and
  // LastExitCode.
  ExecuteResult r = ExecuteFile(platform, "someprogram", {"a b", "; rm -rf x"}, false, true);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(LastExitCode(), 3);
  ASSERT_EQ(platform.programs.size(), 1u);
  // Parameters pass through as separate arguments, never joined for a shell.
  EXPECT_EQ(platform.arguments[0], (std::vector<std::string>{"a b", "; rm -rf x"}));

  // A run that is not waited for leaves no exit code behind.
  r = ExecuteFile(platform, "someprogram", {}, true, false);
  EXPECT_TRUE(r.success);
  // The 3 of the run before is gone: a start without waiting sets the code back to -1 rather than
  // leaving an old value to be read as its own.
  EXPECT_EQ(LastExitCode(), -1);

  platform.next = {false, -1};
  r = ExecuteFile(platform, "missing", {}, false, true);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(LastExitCode(), -1);
}

TEST(Execute, DocumentsAndAddressesOpenWithTheDesktop) {
  FakePlatform platform;
  // The process id in the name keeps test programs that run at the same time from sharing a file.
  auto doc =
      std::filesystem::temp_directory_path() / ("values_doc_" + std::to_string(getpid()) + ".txt");
  // The unnamed stream closes at the end of this statement, so the file is complete on disk before
  // ExecuteFile gets its path.
  std::ofstream(doc) << "x";
  EXPECT_TRUE(ExecuteFile(platform, doc.string(), {}, false, true).success);
  EXPECT_TRUE(ExecuteFile(platform, "https://example.org/a", {}, false, false).success);
  EXPECT_EQ(platform.documents, (std::vector<std::string>{doc.string(), "https://example.org/a"}));
  // Neither the existing text file nor the web address reaches runProgram; both go to
  // openDocument. No exit code results either, although the first call asked to wait.
  EXPECT_TRUE(platform.programs.empty());
  EXPECT_EQ(LastExitCode(), -1);
  std::filesystem::remove(doc);
}

TEST(Drive, ReadyWhenTheFolderCanBeEntered) {
  auto dir = std::filesystem::temp_directory_path() / ("values_drive_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // An existing path that is not a folder, to show that being there is not enough for DriveReady.
  std::ofstream(dir / "file") << "x";
  EXPECT_TRUE(DriveReady(dir.string()));
  EXPECT_FALSE(DriveReady((dir / "file").string()));
  EXPECT_FALSE(DriveReady((dir / "absent").string()));
  EXPECT_FALSE(DriveReady(""));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quendra::core
