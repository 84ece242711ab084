/*
 * Checks the lookup of texts by number, first in the built-in English table and then in language
 * files written into a folder made for the test. The loaded texts are shared by the whole process:
 * LoadLanguage changes what GetText answers, and TearDown goes back to the built-in ones so that
 * the next test starts in English. LoadLanguage also writes to the settings passed in, so the
 * tests look at the language, the warning counter and the silence flag as well as at the messages
 * that the scripted interaction collected.
 */
#include "core/text/texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/text/texts_builtin.h"
#include "support/scripted_interaction.h"

namespace fs = std::filesystem;
using quendra::core::GetText;
using quendra::core::LanguageSettings;
using quendra::core::LoadLanguage;
using quendra::testing::ScriptedInteraction;

namespace {

class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quendra_texts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    quendra::core::UseBuiltinTexts();
    fs::remove_all(dir_);
  }
  void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  fs::path dir_;
};

TEST(BuiltinTexts, TableIsSortedAndUnique) {
  // Comparing neighbours with a strict less-than refuses a duplicate number as well as a wrong
  // order.
  for (std::size_t i = 1; i < quendra::core::kBuiltinTextCount; ++i)
    ASSERT_LT(quendra::core::kBuiltinTexts[i - 1].number, quendra::core::kBuiltinTexts[i].number);
}

TEST(BuiltinTexts, LookupTable) {
  struct Case {
    int number;
    const char* expected;
  } cases[] = {
      {20102, "Only %d data files can be open at the same time."},
      {20204, "Out of memory (reference code %d)"},
      {20210, "Yes"},
      {3116, "Cancel"},
      {50100, "Number"},
      {4362, "1\xbd li&nes"},  // Windows-1252 byte kept as it is
      {12345, "**12345**"},
      {0, "**0**"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetText(c.number), c.expected) << c.number;
}

TEST_F(TextsTest, TildeBecomesCarriageReturnAndFirstLineWins) {
  WriteFile("Test.lang.txt",
            "101=3.0\r\n20210=Line one~Line two\r\n20210=ignored\r\nnot a line\r\n=x\r\n"
            "20212=\r\n 3116 = Afbryd\n");
  LanguageSettings s;
  s.language = "Test";
  ScriptedInteraction ui;
  LoadLanguage(ui, dir_.string(), s);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(GetText(20210), "Line one\rLine two");
  EXPECT_EQ(GetText(20212), "**20212**");  // empty text counts as missing
  EXPECT_EQ(GetText(3116), " Afbryd");
  EXPECT_EQ(GetText(3114), "**3114**");  // no fall back to English inside a language
  EXPECT_EQ(s.language, "Test");
}

TEST_F(TextsTest, EnglishInAnyCaseUsesBuiltinEvenWhenFileExists) {
  // The file would answer "Oui" for 20210, so a "Yes" below proves that it was not used.
  WriteFile("English.lang.txt", "101=3.0\r\n20210=Oui\r\n");
  for (const char* name : {"English", "ENGLISH", "english"}) {
    LanguageSettings s;
    s.language = name;
    ScriptedInteraction ui;
    LoadLanguage(ui, dir_.string(), s);
    EXPECT_TRUE(quendra::core::UsingBuiltinTexts());
    EXPECT_EQ(GetText(20210), "Yes");
  }
}

TEST_F(TextsTest, MissingFileFallsBackToEnglishWithOneError) {
  LanguageSettings s;
  s.language = "Klingon";
  ScriptedInteraction ui;
  LoadLanguage(ui, dir_.string(), s);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, quendra::core::MsgKind::Error);
  EXPECT_NE(ui.messages[0].text.find("Could not open languagefile"), std::string::npos);
  EXPECT_EQ(s.language, "English");
  EXPECT_EQ(GetText(20210), "Yes");
}

TEST_F(TextsTest, FileFoundIgnoringLetterCase) {
  WriteFile("dansk.LANG.TXT", "101=3.0\r\n20210=Ja\r\n");
  LanguageSettings s;
  s.language = "Dansk";
  ScriptedInteraction ui;
  LoadLanguage(ui, dir_.string(), s);
  EXPECT_EQ(GetText(20210), "Ja");
}

