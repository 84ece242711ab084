// A compiled expression walked over records of varied values gives, record by
// record, what parsing anew gives: value, error and missing-value counters,
// from the fields and straight from the record bytes.
#include "expr/compiled_expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/rec/rec_file.h"
#include "expr/missing.h"
#include "expr_test_support.h"

namespace quendra::expr {
namespace {

using testing::Evaluated;
using testing::ExpectSameOutcome;
using testing::Outcome;

class CompiledWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    df_ = testing::MakeDatafile({
        {"AGE", core::ftInteger, 3, 0, ""},
        {"SEX", core::ftText, 1, 0, ""},
        {"LABEL1", core::ftQuestion, 0, 0, ""},
        {"NAME", core::ftText, 20, 0, ""},
        {"WEIGHT", core::ftFloat, 5, 1, ""},
        {"HEIGHT", core::ftFloat, 3, 0, ""},
        {"BIRTH", core::ftDateDMY, 10, 0, ""},
        {"SMOKER", core::ftBoolean, 1, 0, ""},
        {"BIGID", core::ftIdNum, 12, 0, ""},
        {"NOTE", core::ftText, 40, 0, ""},  // runs over the first line end of the record
        {"CODE", core::ftUpperText, 4, 0, ""},
    });
    std::uint32_t length = 0;
    for (const auto& f : df_->FieldList) length += f->FLength;
    df_->DataLength = length;
    df_->RecLength = core::RecordLengthFor(length);
    df_->NumRecords = static_cast<std::int32_t>(kRecords.size());
    Missing().MissingPropagation = true;
  }
  void TearDown() override { Missing().MissingPropagation = true; }

  // Field texts per record, in field-list order without the question.
  const std::vector<std::vector<std::string>> kRecords = {
      {"34", "M", "John Smith", "72.5", "180", "25/12/2004", "Y", "12", "a note that is long", "AB"},
      {"", "", "", "", "", "", "", "", "", ""},
      {"17", "F", "Ann", "60.0", "165", "01/01/1990", "N", "123456789012", "", "X"},
      {"1x", "M", "Bo", "abc", "170", "", "Y", "7", "x", ""},
      {"40", "M", "", "80.25", "", "29/02/2000", "", "", "  padded  ", "ZZ"},
      {"99", "F", "Eve", "1.5", "9e9", "31/12/1999", "Y", "-5", "", "Q"},
      {"34", "M", "John Smith", "72.5", "180", "25/12/2004", "Y", "12", "a note that is long", "AB"},
  };

  // The bytes of record r as they stand in a data file; the fields then hold
  // what reading those bytes gives.
  std::string StoreRecord(std::size_t r) {
    std::size_t v = 0;
    for (auto& f : df_->FieldList)
      if (f->Felttype != core::ftQuestion) f->FFieldText = kRecords[r][v++];
    std::string bytes = core::RecordBytes(core::RecordDataText(*df_), false);
    core::FieldsFromRecord(*df_, bytes.data());
    df_->CurRecord = static_cast<std::int32_t>(r + 1);
    return bytes;
  }

  // Walks every record twice (so kept trees meet values of every kind) with
  // one compiled expression reading the fields and one reading the bytes.
  void ExpectSameOnEveryRecord(const std::string& text) {
    DataFileResolver resolver(df_.get());
    CompiledExpression fromFields(text, resolver);
    CompiledExpression fromBytes(text, resolver);
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t r = 0; r < kRecords.size(); ++r) {
        std::string bytes = StoreRecord(r);
        IValue root;
        Outcome parsed = Evaluated([&]() -> const TExpression& {
          root = CreateExpression(text, &resolver);
          return *root;
        });
        root.reset();
        std::string label = text + " (record " + std::to_string(r + 1) + ")";
        ExpectSameOutcome(Evaluated([&]() -> const TExpression& { return fromFields.Evaluate(); }),
                          parsed, label, "from the fields");
        EXPECT_EQ(AsCondition(fromFields), AsCondition(text, resolver)) << label;
        // The fields must not be where the bytes path reads its values.
        for (auto& f : df_->FieldList)
          if (f->Felttype != core::ftQuestion) f->FFieldText = "#";
        ExpectSameOutcome(Evaluated([&]() -> const TExpression& {
                            return fromBytes.Evaluate(*df_, bytes.data());
                          }),
                          parsed, label, "from the bytes");
      }
    }
  }

  // The value or failure of reading the tree as a condition.
  static std::string AsCondition(const std::string& text, DataFileResolver& resolver) {
    try {
      IValue root = CreateExpression(text, &resolver);
      return root->AsBoolean() ? "TRUE" : "FALSE";
    } catch (const EExpression& e) {
      return std::string("ERR:") + e.what();
    }
  }
  static std::string AsCondition(CompiledExpression& compiled) {
    try {
      compiled.Evaluate();
    } catch (const EExpression& e) {
      return std::string("ERR:") + e.what();
    }
    bool result = false;
    if (const EExpression* e = compiled.ReadBoolean(result)) return std::string("ERR:") + e->what();
    return result ? "TRUE" : "FALSE";
  }

  std::unique_ptr<core::TDatafileInfo> df_;
};

