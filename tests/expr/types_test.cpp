// Type rules, reading rules, evaluation of the operators and the text form of numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expr/literals.h"
#include "expr_test_support.h"

namespace quendra::expr {
namespace {

using testing::Eval;

struct Case {
  std::string text;
  std::string expected;
};

// Evaluates without a resolver, so the tables can use literals and operators but no field or
// function names. A failed row is reported with its expression and the rest still run.
void RunTable(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << "expression: " << c.text;
}

// CanReadAsFollowsTheNumbering tries each pair from this list, so a new type is covered there once
// it is added here.
constexpr ValueType kAllTypes[] = {ValueType::Object,  ValueType::String,     ValueType::Float,
                                   ValueType::Integer, ValueType::Enumerated, ValueType::Boolean,
                                   ValueType::Missing};

// The numbering runs from the most general type to the narrowest: String, Float, Integer, Boolean,
// Missing. For two different types the lower number wins, so Integer with Float gives Float and a
// missing operand takes on the type of the other. Object stands outside this order and pairs with
// itself alone.
TEST(TypeRules, CommonTypeIsTheSmallerNumber) {
  EXPECT_EQ(CommonType(ValueType::Integer, ValueType::Float), ValueType::Float);
  EXPECT_EQ(CommonType(ValueType::Boolean, ValueType::String), ValueType::String);
  EXPECT_EQ(CommonType(ValueType::Integer, ValueType::Boolean), ValueType::Integer);
  EXPECT_EQ(CommonType(ValueType::Missing, ValueType::Boolean), ValueType::Boolean);
  EXPECT_EQ(CommonType(ValueType::Object, ValueType::Object), ValueType::Object);
  EXPECT_THROW(CommonType(ValueType::Object, ValueType::String), EExpression);
  EXPECT_THROW(CommonType(ValueType::Missing, ValueType::Object), EExpression);
}

// Checks each operator against each type in both directions: a listed pair must give the listed
// type, and an unlisted pair must throw with the exact message. Allowing a new pair in ResultType
// without a matching entry here makes the test fail.
TEST(TypeRules, OperatorTable) {
  // The allowed operators per type and what they give; everything else is 23000.
  struct Row {
    ValueType type;
    std::vector<std::pair<Op, ValueType>> allowed;
  };
  const ValueType S = ValueType::String, F = ValueType::Float, I = ValueType::Integer,
                  B = ValueType::Boolean;
  // Adds the comparisons, which give Boolean whatever the operand type. With all set these are the
  // six operators; without it, just = and <>, for types that have equality but no order. The list
  // is passed by value, so the caller's entries stay in front.
  auto relational = [&](std::vector<std::pair<Op, ValueType>> v, bool all) {
    for (Op op : {Op::opEq, Op::opNEq, Op::opLT, Op::opGT, Op::opLTE, Op::opGTE})
      if (all || op == Op::opEq || op == Op::opNEq) v.push_back({op, B});
    return v;
  };
  // Integer operands give a Float for ^ and /, since neither need come out whole; DIV is the
  // division that stays Integer. Missing gives Float in arithmetic, which is why ". + ." evaluates
  // to "Float:0" further down. The empty row for Enumerated is a test too: every operator must be
  // refused.
  const Row rows[] = {
      {S, relational({{Op::opPlus, S}}, true)},
      {F,
       relational(
           {{Op::opExp, F}, {Op::opMult, F}, {Op::opDivide, F}, {Op::opPlus, F}, {Op::opMinus, F}},
           true)},
      {I, relational({{Op::opNot, I},
                      {Op::opMult, I},
                      {Op::opDiv, I},
                      {Op::opMod, I},
                      {Op::opAnd, I},
                      {Op::opShl, I},
                      {Op::opShr, I},
                      {Op::opPlus, I},
                      {Op::opMinus, I},
                      {Op::opOr, I},
                      {Op::opXor, I},
                      {Op::opExp, F},
                      {Op::opDivide, F}},
                     true)},
      {B, relational({{Op::opNot, B}, {Op::opAnd, B}, {Op::opOr, B}, {Op::opXor, B}}, false)},
      {ValueType::Missing,
       relational({{Op::opMult, F}, {Op::opDivide, F}, {Op::opPlus, F}, {Op::opMinus, F}}, false)},
      {ValueType::Object, relational({}, false)},
      {ValueType::Enumerated, {}},
  };
  for (const Row& row : rows) {
    // Walks the operators by number from 0 to opGTE. This relies on the values having no gaps and
    // on opGTE being the last; an operator added after it would go untested.
    for (int o = 0; o <= static_cast<int>(Op::opGTE); ++o) {
      Op op = static_cast<Op>(o);
      // Stays null when the pair is not in the row, which means that ResultType has to throw.
      const std::pair<Op, ValueType>* want = nullptr;
      for (const auto& a : row.allowed)
        if (a.first == op) want = &a;
      if (want) {
        EXPECT_EQ(ResultType(op, row.type), want->second)
            << OpName(op) << " " << TypeName(row.type);
      } else {
        try {
          ResultType(op, row.type);
          ADD_FAILURE() << OpName(op) << " allowed on " << TypeName(row.type);
        } catch (const EExpression& e) {
          EXPECT_EQ(e.textNumber(), 23000);
          EXPECT_EQ(std::string(e.what()), std::string("Operator ") + OpName(op) +
                                               " incompatible with " + TypeName(row.type));
        }
      }
    }
  }
}

TEST(ReadingRules, CanReadAsFollowsTheNumbering) {
  for (ValueType from : kAllTypes)
    for (ValueType to : kAllTypes) {
      // A type can be read as itself or as one with a lower number: Boolean as Float works, Float
      // as Integer does not. Object is excluded on both sides, otherwise its place in the
      // numbering would let other types be read as objects.
      bool expected = from == to || (from != ValueType::Object && to != ValueType::Object &&
                                     static_cast<int>(from) > static_cast<int>(to));
      EXPECT_EQ(CanRead(from, to), expected) << TypeName(from) << " as " << TypeName(to);
    }
  // Spot checks in words.
  EXPECT_TRUE(CanRead(ValueType::Missing, ValueType::String));
  EXPECT_TRUE(CanRead(ValueType::Boolean, ValueType::Float));
  EXPECT_FALSE(CanRead(ValueType::String, ValueType::Float));
  EXPECT_FALSE(CanRead(ValueType::Float, ValueType::Integer));
  EXPECT_FALSE(CanRead(ValueType::Missing, ValueType::Object));
}

// Each literal read in every way: value or error text.
TEST(ReadingRules, LiteralsAndDefaults) {
  struct Row {
    const char* text;
    const char* asString;
    const char* asFloat;
    const char* asInteger;
    const char* asBoolean;
  };
  // Literals can do more than CanRead grants their type. The string literal '12.5' is parsed when
  // read as Float, while the computed string 'a' + 'b' refuses by type. TRUE as a literal reads
  // "Y", but the result of 1 < 2 reads "TRUE". A quoted date is a Float, 38352 here, that keeps
  // its source text for AsString. The missing value reads as an empty text, zero or false.
  const Row rows[] = {
      {"'12.5'", "12.5", "12.5", "Cannot read String as Integer", "Cannot read String as Boolean"},
      {"''", "", "0", "Cannot read String as Integer", "Cannot read String as Boolean"},
      {"'abc'", "abc", "abc is not a numeric value", "Cannot read String as Integer",
       "Cannot read String as Boolean"},
      {"2.5", "2.5", "2.5", "Cannot read Float as Integer", "Cannot read Float as Boolean"},
      {"7", "7", "7", "7", "Cannot read Integer as Boolean"},
      {"TRUE", "Y", "1", "1", "1"},
      {"FALSE", "N", "0", "0", "0"},
      {"1 < 2", "TRUE", "1", "1", "1"},
      {"1 > 2", "FALSE", "0", "0", "0"},
      {"'31/12/2004'", "31/12/2004", "38352", "38352", "Cannot read Float as Boolean"},
      {".", "", "0", "0", "0"},
      {"1 + 2.5", "3.5", "3.5", "Cannot read Float as Integer", "Cannot read Float as Boolean"},
      {"TRUE AND FALSE", "FALSE", "0", "0", "0"},
      {"'a' + 'b'", "ab", "Cannot read String as Float", "Cannot read String as Integer",
       "Cannot read String as Boolean"},
  };
  // Turns a read into one string, either the value or the message of the EExpression it threw, so
  // that both kinds of outcome fit the same column. Other exceptions pass through and fail the
  // test.
  auto attempt = [](auto&& read) -> std::string {
    try {
      return read();
    } catch (const EExpression& e) {
      return e.what();
    }
  };
  for (const Row& r : rows) {
    IValue node = CreateExpression(r.text, nullptr);
    EXPECT_EQ(attempt([&] { return node->AsString(); }), r.asString) << r.text;
    EXPECT_EQ(attempt([&] { return FloatToText(node->AsFloat()); }), r.asFloat) << r.text;
    EXPECT_EQ(attempt([&] { return IntToText(node->AsInteger()); }), r.asInteger) << r.text;
    EXPECT_EQ(attempt([&] { return std::string(node->AsBoolean() ? "1" : "0"); }), r.asBoolean)
        << r.text;
    // No row holds an object, so each one must throw. If AsObject did return, the empty string
    // would not match the message.
    EXPECT_EQ(attempt([&] {
                node->AsObject();
                return std::string();
              }),
              "Cannot read " + node->TypeName() + " as object")
        << r.text;
  }
}

class Evaluation : public testing::BothPaths {};

TEST_P(Evaluation, ArithmeticAndLogic) {
  // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit the
  // type. Dividing it by -1 overflows, which is undefined for plain C++ integers, so the evaluator
  // has to settle DIV and MOD for that case itself. MOD takes the sign of the left operand. SHR
  // works on the unsigned bits: -16 is FFFFFFF0, and shifted by 2 it is 3FFFFFFC, or 1073741820.
  RunTable({
      {"2147483647 + 1", "Integer:-2147483648"},  // 32-bit arithmetic wraps
      {"(-2147483647 - 1) DIV -1", "Integer:-2147483648"},
      {"(-2147483647 - 1) MOD -1", "Integer:0"},
      {"7 MOD -2", "Integer:1"},
      {"6 AND 3", "Integer:2"},
      {"6 OR 3", "Integer:7"},
      {"6 XOR 3", "Integer:5"},
      {"1 SHL 33", "Integer:2"},    // shift count modulo 32
      {"-1 SHR 28", "Integer:15"},  // fills with zeros
      {"-16 SHR 2", "Integer:1073741820"},
      {"2 ^ 0.5 * 2 ^ 0.5", "Float:2"},
      {"1.5 * 2", "Float:3"},
      {"0.1 + 0.2", "Float:0.3"},
      {"1 - 1.5", "Float:-0.5"},
      {"TRUE XOR FALSE", "Boolean:TRUE"},
      {"TRUE XOR TRUE", "Boolean:FALSE"},
      {"FALSE OR TRUE", "Boolean:TRUE"},
      {"FALSE AND (1 DIV 0 = 1)", "Boolean:FALSE"},  // right side not read
      {"TRUE OR (1 DIV 0 = 1)", "Boolean:TRUE"},
      {"'a' + TRUE", "String:aY"},
      {"'x' + 1.5", "String:x1.5"},
      {"'x' + .", "String:x"},
      {"'x' + (1 = 1)", "String:xTRUE"},
      {". + .", "Float:0"},
      {". * 3", "Integer:0"},
      {"-.", "Float:0"},
      {"+'a'", "String:a"},
      {"TRUE + 1", "Integer:2"},
      {"TRUE AND .", "Boolean:FALSE"},
  });
}

TEST_P(Evaluation, ArithmeticFailuresAreTheirOwnKind) {
  struct Row {
    const char* text;
    const char* message;
  };
  // 1 / 0 and 0 / 0 carry different messages, and DIV and MOD have one of their own. The power
  // operator refuses a zero or negative base even with a whole exponent. A result too large for a
  // double is an error and does not turn into infinity.
  for (const Row& r : {Row{"1 / 0", kFloatDivideByZero},
                       {"0 / 0", kInvalidFloatOp},
                       {"1 DIV 0", kDivideByZero},
                       {"1 MOD 0", kDivideByZero},
                       {"0 ^ 2", kInvalidFloatOp},
                       {"(-2) ^ 2", kInvalidFloatOp},
                       {"1e308 * 10", kFloatOverflow},
                       {"1e308 + 1e308", kFloatOverflow},
                       {"10 ^ 400", kFloatOverflow}}) {
    // Built outside the try block on purpose of the check: these expressions are well formed, and
    // the failure has to come from reading the value. An exception thrown while building would
    // fail the test.
    IValue node = CreateExpression(r.text, nullptr);
    try {
      node->AsFloat();
      ADD_FAILURE() << r.text;
    } catch (const EExpression& e) {
      EXPECT_EQ(std::string(e.what()), r.message) << r.text;
      EXPECT_EQ(e.kind(), ErrorKind::Arithmetic) << r.text;
    }
  }
}

TEST_P(Evaluation, Comparisons) {
  // The operands are compared in their common type. A date against 38352 is compared as a number,
  // but against 'x' as text, so it is simply unequal and no conversion error arises. A missing
  // value against a string counts as the empty text, which makes ". = ''" true.
  RunTable({
      {"'a' < 'B'", "Boolean:FALSE"},  // byte order, letter case matters
      {"'abc' = 'abc'", "Boolean:TRUE"},
      {"'abc' = 'ABC'", "Boolean:FALSE"},
      {"'\xE9' > 'z'", "Boolean:TRUE"},  // bytes above 127 sort after ASCII
      {"'ab' < 'abc'", "Boolean:TRUE"},
      {"1 < 1.5", "Boolean:TRUE"},
      {"1.5 >= 1.5", "Boolean:TRUE"},
      {"2 > TRUE", "Boolean:TRUE"},  // Integer comparison of 2 and 1
      {"TRUE = TRUE", "Boolean:TRUE"},
      {"TRUE <> FALSE", "Boolean:TRUE"},
      {"TRUE = .", "Boolean:FALSE"},
      {"TRUE <> .", "Boolean:TRUE"},
      {"TRUE < .", "Boolean:FALSE"},
      {". = 'a'", "Boolean:FALSE"},  // as texts: '' = 'a'
      {". = ''", "Boolean:TRUE"},
      {". <> .", "Boolean:FALSE"},
      {"1.5 = .", "Boolean:FALSE"},
      {"1.5 >= .", "ERR:cannot apply opGTE to missing operands"},
      {"'31/12/2004' = 38352", "Boolean:TRUE"},
      {"'31/12/2004' = 'x'", "Boolean:FALSE"},
      {"'31/12/2004' + ''", "String:31/12/2004"},
  });
}

TEST(FloatText, GeneralFormat) {
  struct Row {
    double value;
    const char* text;
  };
  // At most 15 significant digits are kept, so the 18 digits of 123456789012345678 round to
  // 1.23456789012346E17. Plain notation ends between 999999999999999 and 1e15 at the top and
  // between 0.0001 and 0.00001 at the bottom. The exponent has no plus sign or leading zeros, and
  // negative zero loses its sign.
  for (const Row& r : {Row{0, "0"},
                       {100, "100"},
                       {-2.5, "-2.5"},
                       {0.1, "0.1"},
                       {1.0 / 3, "0.333333333333333"},
                       {2.0 / 3, "0.666666666666667"},
                       {1e20, "1E20"},
                       {1.5e-7, "1.5E-7"},
                       {0.0001, "0.0001"},
                       {0.00001, "1E-5"},
                       {123456789012345678.0, "1.23456789012346E17"},
                       {999999999999999.0, "999999999999999"},
                       {1e15, "1E15"},
                       {-0.0, "0"},
                       {HUGE_VAL, "INF"},
                       {-HUGE_VAL, "-INF"},
                       {NAN, "NAN"}})
    EXPECT_EQ(FloatToText(r.value), r.text) << r.value;
}

TEST(FloatText, DecimalSeparatorIsOneSetting) {
  // The separator is shared state, so the default is checked before the change and once more after
  // the block.
  EXPECT_EQ(DecimalSeparator(), '.');
  {
    // Holds until the closing brace, where its destructor puts the previous separator back. The
    // inner block is what limits the comma to these four checks.
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(FloatToText(2.5), "2,5");
    EXPECT_EQ(FloatToText(1.5e-7), "1,5E-7");
    EXPECT_EQ(Eval("'x' + 1.25"), "String:x1,25");
    EXPECT_EQ(Eval("1.25 * 2"), "Float:2,5");  // numbers in the text always use "."
  }
  EXPECT_EQ(FloatToText(2.5), "2.5");
}

// Supplies the parameters for the TEST_P cases of Evaluation. The other suites use plain TEST and
// need none.
INSTANTIATE_BOTH_PATHS(Evaluation);

}  // namespace
}  // namespace quendra::expr
