// Syntax, precedence, associativity, lexical rules and the error texts of the parser.
#include <gtest/gtest.h>

#include <string>

#include "core/text/texts.h"
#include "expr/literals.h"
#include "expr/operators.h"
#include "expr_test_support.h"

namespace quendra::expr {
namespace {

using testing::Eval;

// Pins down the expression language: how operators group, how characters form tokens, which
// message and number each error carries, and how oversized input is stopped. Most tests are tables
// of a text and its expected "Type:value" or "ERR:message", run through Eval without a resolver,
// so an identifier such as FOO is unknown. Some call CreateExpression or build a node directly, to
// look at the exception or at the count of living nodes. The suite runs once for each evaluation
// path.
struct Case {
  std::string text;
  std::string expected;
};

void RunTable(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << "expression: " << c.text;
}

class Grammar : public testing::BothPaths {};

TEST_P(Grammar, PrecedenceAndAssociativity) {
  // Each row is chosen so that another grouping would give a different result: 10 - 4 - 3 would be
  // 9 from the right, and 100 DIV 10 DIV 5 would be 50. In 1 OR 2 * 3 the bits of 1 and 6 join to
  // 7, while (1 OR 2) * 3 would be 9.
  RunTable({
      {"1 + 2 * 3", "Integer:7"},
      {"(1 + 2) * 3", "Integer:9"},
      {"2 ^ 3 ^ 2", "Float:64"},    // left to right: (2^3)^2
      {"2 * 3 ^ 2", "Float:18"},    // ^ above *
      {"10 - 4 - 3", "Integer:3"},  // (10-4)-3
      {"100 DIV 10 DIV 5", "Integer:2"},
      {"8 / 2 / 2", "Float:2"},
      {"6 - 2 + 1", "Integer:5"},
      {"1 OR 2 * 3", "Integer:7"},        // * above OR
      {"1 + 2 = 3", "Boolean:TRUE"},      // relational lowest
      {"1 = 1 = TRUE", "Boolean:TRUE"},   // (1=1)=TRUE
      {"1 = 2 = FALSE", "Boolean:TRUE"},  // (1=2)=FALSE
  });
}

TEST_P(Grammar, UnaryBindsToTheNextFactor) {
  // NOT on an integer flips its bits, so NOT 0 is -1, and -1 = 1 is FALSE.
  RunTable({
      {"-(0 - 3) ^ 2", "Float:9"},     // (-(0-3))^2; -((0-3)^2) would be -9
      {"NOT 0 = 1", "Boolean:FALSE"},  // (NOT 0) = 1; NOT (0 = 1) would be TRUE
      {"- -3", "Integer:3"},
      {"+4", "Integer:4"},
      {"-1.5", "Float:-1.5"},
      {"NOT TRUE", "Boolean:FALSE"},
  });
}

TEST_P(Grammar, ExamplesOfTheLanguage) {
  // DIV cuts toward zero and MOD takes the sign of the left side: -7 is -3 * 2 - 1. Texts that
  // both read as day-month dates compare as dates, and a date equals its day number, 38346 for
  // 25/12/2004. A missing operand leaves 5 + . at 5 but cannot be ordered. AND gives a Boolean
  // only when both sides are Boolean. In .5 the point is read as the missing value, which leaves
  // the 5 over.
  RunTable({
      {"7 DIV 2", "Integer:3"},
      {"-7 DIV 2", "Integer:-3"},
      {"-7 MOD 2", "Integer:-1"},
      {"7 / 2", "Float:3.5"},
      {"'ab' + 1", "String:ab1"},
      {"1 + 'ab'", "String:1ab"},
      {"'25/12/2004' > '01/01/2004'", "Boolean:TRUE"},
      {"'02/01/2004' > '01/02/2004'", "Boolean:FALSE"},  // dates, not texts
      {"'12/25/2004'", "String:12/25/2004"},             // not a day-month date
      {"'25/12/2004' = 38346", "Boolean:TRUE"},
      {". = .", "Boolean:TRUE"},
      {"5 = .", "Boolean:FALSE"},
      {"5 <> .", "Boolean:TRUE"},
      {"5 < .", "ERR:cannot apply opLT to missing operands"},
      {"5 + .", "Integer:5"},
      {"TRUE AND 1", "Integer:1"},
      {"TRUE AND (1 = 1)", "Boolean:TRUE"},
      {"NOT 0", "Integer:-1"},
      {"1e5", "Float:100000"},
      {"1e+5", "ERR:Bad numeric format"},
      {".5", "ERR:5 not appropriate"},
      {"1 AN 3", "Integer:1"},  // AN reads as AND
      {"NO 0", "Integer:-1"},   // NO reads as NOT
      {"6 xor 3", "Integer:5"},
      {"1 SH 3", "Integer:8"},  // SH is the first of SHL and SHR: SHL
  });
}

TEST_P(Grammar, LexicalRules) {
  // Control characters such as \x01 count as blanks. The limits are tested from both sides: 255
  // hex digits pass and 256 fail, leading zeros included, and the same holds for 255 and 256
  // characters of text. Hex values fill all 32 bits, so $ffffffff is -1, while the decimal
  // 2147483648 is already too large. In 'ab'' the doubled quote stands for one quote, so the text
  // is never closed.
  RunTable({
      {"\t1\r\n+\x01 2 ", "Integer:3"},
      {"1.", "Float:1"},
      {"1.25E-2", "Float:0.0125"},
      {"1.E2", "Float:100"},
      {"1.2.3", "ERR:Bad numeric format"},
      {"1e5.0", "ERR:Bad numeric format"},
      {"1e", "ERR:Bad numeric format"},
      {"1e5e2", "ERR:Bad numeric format"},
      {"12345678901234567890123456789", "ERR:Bad numeric format"},  // 29 characters
      {"2147483647", "Integer:2147483647"},
      {"2147483648", "ERR:Bad numeric format"},  // beyond 32 bits
      {"$FF", "Integer:255"},
      {"$ffffffff", "Integer:-1"},
      {"$" + std::string(255, '0') + "1", "ERR:Hex string too long"},
      {"$" + std::string(254, '0') + "1", "Integer:1"},
      {"$", "ERR:Invalid character in hex number"},
      {"$1G", "ERR:Invalid character in hex number"},
      {"$100000000", "ERR:Invalid character in hex number"},
      {"'it''s'", "String:it's"},
      {"''", "String:"},
      {"'abc", "ERR:Unterminated string"},
      {"'ab''", "ERR:Unterminated string"},
      {"'" + std::string(255, 'x') + "'", "String:" + std::string(255, 'x')},
      {"'" + std::string(256, 'x') + "'", "ERR:String too long"},
      {".", "Missing:"},
      {"true", "Boolean:TRUE"},
      {"False", "Boolean:FALSE"},
      {"1 <= 1", "Boolean:TRUE"},
      {"1 >= 2", "Boolean:FALSE"},
      {"1 <> 2", "Boolean:TRUE"},
      {"abs (-2)", "Float:2"},  // blanks before the parameter list
  });
}

TEST_P(Grammar, ErrorTexts) {
  // Some expected messages are fetched by number with core::GetText, so those rows follow the text
  // table instead of repeating its wording. An open bracket at the very end and one followed only
  // by blanks give different messages. Binary operators found where a value should start are
  // reported by their internal names, such as opAnd.
  RunTable({
      {"", "ERR:Unexpected end of factor"},
      {"1 +", "ERR:Unexpected end of factor"},
      {"ABS()", "ERR:Unexpected end of factor"},
      {"ABS(1,)", "ERR:Unexpected end of factor"},
      {"* 2", "ERR:" + core::Format(core::GetText(23046), {"opMult"})},
      {"1 + AND", "ERR:opAnd not allowed here"},
      {"OR", "ERR:opOr not allowed here"},
      {"(", "ERR:" + core::GetText(23048)},
      {"(  ", "ERR:invalid sub-expression"},
      {"(1 + 2", "ERR: ) expected"},
      {"ABS(1", "ERR:" + core::GetText(23052)},
      {"ABS(1 2)", "ERR:Incorrectly formed parameters"},
      {"FOO", "ERR:Unknown identifier FOO"},
      {"foo(1)", "ERR:Unknown identifier FOO"},
      {"ABS('x')", "ERR:Invalid parameters to ABS"},
      {"#", "ERR:" + core::GetText(23058)},
      {"1 2", "ERR:2 not appropriate"},
      {"1 )", "ERR:) not appropriate"},
      {"1 ORDER", "ERR:O not appropriate"},  // 4 letters: not an operator
      {"'a' - 'b'", "ERR:Operator opMinus incompatible with String"},
      {"TRUE + TRUE", "ERR:Operator opPlus incompatible with Boolean"},
      {"TRUE < FALSE", "ERR:cannot apply opLT to Boolean operands"},
      {". < .", "ERR:cannot apply opLT to missing operands"},
      {"OBJECT(1)", "ERR:Type Object is incompatible with type Integer"},
      {"-'a'", "ERR:Operator opMinus incompatible with String"},
      {"NOT .", "ERR:Operator opNot incompatible with Missing"},
      {"NOT 1.5", "ERR:Operator opNot incompatible with Float"},
      {"-TRUE", "ERR:Operator opMinus incompatible with Boolean"},
      {"1.5 DIV 2", "ERR:Operator opDiv incompatible with Float"},
  });
}

TEST_P(Grammar, NumberedErrorsCarryTheirNumber) {
  struct NumberCase {
    const char* text;
    int number;
  };
  // Parsing alone must raise these errors, since the tree is never read; that includes the type
  // error of 'a'-1. The numbers for *, (, ABS(1 and # are the ones ErrorTexts uses to fetch the
  // messages.
  for (const NumberCase& c : {NumberCase{"1e+5", 23036},
                              {"'x", 23038},
                              {"$", 23044},
                              {"* 1", 23046},
                              {"(", 23048},
                              {"(1", 23050},
                              {"ABS(1", 23052},
                              {"FOO", 23054},
                              {"ABS('x')", 23056},
                              {"#", 23058},
                              {"1 2", 23060},
                              {"'a'-1", 23000}}) {
    try {
      CreateExpression(c.text, nullptr);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const EExpression& e) {
      EXPECT_EQ(e.textNumber(), c.number) << c.text;
      EXPECT_EQ(e.kind(), ErrorKind::Syntax) << c.text;
    }
  }
}

TEST_P(Grammar, RelationalNodeRejectsOtherOperators) {
  try {
    // The node is built directly, without the parser, to show that its constructor itself refuses
    // an operator that does not compare.
    TRelationalOp op(Op::opPlus, std::make_unique<TIntegerLiteral>(1),
                     std::make_unique<TIntegerLiteral>(2));
    FAIL();
  } catch (const EExpression& e) {
    EXPECT_EQ(std::string(e.what()), "opPlus is not relational operator");
  }
}

TEST_P(Grammar, HostileTextsStopWithAMessage) {
  // Brackets and signs nest one level per character, so 5000 of them hit the depth limit. The long
  // sum has no nesting in its text and is stopped by a separate length limit, while 1000 additions
  // must still work.
  EXPECT_EQ(Eval(std::string(5000, '(') + "1"), "ERR:Expression nested too deeply");
  EXPECT_EQ(Eval(std::string(5000, '-') + "1"), "ERR:Expression nested too deeply");
  std::string longSum = "1";
  for (int i = 0; i < 6000; ++i) longSum += "+1";
  EXPECT_EQ(Eval(longSum), "ERR:Expression too long");
  std::string sum = "1";
  for (int i = 0; i < 1000; ++i) sum += "+1";
  EXPECT_EQ(Eval(sum), "Integer:1001");
  // The explicit length of 6 keeps the zero byte and what follows it; built from the pointer
  // alone, the string would end after the plus sign. Unlike \x01, a zero byte is not skipped as a
  // blank.
  EXPECT_EQ(Eval(std::string("1 +\0 2", 6)), "ERR:Syntax error");
}

TEST_P(Grammar, PartlyBuiltTreesAreFreed) {
  // The count is compared with its value at the start, not with zero, so nodes that live elsewhere
  // do not disturb the test. The failing texts break off at different stages; in the IF row all
  // three parameters are complete before the types are found to differ.
  long before = TExpression::LivingNodes();
  for (const char* text : {"1 + (2 * 'a' - 3)", "ABS(1, 2, 3", "1 + 2 +", "IF(TRUE, 1, 'x')"})
    EXPECT_EQ(Eval(text).substr(0, 4), "ERR:") << text;
  EXPECT_EQ(TExpression::LivingNodes(), before);
  {
    IValue root = CreateExpression("1 + 2 * 3", nullptr);
    // Three literals and two operators make five nodes, so this also requires that the parser does
    // not work out constant parts in advance.
    EXPECT_EQ(TExpression::LivingNodes(), before + 5);
  }
  EXPECT_EQ(TExpression::LivingNodes(), before);
}

// Google Test runs TEST_P bodies only for instantiated suites, so without this line none of the
// tests above would run.
INSTANTIATE_BOTH_PATHS(Grammar);

}  // namespace
}  // namespace quendra::expr
