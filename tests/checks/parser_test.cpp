#include <gtest/gtest.h>

#include "checks/parser.h"

namespace quendra::checks {
namespace {

struct TokenCase {
  const char* name;
  std::vector<std::string> lines;
  int mode;
  std::vector<std::string> tokens;  // until the first empty token
};

class TokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, SplitsAsWritten) {
  const auto& c = GetParam();
  TParser p(c.lines);
  std::vector<std::string> got;
  // The first token moves onto the first line; the rest are read in the mode.
  for (int guard = 0; guard < 50; ++guard) {
    std::string t = p.NextToken(guard == 0 ? tokAny : c.mode);
    if (t.empty() && (c.mode != tokAny || p.EndOfText())) break;
    got.push_back(t);
  }
  EXPECT_EQ(got, c.tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TokenTest,
    ::testing::Values(
        TokenCase{"Blanks", {"  RANGE   1  5  "}, tokAny, {"RANGE", "1", "5"}},
        TokenCase{"NextLines", {"A", "", "   ", "B C"}, tokAny, {"A", "B", "C"}},
        TokenCase{"LineOnly", {"A B", "C"}, tokLine, {"A", "B"}},
        TokenCase{"TabDoesNotSplit", {"A\tB C"}, tokAny, {"A\tB", "C"}},
        TokenCase{"CommentIsRestOfLine", {"X * a comment  ", "Y"}, tokAny, {"X", "* a comment", "Y"}},
        TokenCase{"QuotedWord", {"\"abc\" d"}, tokLine, {"abc", "d"}},
        TokenCase{"QuotedWordKept", {"X \"abc\" d"}, tokLineQuoted, {"X", "\"abc\"", "d"}},
        TokenCase{"QuotedWithSpaces", {"HELP \"two  words\" x"}, tokLine, {"HELP", "two  words", "x"}},
        TokenCase{"QuotedWithSpacesKept", {"a=\"b c\""}, tokLineQuoted, {"a=\"b", "c\""}},
        TokenCase{"OpenQuoteRunsToEnd", {"\"no end here"}, tokLine, {"no end here"}},
        TokenCase{"EmptyQuotes", {"\"\" x"}, tokAny, {"", "x"}},
        TokenCase{"QuoteThenText", {"\"ab\"cd e"}, tokLine, {"ab", "cd", "e"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Parser, LineNumbersRestAndCurrentLine) {
  TParser p({"first line", "  second  one ", "third"});
  EXPECT_EQ(p.LineNumber(), -1);
  EXPECT_EQ(p.NextToken(tokAny), "first");
  EXPECT_EQ(p.LineNumber(), 0);
  EXPECT_EQ(p.NextToken(tokAny), "line");
  EXPECT_EQ(p.NextTokenUpper(tokAny), "SECOND");
  EXPECT_EQ(p.LineNumber(), 1);
  EXPECT_EQ(p.CurrentLine(), "  second  one ");
  EXPECT_EQ(p.NextToken(tokLine), "");  // the rest was skipped
  EXPECT_EQ(p.NextToken(tokAny), "third");
  p.CommentOutLine();
  EXPECT_EQ(p.Lines()[2], "* third");
  EXPECT_EQ(p.NextToken(tokAny), "");
  EXPECT_TRUE(p.EndOfText());
  EXPECT_EQ(p.LineNumber(), 3);
  EXPECT_EQ(p.NextToken(tokAny), "");  // stays at the end
}

TEST(Parser, RestOfLineAndSplitLines) {
  TParser p({"LET x = 5 ", "y"});
  EXPECT_EQ(p.NextToken(tokAny), "LET");
  EXPECT_EQ(p.RestOfLine(), "x = 5");
  EXPECT_EQ(p.NextToken(tokLine), "");
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
}

}  // namespace
}  // namespace quendra::checks