TEST_F(TextsTest, VersionWarning) {
  // A version below 3 warns, as does one that is missing or not a number, and a decimal comma
  // counts as a point. The check box appears once the counter has reached 2 before the warning, so
  // counters 0 and 1 show none.
  struct Case {
    const char* version;
    int counter;
    bool warned;
    bool checkBoxShown;
  } cases[] = {
      {"101=2.5", 0, true, false}, {"101=3,0", 0, false, false}, {"101=3.1", 0, false, false},
      {"101=abc", 0, true, false}, {"", 1, true, false},          {"101=2,9", 2, true, true},
  };
  for (const auto& c : cases) {
    WriteFile("Old.lang.txt", std::string(c.version) + "\r\n20210=Ja\r\n");
    LanguageSettings s;
    s.language = "Old";
    s.langCounter = c.counter;
    ScriptedInteraction ui;
    ui.answers.push_back(quendra::core::mbNo);
    LoadLanguage(ui, dir_.string(), s);
    ASSERT_EQ(ui.messages.size(), c.warned ? 1u : 0u) << c.version;
    if (!c.warned) continue;
    // The counter lives in the settings and goes up by one with the warning, which is how a later
    // load knows that the user has seen it before.
    EXPECT_EQ(s.langCounter, c.counter + 1);
    EXPECT_NE(ui.messages[0].text.find("Incorrect version of language file."), std::string::npos);
    EXPECT_EQ(!ui.messages[0].checkBoxText.empty(), c.checkBoxShown) << c.version;
    EXPECT_EQ(GetText(20210), "Ja");  // answered No: keeps the file
  }
}

TEST_F(TextsTest, VersionWarningYesSwitchesToEnglishAndCheckBoxSilencesIt) {
  WriteFile("Old.lang.txt", "101=2.0\r\n20210=Ja\r\n50300=Forkert version\r\n");
  LanguageSettings s;
  s.language = "Old";
  // Two earlier warnings are needed for the check box to be offered, and its scripted answer below
  // is to tick it.
  s.langCounter = 2;
  ScriptedInteraction ui;
  ui.answers.push_back(quendra::core::mbYes);
  ui.checkBoxAnswers.push_back(true);
  LoadLanguage(ui, dir_.string(), s);
  ASSERT_EQ(ui.messages.size(), 1u);
  // The file's own texts are used once it has text 50300; the others it lacks show as gaps.
  EXPECT_EQ(ui.messages[0].text.rfind("Forkert version\r**50302**", 0), 0u);
  EXPECT_EQ(s.language, "English");
  EXPECT_TRUE(s.noLangError);
  EXPECT_EQ(GetText(20210), "Yes");

  // Yes has switched the settings to English, so the old language is set again to reach the same
  // outdated file. The flag noLangError is still set in them and keeps the second load quiet.
  s.language = "Old";
  ScriptedInteraction quiet;
  LoadLanguage(quiet, dir_.string(), s);
  EXPECT_TRUE(quiet.messages.empty());
}

TEST_F(TextsTest, HelpFileFollowsSuffixWhenPresent) {
  // Text 105 is the suffix of the help file: "dk" asks for Quendra_dk.html. The first load finds
  // no such file and falls back to Quendra.html, the second finds it.
  WriteFile("Dansk.lang.txt", "101=3.0\r\n105=dk\r\n");
  LanguageSettings s;
  s.language = "Dansk";
  ScriptedInteraction ui;
  auto r1 = LoadLanguage(ui, dir_.string(), s);
  EXPECT_EQ(fs::path(r1.helpFile).filename(), "Quendra.html");
  WriteFile("Quendra_dk.html", "<html></html>");
  auto r2 = LoadLanguage(ui, dir_.string(), s);
  EXPECT_EQ(fs::path(r2.helpFile).filename(), "Quendra_dk.html");
}

// Arguments are given as strings even for %d and are used up from left to right. A width pads on
// the left, or on the right with a minus sign, so %5d turns "42" into three blanks and 42.
TEST(Format, Placeholders) {
  using quendra::core::Format;
  EXPECT_EQ(Format("Only %d data files", {"30"}), "Only 30 data files");
  EXPECT_EQ(Format("%s in line %d", {"Error", "12"}), "Error in line 12");
  EXPECT_EQ(Format("100%% of %s", {"x"}), "100% of x");
  EXPECT_EQ(Format("%s and %s", {"one"}), "one and %s");  // never reads past the arguments
  EXPECT_EQ(Format("[%5d][%-3s]", {"42", "a"}), "[   42][a  ]");
}

}  // namespace
