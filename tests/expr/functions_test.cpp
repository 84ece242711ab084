// The engine's built-in functions: IF, the type casts, math and text functions.
#include <gtest/gtest.h>

#include <string>

#include "expr_test_support.h"

namespace quendra::expr {
namespace {

using testing::Eval;

// Checks the built-in functions with tables of expression texts and expected results. RunTable
// sends each text through Eval without a resolver, so no row can use a data field. The expected
// text starts with the result type, which means a right value of the wrong type also fails, as
// Integer:3 is not Float:3. On the compiled path Eval also evaluates each row twice and compares
// both results and the missing-value counters with those of the parsed expression.
struct Case {
  std::string text;
  std::string expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong row, and the
// appended text tells which one it was.
void RunTable(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << "expression: " << c.text;
}

class BuiltinFunctions : public testing::BothPaths {};

TEST_P(BuiltinFunctions, If) {
  // Both options must have the same type even though only one is read: IF(2 > 1, 1, 'y') fails
  // although its choice would be 1. The condition is not converted either, so the integer 1 is
  // refused as a first parameter.
  RunTable({
      {"IF(2 > 1, 'x', 'y')", "String:x"},
      {"IF(2 > 3, 'x', 'y')", "String:y"},
      {"IF(TRUE, 1, 1 DIV 0)", "Integer:1"},  // only the chosen option is read
      {"IF(FALSE, 1 DIV 0, 2)", "Integer:2"},
      {"IF(TRUE, 1.5, 2.5) * 2", "Float:3"},
      {"IF(2 > 1, 1, 'y')", "ERR:IF options must be the same type"},
      {"IF(1, 2, 3)", "ERR:First parameter to IF must be Boolean"},
      {"IF(TRUE, 1)", "ERR:IF must have 3 parameters"},
      {"IF", "ERR:IF must have 3 parameters"},
  });
}

TEST_P(BuiltinFunctions, Casts) {
  // Text and numbers follow different rules: INTEGER(-2.7) cuts off to -2, but INTEGER('4.2')
  // fails because the text is not a whole number. Blanks around a number in text are accepted.
  // STRING of the literal TRUE gives Y, while STRING of a comparison gives TRUE. BOOLEAN takes
  // 1e-31 as zero but 0.5 as true.
  RunTable({
      {"STRING(1.5)", "String:1.5"},
      {"STRING(TRUE)", "String:Y"},
      {"STRING(1 = 1)", "String:TRUE"},
      {"STRING(1, 2)", "ERR:Invalid parameters"},
      {"STRING", "ERR:Invalid parameters"},
      {"FLOAT('1.5')", "Float:1.5"},
      {"FLOAT(' 2e3 ')", "Float:2000"},
      {"FLOAT('1,5')", "ERR:Cannot convert 1,5 to float"},
      {"FLOAT('')", "ERR:Cannot convert  to float"},
      {"FLOAT(3)", "Float:3"},
      {"FLOAT(TRUE)", "Float:1"},
      {"INTEGER('42')", "Integer:42"},
      {"INTEGER(' -7 ')", "Integer:-7"},
      {"INTEGER('4.2')", "ERR:Cannot convert 4.2 to integer"},
      {"INTEGER('99999999999')", "ERR:Cannot convert 99999999999 to integer"},
      {"INTEGER(-2.7)", "Integer:-2"},
      {"INTEGER(1e10)", "ERR:Cannot convert 10000000000 to integer"},
      {"INTEGER(TRUE)", "Integer:1"},
      {"BOOLEAN('true')", "Boolean:TRUE"},
      {"BOOLEAN('FALSE')", "Boolean:FALSE"},
      {"BOOLEAN('yes')", "ERR:Cannot convert yes to Boolean"},
      {"BOOLEAN(0.5)", "Boolean:TRUE"},
      {"BOOLEAN(1e-31)", "Boolean:FALSE"},
      {"BOOLEAN(-3)", "Boolean:TRUE"},
      {"BOOLEAN(0)", "Boolean:FALSE"},
      {"BOOLEAN(FALSE)", "Boolean:FALSE"},
      {"MISSING(1)", "Missing:"},
      {"ENUMERATED(1)", "ERR:Cannot cast to enumerated"},
      {"OBJECT(1)", "ERR:Type Object is incompatible with type Integer"},
  });
}

TEST_P(BuiltinFunctions, Math) {
  // ROUND takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. INT and TRUNC both
  // cut toward zero, but INT stays a Float and so has no 32-bit limit to overflow. FRAC keeps the
  // sign: -2.75 splits into -2 and -0.75. POWER refuses a negative base even where the exponent is
  // whole.
  RunTable({
      {"TRUNC(-2.7)", "Integer:-2"},
      {"TRUNC(2.7)", "Integer:2"},
      {"ROUND(2.5)", "Integer:2"},
      {"ROUND(3.5)", "Integer:4"},
      {"ROUND(-2.5)", "Integer:-2"},
      {"ROUND(2.6)", "Integer:3"},
      {"TRUNC(1e10)", "ERR:Integer overflow"},
      {"ABS(-3)", "Float:3"},
      {"ABS(.)", "Float:0"},
      {"ARCTAN(1) * 4", "Float:3.14159265358979"},
      {"COS(0)", "Float:1"},
      {"SIN(0)", "Float:0"},
      {"EXP(1)", "Float:2.71828182845905"},
      {"EXP(1000)", "ERR:Floating point overflow"},
      {"FRAC(-2.75)", "Float:-0.75"},
      {"INT(-2.75)", "Float:-2"},
      {"LN(EXP(2))", "Float:2"},
      {"LN(0)", "ERR:Invalid floating point operation"},
      {"PI", "Float:3.14159265358979"},
      {"PI(1, 'x')", "Float:3.14159265358979"},
      {"SQR(3)", "Float:9"},
      {"SQRT(16)", "Float:4"},
      {"SQRT(-1)", "ERR:Invalid floating point operation"},
      {"POWER(2, 10)", "Float:1024"},
      {"POWER(-2, 2)", "ERR:Invalid floating point operation"},
      {"ABS('x')", "ERR:Invalid parameters to ABS"},
      {"ABS(1, 2)", "ERR:Invalid parameters to ABS"},
      {"SQRT", "ERR:Invalid parameters to SQRT"},
      {"POWER(2)", "ERR:Invalid parameters to POWER"},
      {"TRUNC(TRUE)", "Integer:1"},
  });
}

TEST_P(BuiltinFunctions, Text) {
  // The byte strings are split after some \x escapes because a following letter such as e or B
  // would be read as another hex digit. COPY counts from 1 and raises a lower start to 1 without
  // shortening the count, so COPY('abc', 0, 2) gives ab. Its two numbers must be integers; 1.0 is
  // refused.
  RunTable({
      {"UPPER('abc z')", "String:ABC Z"},
      {"UPPER('stra\xDF"
       "e \xE9\xFF\x9A')",
       "String:STRA\xDF"
       "E \xC9\x9F\x8A"},
      {"LOWER('\xC0"
       "B\x8C')",
       "String:\xE0"
       "b\x9C"},
      {"UPPER(12)", "String:12"},
      {"COPY('abcdef', 2, 3)", "String:bcd"},
      {"COPY('abc', 0, 2)", "String:ab"},
      {"COPY('abc', -5, 1)", "String:a"},
      {"COPY('abc', 5, 1)", "String:"},
      {"COPY('abc', 2, 100)", "String:bc"},
      {"COPY('abc', 2, -1)", "String:"},
      {"COPY('abc', 1.0, 3)", "ERR:Invalid parameters to COPY"},
      {"COPY('abc', 1, 3.0)", "ERR:Invalid parameters to COPY"},
      {"COPY('abc', 1)", "ERR:Invalid parameters to COPY"},
      {"POS('c', 'abcabc')", "Integer:3"},
      {"POS('x', 'abc')", "Integer:0"},
      {"POS('', 'abc')", "Integer:0"},
      {"POS(1, 'a1')", "Integer:2"},
      {"LENGTH('abc')", "Integer:3"},
      {"LENGTH(12.5)", "Integer:4"},
      {"LENGTH(.)", "Integer:0"},
      {"LENGTH('')", "Integer:0"},
      {"LENGTH(OBJECT(1))", "ERR:Type Object is incompatible with type Integer"},
  });
}

INSTANTIATE_BOTH_PATHS(BuiltinFunctions);

}  // namespace
}  // namespace quendra::expr