TEST_F(CompiledWalk, EveryRecordAsIfParsedAnew) {
  core::ScopedClock clock(core::DateTime{2004, 12, 25, 18, 0, 0});
  for (const char* text : {
           "(AGE >= 18) AND (SEX = 'M') OR ISBLANK(NAME)",
           "AGE",
           "AGE + 1",
           "AGE = .",
           "SEX + NAME + CODE",
           "NAME = 'John Smith'",
           "NOTE",
           "LENGTH(NOTE) + LENGTH(CODE)",
           "WEIGHT * 2",
           "HEIGHT + WEIGHT",
           "BIRTH",
           "YEAR(BIRTH)",
           "BIRTH + ''",
           "TODAY - BIRTH > 365 * 18",
           "NOW - TODAY",
           "SMOKER",
           "SMOKER = TRUE",
           "BIGID + 1",
           "IF(ISBLANK(AGE), 'none', STRING(AGE))",
           "IF(AGE > 20, 1, 2)",
           "RECORDNUMBER + AGE",
           "RECORDCOUNT - RECORDNUMBER",
           "RANGE(AGE, 18, 65)",
           "LABEL1",
           "AGE + 'x'",
           "AGE + .",
           "UPPER(NAME) = 'JOHN SMITH'",
           "COUNTMISSING(AGE, SEX, NAME)",
           "SUM('AGE-HEIGHT')",
           "NOSUCH + AGE",
           "NAME(AGE > 1, 'x', 'y') + STRING(WEIGHT)",  // parameters after a field name
           "AGE +",
       })
    ExpectSameOnEveryRecord(text);
  Missing().MissingPropagation = false;
  for (const char* text : {"AGE + NAME", "AGE + .", "ISBLANK(AGE)"}) ExpectSameOnEveryRecord(text);
}

TEST_F(CompiledWalk, ParsesOncePerKindOfValues) {
  DataFileResolver resolver(df_.get());
  CompiledExpression filter("(AGE >= 18) AND (SEX = 'M') OR ISBLANK(NAME)", resolver);
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t r = 0; r < kRecords.size(); ++r) {
      std::string bytes = StoreRecord(r);
      try {
        filter.Evaluate(*df_, bytes.data()).AsBoolean();
      } catch (const EExpression&) {
        // record 2 (AGE empty) cannot be compared, record 4 ("1x") is not a number
      }
    }
  }
  // Three trees (all set, all blank, NAME blank) built in the first pass; the
  // record whose AGE is "1x" fails while its tree is built, once per pass.
  EXPECT_EQ(filter.Parses(), 3 + 3);

  CompiledExpression counted("COUNTMISSING(AGE, SEX)", resolver);
  for (std::size_t r = 0; r < kRecords.size(); ++r) {
    std::string bytes = StoreRecord(r);
    try {
      counted.Evaluate(*df_, bytes.data());
    } catch (const EExpression&) {
      // "1x" is not a number
    }
  }
  // Read anew for each record, the first one twice (the first reading finds
  // that COUNTMISSING needs the fields filled).
  EXPECT_EQ(counted.Parses(), static_cast<int>(kRecords.size()) + 1);
}

TEST_F(CompiledWalk, FailuresNoValueLedToAreKept) {
  DataFileResolver resolver(df_.get());
  CompiledExpression filter("(AGE >= 18) AND (NAME = 'Bo')", resolver);
  StoreRecord(1);  // everything blank: AGE >= 18 fails before any value is read
  filter.Evaluate();
  bool result = true;
  const EExpression* first = filter.ReadBoolean(result);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->what()), "cannot apply opGTE to missing operands");
  EXPECT_EQ(first->kind(), ErrorKind::Syntax);
  filter.Evaluate();
  EXPECT_EQ(filter.ReadBoolean(result), first);  // the kept failure, not thrown again

  // A failure that a value led to is worked out for each record.
  CompiledExpression divide("100 DIV (AGE - 34) > 1", resolver);
  StoreRecord(0);  // AGE 34
  divide.Evaluate();
  const EExpression* byZero = divide.ReadBoolean(result);
  ASSERT_NE(byZero, nullptr);
  EXPECT_EQ(std::string(byZero->what()), kDivideByZero);
  StoreRecord(2);  // AGE 17
  divide.Evaluate();
  EXPECT_EQ(divide.ReadBoolean(result), nullptr);
  EXPECT_FALSE(result);
}

TEST_F(CompiledWalk, OtherDataFileIsRefused) {
  DataFileResolver resolver(df_.get());
  CompiledExpression filter("AGE", resolver);
  auto other = testing::MakeDatafile({{"AGE", core::ftInteger, 3, 0, "1"}});
  std::string bytes = StoreRecord(0);
  EXPECT_THROW(filter.Evaluate(*other, bytes.data()), std::logic_error);
}

}  // namespace
}  // namespace quendra::expr
