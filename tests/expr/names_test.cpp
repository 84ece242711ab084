// Names the resolver adds: date, text and record functions, fields and
// variables as snapshots, COUNTMISSING and SUM, and the missing-value rule.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/clock.h"
#include "core/values/values.h"
#include "expr/missing.h"
#include "expr_test_support.h"

namespace quendra::expr {
namespace {

using testing::Eval;
using testing::MakeDatafile;

// Looks a name up by its exact spelling and copies the value out. When the name is not there, it
// returns false and leaves out as it was.
class Variables : public VariableSource {
 public:
  std::map<std::string, VariableValue> vars;
  bool FindVariable(const std::string& name, VariableValue& out) const override {
    auto it = vars.find(name);
    if (it == vars.end()) return false;
    out = it->second;
    return true;
  }
};

class Names : public testing::BothPaths {
 protected:
  // The order of the fields is part of the tests: ranges such as 'Q1-Q3' or 'WEIGHT-SMOKER' cover
  // the fields listed between the two names, and SnapshotDoesNotFollowTheField takes FieldList[0]
  // to be AGE. Moving or inserting a field changes the expected counts and sums.
  void SetUp() override {
    df_ = MakeDatafile({
        {"AGE", core::ftInteger, 3, 0, "34"},
        {"SEX", core::ftText, 1, 0, "M"},
        {"NAME", core::ftText, 20, 0, "John Smith"},
        {"LABEL1", core::ftQuestion, 0, 0, ""},
        {"Q1", core::ftInteger, 2, 0, "  "},
        {"Q2", core::ftInteger, 2, 0, "3"},
        {"Q3", core::ftInteger, 2, 0, ""},
        {"WEIGHT", core::ftFloat, 5, 1, "72.5"},
        {"HEIGHT", core::ftFloat, 3, 0, "180"},
        {"BIRTH", core::ftDateDMY, 10, 0, "25/12/2004"},
        {"VISIT", core::ftDateMDY, 10, 0, "12/25/2004"},
        {"SMOKER", core::ftBoolean, 1, 0, "Y"},
        {"BIGID", core::ftIdNum, 12, 0, "123456789012"},
        {"CODE", core::ftUpperText, 4, 0, " AB "},
        {"DAY", core::ftInteger, 2, 0, "5"},
        {"BAD", core::ftInteger, 3, 0, "1x"},
        {"PHONE", core::ftPhoneNum, 10, 0, "1234"},
    });
    df_->CurRecord = core::NewRecord;
    df_->NumRecords = 12;
    vars_.vars["TOTAL"] = {core::ftFloat, 8, 2, "12.50"};
    // Shares its name with the field AGE, which holds 34. The expected "Integer:34" for AGE
    // therefore also shows that a field wins over a variable.
    vars_.vars["AGE"] = {core::ftInteger, 3, 0, "99"};
    vars_.vars["VEMPTY"] = {core::ftText, 5, 0, ""};
    resolver_ = std::make_unique<DataFileResolver>(df_.get(), &vars_);
    // Missing() is state shared by the tests, and MissingValueRule switches this flag row by row.
    // It is set here and again in TearDown, so the outcome does not depend on the order in which
    // tests run.
    Missing().MissingPropagation = true;
  }
  void TearDown() override {
    Missing().MissingPropagation = true;
    // Clears the key press result left by OtherSpecialNames, which expects RESULTVALUE and
    // RESULTLETTER to start out as empty strings.
    SetKeyPressResult("", 0);
  }

  // The result is one string, either the type and the value, as in "Integer:34", or "ERR:" and the
  // message. One comparison thus covers type, value and failure.
  std::string E(const std::string& text) { return Eval(text, resolver_.get()); }
  void RunTable(const std::vector<std::pair<std::string, std::string>>& cases) {
    for (const auto& c : cases) EXPECT_EQ(E(c.first), c.second) << "expression: " << c.first;
  }

