// Soundex, first words, unique field names, value labels, quotes and "@name".

#include <gtest/gtest.h>

#include "core/values/values.h"

namespace quendra::core {
namespace {

// Checks the helpers that turn typed text into codes, field names and labels, and the one that
// puts field contents into a text. Table tests send pairs of input and expected result through one
// function and print the input on failure. The unique-name tests share a fixture with a fresh data
// file info per test and call MakeUniqueName repeatedly, since one call moves the name only one
// candidate further. The InsertFieldContents test passes its own lookup function, which is asked
// for names that no field has.
TEST(Soundex, Codes) {
  const std::pair<const char*, const char*> cases[] = {
      {"Robert", "R-163"},
      {"Ashcraft", "A-261"},
      {"Anna Hansen", "H-525"},
      {"Tymczak", "T-522"},
      {"Pfister", "P-236"},
      {"123", " -000"},
      {"", ""},
      {"   ", ""},
      {"lee", "L-000"},
      {"o'Brien", "O-165"},
      {"Gutierrez", "G-362"},
      {"Jackson", "J-250"},
      {"M\xFCller", "M-460"},  // letters outside A to Z are dropped
  };
  // The last word is coded: "Anna Hansen" gives H, then n=5, s=2, n=5. Neighbours with the same
  // digit count once, so in "Jackson" c, k and s give a single 2, and short codes are filled with
  // zeros. Text with digits but no letters still gives a code, with a blank in place of the
  // letter, while blank text gives none.
  for (auto [text, code] : cases) EXPECT_EQ(Soundex(text), code) << text;
}

TEST(FirstWord, UpToTheFirstBlankOrTab) {
  const std::pair<const char*, const char*> cases[] = {
      {"  What\tis it", "What"},
      {"Age of person", "Age"},
      {"single", "single"},
      {"ABCDEFGHIJKLM rest", "ABCDEFGHIJ"},
      {"", ""},
      {"  \t ", ""},
  };
  // Leading blanks are skipped before the word starts, and a longer word is cut at ten characters,
  // so the 13 letters of ABCDEFGHIJKLM end at J.
  for (auto [text, word] : cases) EXPECT_EQ(FirstWord(text), word) << text;
}

class UniqueNames : public ::testing::Test {
 protected:
  std::unique_ptr<TDatafileInfo> df = NewDataFileInfo();
  void Add(const std::string& name) {
    auto field = std::make_unique<TeField>();
    field->FName = name;
    // The list takes ownership of the field; only its name is filled in, which is all these tests
    // compare against.
    df->FieldList.push_back(std::move(field));
  }
  // Repeats MakeUniqueName as callers do and returns the unique name.
  std::string Unique(std::string name, int* rounds = nullptr) {
    // Counts the calls that returned false, that is the candidates that were taken. The limit of
    // 2000 makes a name that never becomes free fail a comparison instead of hanging the run.
    int n = 0;
    while (!MakeUniqueName(name, *df) && n < 2000) ++n;
    if (rounds) *rounds = n;
    return name;
  }
};

TEST_F(UniqueNames, NextNumberedCandidate) {
  Add("AGE");
  std::string name = "age";
  // False means the name was taken and has been replaced by the next candidate, which is itself
  // not yet accepted; only a later call returning true does that. The comparison ignores letter
  // case, as "age" collides with AGE.
  EXPECT_FALSE(MakeUniqueName(name, *df));
  EXPECT_EQ(name, "age1");  // the typed letter case stays
  EXPECT_TRUE(MakeUniqueName(name, *df));
  Add("AGE1");
  EXPECT_FALSE(MakeUniqueName(name, *df));
  EXPECT_EQ(name, "age2");

  const std::pair<const char*, const char*> cases[] = {
      {"ABCDEFGHIJ", "ABCDEFGHI1"}, {"V9", "V10"},     {"ABCDEFGH99", "ABCDEFG100"},
      {"X1234", "X1235"},           {" NEW ", "NEW1"},
  };
  for (auto [existing, next] : cases) {
    // Adding the name first makes sure that the single call below finds it taken. A candidate
    // stays within ten characters by giving up letters: ABCDEFGH99 loses its H to make room for
    // 100.
    Add(existing);
    name = existing;
    MakeUniqueName(name, *df);
    EXPECT_EQ(name, next) << existing;
  }
}

TEST_F(UniqueNames, ThousandBecomesDummy) {
  Add("Q999");
  Add("DUMMY1");
  int rounds = 0;
  EXPECT_EQ(Unique("Q999", &rounds), "DUMMY2");
  // One round for Q999 and one for the taken DUMMY name that replaced it; the third call accepts
  // DUMMY2 and is not counted.
  EXPECT_EQ(rounds, 2);
}

TEST_F(UniqueNames, RepeatedCallsAlwaysEnd) {
  for (const char* n : {"AGE", "AGE1", "AGE2", "AGE3"}) Add(n);
  EXPECT_EQ(Unique("AGE"), "AGE4");
  EXPECT_EQ(Unique("Age2"), "Age4");
  EXPECT_EQ(Unique("fresh"), "fresh");
}

TEST(ValueLabels, LookupBothWays) {
  // Entries whose value starts with "*" are found in neither direction. Blanks around a value or
  // label are ignored when matching, but the result comes back as stored, so "3" gives " Other "
  // with its blanks.
  ValueLabelSet set{"sex", {{"1", "Male"}, {"*1", "comment"}, {"2", "Female"}, {" 3 ", " Other "}}};
  EXPECT_EQ(ValueToLabel("1", &set), "Male");
  EXPECT_EQ(ValueToLabel(" 2 ", &set), "Female");
  EXPECT_EQ(ValueToLabel("3", &set), " Other ");
  EXPECT_EQ(ValueToLabel("*1", &set), "");
  EXPECT_EQ(ValueToLabel("4", &set), "");
  EXPECT_EQ(ValueToLabel("1", nullptr), "");
  EXPECT_EQ(LabelToValue("Female", &set), "2");
  EXPECT_EQ(LabelToValue("female", &set), "");  // exact comparison
  EXPECT_EQ(LabelToValue("Other", &set), " 3 ");
  EXPECT_EQ(LabelToValue("comment", &set), "");
}

TEST(Quotes, RemoveAndSwap) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"abc\"", "abc"},   {"\"a b\"", "\"a b\""}, {"x \"a,b\" \"c\" y", "x \"a,b\" c y"},
      {"\"open", "\"open"}, {"\"\"", ""},           {"plain", "plain"},
  };
  // In these cases a quoted part loses its quotes when it holds neither blank nor comma: "c" does,
  // "a,b" keeps them. An opening quote without a partner stays.
  for (auto [text, result] : cases) EXPECT_EQ(RemoveQuotes(text), result) << text;
  EXPECT_EQ(DoubleToSingleQuotes("say \"hi\""), "say 'hi'");
  EXPECT_EQ(SingleToDoubleQuotes("say 'hi'"), "say \"hi\"");
}

// Knows the one variable V1. Its value has blanks around it to show that variables are trimmed
// like field texts before they go into the result.
bool LookupVariable(const TDatafileInfo&, const std::string& name, std::string& value) {
  if (name != "V1") return false;
  value = " x ";
  return true;
}

TEST(InsertFieldContents, FieldsThenVariablesThenNothing) {
  auto df = NewDataFileInfo();
  for (auto [name, value] : {std::pair{"NAME", "  John "}, std::pair{"AGE", "42"}}) {
    auto field = std::make_unique<TeField>();
    field->FName = name;
    field->FFieldText = value;
    df->FieldList.push_back(std::move(field));
  }
  const std::pair<const char*, const char*> cases[] = {
      {"Hi @name, age @AGE@@ @V1 @none.", "Hi John, age 42@ x ."},
      {"@NAME2 and @AGEX", " and "},  // the longest name counts
      {"mail@ and @", "mail@ and @"},
      {"@@AGE", "@AGE"},
      {"no refs", "no refs"},
  };
  // "@@" gives one "@", and an "@" without a name after it stays. An unknown name such as @none
  // leaves nothing behind.
  for (auto [text, result] : cases)
    EXPECT_EQ(InsertFieldContents(text, *df, LookupVariable), result) << text;
  // Without a lookup function @V1 counts as unknown and vanishes, so only the 42 of AGE is left.
  EXPECT_EQ(InsertFieldContents("@V1@AGE", *df), "42");
  int asked = 0;
  auto counting = [&asked](const TDatafileInfo&, const std::string&, std::string&) {
    ++asked;
    return false;
  };
  EXPECT_EQ(InsertFieldContents("@AGE @x @y", *df, counting), "42  ");
  EXPECT_EQ(asked, 2);  // fields are found without asking for variables
}

}  // namespace
}  // namespace quendra::core