  // The resolver is given plain pointers to df_ and vars_. Members are destroyed in reverse order,
  // so it must stay declared after both of them to go first.
  std::unique_ptr<core::TDatafileInfo> df_;
  Variables vars_;
  std::unique_ptr<DataFileResolver> resolver_;
};

TEST_P(Names, FieldsAndVariablesAreSnapshots) {
  RunTable({
      {"AGE", "Integer:34"},
      {"age + 1", "Integer:35"},
      {"SEX = 'M'", "Boolean:TRUE"},
      {"NAME", "String:John Smith"},
      {"CODE", "String: AB "},  // text as it stands
      {"WEIGHT", "Float:72.5"},
      {"HEIGHT", "Integer:180"},  // no decimals, short: an Integer
      {"BIRTH = '25/12/2004'", "Boolean:TRUE"},
      {"VISIT = BIRTH", "Boolean:TRUE"},
      {"BIRTH = 'x'", "Boolean:FALSE"},
      {"BIRTH + ''", "String:25/12/2004"},
      {"SMOKER", "Boolean:TRUE"},
      {"BIGID", "Float:123456789012"},
      {"Q1", "Missing:"},
      {"Q1 = .", "Boolean:TRUE"},
      {"AGE = .", "Boolean:FALSE"},
      {"TOTAL", "Float:12.5"},  // a variable
      {"VEMPTY = .", "Boolean:TRUE"},
      {"LABEL1", "Missing:"},
      {"PHONE", "ERR:Unknown identifier PHONE"},  // a type without a value
      {"BAD", "ERR:1x is not a numeric value"},
      {"DAY", "ERR:Invalid parameters to DAY"},  // the function wins over the field
      {"NOSUCH", "ERR:Unknown identifier NOSUCH"},
  });
}

TEST_P(Names, SnapshotDoesNotFollowTheField) {
  // The value is taken while the expression is built, when the field still holds "34". The new
  // text set below must not show in a node that already exists.
  IValue node = CreateExpression("AGE", resolver_.get());
  df_->FieldList[0]->FFieldText = "40";
  EXPECT_EQ(node->AsInteger(), 34);
}

// With propagation on, one empty name makes the result missing, though a value is still computed:
// AGE + Q1 gives 34. With it off, the result is missing when all counted names are empty: 1 of 2
// for AGE + Q1 is not enough, 2 of 2 for Q1 + Q3 is.
TEST_P(Names, MissingValueRule) {
  struct Row {
    std::string text;
    bool propagation;
    int refCount, missingRefCount;
    bool seen, resultMissing;
    std::string value;
  };
  // A range given as text counts its fields as references: 'AGE-Q1' covers AGE, SEX, NAME and Q1,
  // hence 4, with LABEL1 left out. In SUM, a text that names no range adds nothing and TRUE adds
  // 1, so 34 + 1.5 + 0 + 1 = 36.5. 'WEIGHT-SMOKER' takes both dates as day number 38346, giving
  // 76945.5.
  const Row rows[] = {
      {"AGE + Q2", true, 2, 0, false, false, "Integer:37"},
      {"AGE + Q1", true, 2, 1, true, true, "Integer:34"},
      {"AGE + Q1", false, 2, 1, false, false, "Integer:34"},
      {"Q1 + Q3", false, 2, 2, false, true, "Float:0"},  // every name empty
      {"5 + .", true, 0, 0, true, true, "Integer:5"},
      {"5 + .", false, 0, 0, false, false, "Integer:5"},
      {"COUNTMISSING(Q1, Q2)", true, 2, 0, true, true, "Integer:1"},
      {"COUNTMISSING(Q1, Q2)", false, 2, 0, false, false, "Integer:1"},
      {"COUNTMISSING('Q1-Q3')", true, 3, 0, false, false, "Integer:2"},
      {"COUNTMISSING('AGE-Q1')", true, 4, 0, false, false, "Integer:1"},  // question skipped
      {"COUNTMISSING('Q3-Q1')", true, 0, 0, false, false, "Integer:0"},   // wrong order
      {"COUNTMISSING('Q1-NONE', '')", true, 0, -1, false, false, "Integer:1"},
      {"SUM('Q1-Q3')", true, 3, 2, false, false, "Float:3"},
      {"SUM('Q1-Q1')", true, 1, 1, false, true, "Float:0"},  // all empty: result missing
      {"SUM(AGE, 1.5, 'x', TRUE)", true, 1, 0, false, false, "Float:36.5"},
      {"SUM('WEIGHT-SMOKER')", true, 5, 0, false, false,
       "Float:" + FloatToText(72.5 + 180 + 38346 * 2 + 1)},
  };
  for (const Row& r : rows) {
    // Must be set before the expression is evaluated, because the flag decides what the evaluation
    // records.
    Missing().MissingPropagation = r.propagation;
    EXPECT_EQ(E(r.text), r.value) << r.text;
    // The counters describe the evaluation just done, so they are read before the next row runs.
    // Each row expects the counts of its own expression, not a running total.
    EXPECT_EQ(Missing().RefCount, r.refCount) << r.text;
    EXPECT_EQ(Missing().MissingRefCount, r.missingRefCount) << r.text;
    EXPECT_EQ(Missing().MissingSeen, r.seen) << r.text;
    EXPECT_EQ(ResultIsMissing(), r.resultMissing) << r.text;
  }
}

TEST_P(Names, DateAndTimeFunctions) {
  // Fixes the time at 18:00, so NOW - TODAY is 18 / 24 = 0.75 whenever the test runs.
  core::ScopedClock clock(core::DateTime{2004, 12, 25, 18, 0, 0});
  // Dates are day numbers, with day 0 on 30 December 1899. Times are written as hours and minutes
  // around the point: 13.30 is 13.5 hours, and 13.5 / 24 = 0.5625. Weekdays run from Monday as 1
  // to Sunday as 7, and 1 January 2005 still belongs to week 53 of 2004, as in ISO 8601.
  RunTable({
      {"DATE(25, 12, 2004)", "Float:38346"},
      {"DATE(25, 12, 2004) = BIRTH", "Boolean:TRUE"},
      {"DATE(29, 2, 2004) + 1 = DATE(1, 3, 2004)", "Boolean:TRUE"},
      {"DATE(29, 2, 2003)", "ERR:Invalid argument to date encode"},
      {"DATE(1, 13, 2004)", "ERR:Invalid argument to date encode"},
      {"DATE(1.5, 1, 2004)", "ERR:Invalid parameters to DATE"},
      {"YEAR(BIRTH)", "Integer:2004"},
      {"MONTH(BIRTH)", "Integer:12"},
      {"DAY(BIRTH)", "Integer:25"},
      {"YEAR(1e12)", "ERR:Invalid date value"},
      {"DAYOFWEEK('26/12/2004')", "Integer:7"},  // a Sunday
      {"DAYOFWEEK('27/12/2004')", "Integer:1"},
      {"WEEKNUM('01/01/2005')", "Integer:53"},  // a Saturday
      {"TIME2NUM(13.30)", "Float:0.5625"},
      {"NUM2TIME(0.5625)", "Float:13.3"},
      {"NUM2TIME(0.99999)", "Float:24"},  // 23.60 rounds up to the next hour
      {"NUM2TIME(TIME2NUM(9.05))", "Float:9.05"},
      {"TODAY = '25/12/2004'", "Boolean:TRUE"},
      {"NOW - TODAY", "Float:0.75"},
      {"NOW + ''", "String:25/12/2004"},  // as text only the date shows
      {"TODAY(1)", "ERR:Invalid parameters to TODAY"},
  });
}

TEST_P(Names, OtherSpecialNames) {
  // The SOUNDEX rows take their expected text from core::Soundex, so they check that the name
  // reaches that function, not the codes themselves. _M is an empty string here and not a missing
  // value, so SEX = _M compares two texts.
  RunTable({
      {"ISBLANK(NAME)", "Boolean:FALSE"},
      {"ISBLANK(Q1)", "Boolean:TRUE"},
      {"ISBLANK('   ')", "Boolean:TRUE"},
      {"ISBLANK(Q1) + ''", "String:TRUE"},
      {"SOUNDEX('Robert')", "String:" + core::Soundex("Robert")},
      {"SOUNDEX(NAME) = SOUNDEX('Jon Smith')",
       core::Soundex("John Smith") == core::Soundex("Jon Smith") ? "Boolean:TRUE"
                                                                 : "Boolean:FALSE"},
      {"RANGE(AGE, 18, 65)", "Boolean:TRUE"},
      {"RANGE(AGE, 35, 65)", "Boolean:FALSE"},
      {"RANGE(AGE, 18)", "ERR:Invalid parameters to RANGE"},
      {"_M", "String:"},
      {"MISSING", "String:"},
      {"SEX = _M", "Boolean:FALSE"},
      {"RECORDNUMBER", "Integer:-1"},  // a record not yet saved
      {"RECNUMBER", "Integer:-1"},
      {"RECORDCOUNT", "Integer:12"},
      {"RESULTVALUE", "String:"},
      {"RESULTLETTER", "String:"},
      {"COUNTMISSING", "ERR:Invalid parameters to COUNTMISSING"},
      {"SUM", "ERR:Invalid parameters to SUM"},
  });
  // The number picks a letter counted from 1, so 2 gives "B".
  SetKeyPressResult("ABC", 2);
  RunTable({{"RESULTVALUE", "Integer:2"}, {"RESULTLETTER", "String:B"}});
  // Position 9 lies past the three letters and gives an empty text, not an error.
  SetKeyPressResult("ABC", 9);
  RunTable({{"RESULTLETTER", "String:"}});
}

TEST_P(Names, WithoutDataFileOnlyTheFunctionsRemain) {
  // No data file and no variables. 'A-B' then finds no fields and adds nothing to the sum, which
  // leaves 2.
  DataFileResolver bare(nullptr);
  EXPECT_EQ(Eval("ISBLANK('')", &bare), "Boolean:TRUE");
  EXPECT_EQ(Eval("RECORDNUMBER", &bare), "ERR:Unknown identifier RECORDNUMBER");
  EXPECT_EQ(Eval("AGE", &bare), "ERR:Unknown identifier AGE");
  EXPECT_EQ(Eval("SUM('A-B', 2)", &bare), "Float:2");
}

INSTANTIATE_BOTH_PATHS(Names);

}  // namespace
}  // namespace quendra::expr
