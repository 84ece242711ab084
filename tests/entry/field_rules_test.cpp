// The rules of one entry field: accepted keys, normalisation and value checks.
#include "entry/field_rules.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/text/texts.h"

namespace quendra::entry {
namespace {

using core::TeField;

// Builds a field with just the parts these rules need. Lengths and decimals are stored in one
// byte, so values above 255 would wrap.
TeField MakeField(int type, int length, int decimals = 0) {
  TeField f;
  f.FName = "F";
  f.Felttype = static_cast<std::uint8_t>(type);
  f.FLength = static_cast<std::uint8_t>(length);
  f.FNumDecimals = static_cast<std::uint8_t>(decimals);
  return f;
}

// Each test gets a new data file description without global missing values, and a clock fixed at
// 15 July 2003 for incomplete dates.
class FieldRules : public ::testing::Test {
 protected:
  std::unique_ptr<core::TDatafileInfo> df = core::NewDataFileInfo();
  core::ScopedClock clock{core::DateTime{2003, 7, 15, 10, 0, 0}};
};

// Floats take both decimal marks, integers neither. Editing keys such as backspace and Ctrl-V pass
// in any type tried here, but Tab and Enter are refused even in text, where '%' is welcome.
TEST_F(FieldRules, AcceptedKeysFollowTheType) {
  struct Case {
    int type;
    char ch;
    bool accepted;
  } cases[] = {
      {core::ftInteger, '7', true},   {core::ftInteger, '-', true},  {core::ftInteger, ',', false},
      {core::ftInteger, 'a', false},  {core::ftFloat, ',', true},    {core::ftFloat, '.', true},
      {core::ftFloat, 'e', false},    {core::ftBoolean, 'y', true},  {core::ftBoolean, '1', true},
      {core::ftBoolean, 'x', false},  {core::ftBoolean, '2', false}, {core::ftDateDMY, '/', true},
      {core::ftDateYMD, '-', false},  {core::ftText, '%', true},     {core::ftUpperText, 'a', true},
      {core::ftInteger, kBackspace, true}, {core::ftDateMDY, kCtrlV, true},
      {core::ftText, kTab, false},    {core::ftText, kEnter, false},
  };
  for (const auto& c : cases) {
    TeField f = MakeField(c.type, 5);
    EXPECT_EQ(AcceptsKey(f, *df, c.ch), c.accepted) << "type " << c.type << " key " << int(c.ch);
  }
  // "-" opens a missing value in any type once one exists.
  TeField date = MakeField(core::ftDateDMY, 10);
  EXPECT_FALSE(AcceptsKey(date, *df, '-'));
  // One missing value for the whole file is enough; the field itself has none, and the same key
  // that was refused above is now accepted.
  df->GlobalMissing[0] = "99";
  EXPECT_TRUE(AcceptsKey(date, *df, '-'));
}

// Missing parts come from the clock: "5" is day 5 of July 2003. Two-digit years up to 49 belong to
// 20xx and from 50 on to 19xx. Digits without slashes are split in the order of the type, so
// "0312" in a year-first field is month 03 and day 12, while five digits cannot be split. 29/02/01
// fails because 2001 is no leap year, but in a field of five characters, which has no year, 29/02
// passes.
TEST_F(FieldRules, DatesAreCompletedAndNormalised) {
  struct Case {
    int type;
    int length;
    const char* typed;
    const char* result;  // nullptr: refused
  } cases[] = {
      {core::ftDateDMY, 10, "5/3", "05/03/2003"},
      {core::ftDateMDY, 10, "3/4", "03/04/2003"},
      {core::ftDateMDY, 10, "030405", "03/04/2005"},
      {core::ftDateMDY, 10, "13/01/2000", nullptr},
      {core::ftDateMDY, 10, "12/31/49", "12/31/2049"},
      {core::ftDateMDY, 10, "12/31/50", "12/31/1950"},
      {core::ftDateDMY, 8, "29/02/01", nullptr},
      {core::ftDateDMY, 8, "29/02/04", "29/02/04"},
      {core::ftDateDMY, 5, "29/02", "29/02"},
      {core::ftDateDMY, 10, "311299", "31/12/1999"},
      {core::ftDateDMY, 10, "5", "05/07/2003"},
      {core::ftDateMDY, 10, "5", "07/05/2003"},
      {core::ftDateDMY, 10, "31/4", nullptr},
      {core::ftDateDMY, 10, "0/3", nullptr},
      {core::ftDateYMD, 10, "2004/2/29", "2004/02/29"},
      {core::ftDateYMD, 10, "12345", nullptr},
      {core::ftDateYMD, 10, "0312", "2003/03/12"},
      {core::ftDateYMD, 10, "7", "2003/07/07"},
      {core::ftDateYMD, 10, "040229", "2004/02/29"},
      {core::ftDateYMD, 10, "2/30", nullptr},
      {core::ftDateDMY, 10, "", ""},
  };
  for (const auto& c : cases) {
    TeField f = MakeField(c.type, c.length);
    CheckResult r = HandleDates(c.typed, f, *df);
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(r.accepted, c.result != nullptr);
    // A refused date has no expected text, and comparing a string with a null pointer is
    // undefined.
    if (c.result) {
      EXPECT_EQ(r.text, c.result);
    }
  }
  TeField ymd = MakeField(core::ftDateYMD, 10);
  EXPECT_EQ(HandleDates("123", ymd, *df).message,
            "Illegal date entered.\r\rPlease enter dates in this field as " + core::GetText(21607));
}

// The result has to fit the length with its decimals added. 999 becomes 999.00 and just fills six
// characters; 1234,5 would become 1234.50, which is seven, and is refused. A comma is written as a
// point, and surplus decimals are rounded: -3,456 gives -3.46.
TEST_F(FieldRules, FloatsAreCheckedAndWrittenWithTheirDecimals) {
  struct Case {
    int length, decimals;
    const char* typed;
    const char* result;
    int error;
  } cases[] = {
      {6, 2, "12.5", "12.50", 0},    {6, 2, "12,5", "12.50", 0},  {6, 2, "1234,5", "", 21616},
      {6, 2, "1,2.3", "", 21612},    {6, 2, "", "", 0},           {7, 2, "-3,456", "-3.46", 0},
      {4, 0, "12", "12", 0},         {6, 2, "+", "", 21614},      {6, 2, "999", "999.00", 0},
  };
  for (const auto& c : cases) {
    TeField f = MakeField(core::ftFloat, c.length, c.decimals);
    CheckResult r = HandleFloat(c.typed, f, *df);
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(r.accepted, c.error == 0);
    if (c.error == 0) {
      EXPECT_EQ(r.text, c.result);
    } else {
      EXPECT_EQ(r.message, core::GetText(c.error));
    }
  }
}

// Seven characters with two decimals and the mark leave 7-2-1 = 4 for the whole part. The fifth
// digit needs the mark first, the fourth does not. No mark is added when the user types one, when
// the text already has one, or when the field has no decimals.
TEST_F(FieldRules, FloatWithDecimalsGetsItsCommaWhenTheWholePartIsFull) {
  TeField f = MakeField(core::ftFloat, 7, 2);
  EXPECT_TRUE(NeedsAutoComma(f, "1234", '5'));
  EXPECT_FALSE(NeedsAutoComma(f, "123", '4'));
  EXPECT_FALSE(NeedsAutoComma(f, "1234", ','));
  EXPECT_FALSE(NeedsAutoComma(f, "12.4", '5'));
  EXPECT_FALSE(NeedsAutoComma(MakeField(core::ftFloat, 7, 0), "123456", '7'));
}

// An unknown boolean becomes empty. In LLOYD the doubled L counts once, O and Y have no code, and
// D is 3, which gives L-300 after padding with zeros. A dash is replaced by the field's missing
// value and is not coded.
TEST_F(FieldRules, BooleansAndSoundexAreNormalised) {
  const std::pair<const char*, const char*> booleans[] = {
      {"y", "Y"}, {"1", "Y"}, {"Y", "Y"}, {"n", "N"}, {"0", "N"}, {"x", ""}, {"", ""}};
  for (const auto& [typed, result] : booleans) EXPECT_EQ(NormaliseBoolean(typed), result) << typed;

  TeField s = MakeField(core::ftSoundex, 5);
  EXPECT_EQ(HandleSoundex("LEE", s, *df), "L-000");
  EXPECT_EQ(HandleSoundex("LLOYD", s, *df), "L-300");
  s.FMissingValues[0] = "X-999";
  EXPECT_EQ(HandleSoundex("-", s, *df), "X-999");
}

// The range at the start of FLegal is tested through FMin and FMax, and the values after it one by
// one. "03" passes because numbers are compared by value; as text it would sort before "3".
TEST_F(FieldRules, RangeAndLegalValues) {
  TeField f = MakeField(core::ftInteger, 2);
  f.FLegal = "3-5,1,2,9";
  f.FRangeDefined = true;
  f.FMin = "3";
  f.FMax = "5";
  const std::pair<const char*, bool> cases[] = {
      {"4", true}, {"9", true}, {"6", false}, {"03", true}, {"0", false}, {"2", true}};
  for (const auto& [value, ok] : cases) EXPECT_EQ(HandleLegal(value, f), ok) << value;

  TeField text = MakeField(core::ftText, 5);
  text.FLegal = "\"a b\",Cc";
  // The quotes hold a value with a space together and are not part of it. Case counts.
  EXPECT_TRUE(HandleLegal("a b", text));
  EXPECT_TRUE(HandleLegal("Cc", text));
  EXPECT_FALSE(HandleLegal("cc", text));

  TeField date = MakeField(core::ftDateDMY, 10);
  date.FLegal = "01/01/2000-31/12/2000";
  date.FRangeDefined = true;
  date.FMin = "01/01/2000";
  date.FMax = "31/12/2000";
  EXPECT_TRUE(HandleLegal("05/03/2000", date));
  // Dates have to be compared as dates: as plain text, 05/03/2001 would fall between the two
  // limits.
  EXPECT_FALSE(HandleLegal("05/03/2001", date));
}

TEST_F(FieldRules, IllegalEntryMessageNamesTheLegalValues) {
  TeField f = MakeField(core::ftInteger, 2);
  f.FLegal = "1,2,3";
  CheckResult r = CheckLegalValues("7", f, *df);
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.message, core::GetText(21644) + "\r\r" + core::Format(core::GetText(21646), {"1,2,3"}));

  f.FLegal = std::string(60, '1');
  r = CheckLegalValues("7", f, *df);
  // A long list is shortened and ends in dots, so the 60 digits do not appear in full.
  EXPECT_NE(r.message.find(std::string(47, '1') + "..."), std::string::npos);

  auto labels = std::make_shared<core::ValueLabelSet>();
  labels->items = {{"1", "Yes"}, {"2", "No"}};
  TeField coded = MakeField(core::ftInteger, 1);
  coded.FValueLabelRec = labels;
  EXPECT_TRUE(CheckLegalValues("2", coded, *df).accepted);
  // With labels but no FLegal there is no list to print, so the message names the pick list key in
  // its place.
  EXPECT_EQ(CheckLegalValues("3", coded, *df).message, core::GetText(21644) + "\r\r" + core::GetText(21640));
}

// The dash is replaced before the legal values are looked at, and 99 passes although "1,2" does
// not contain it.
TEST_F(FieldRules, DashBecomesTheMissingValueAndPasses) {
  TeField f = MakeField(core::ftInteger, 2);
  f.FLegal = "1,2";
  df->GlobalMissing[0] = "99";
  CheckResult r = CheckLegalValues("-", f, *df);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.text, "99");
  f.FMissingValues[0] = "123";  // too long for the field: emptied
  // The result is empty and not 99: the field's own missing value comes before the global one,
  // even when it turns out not to fit.
  EXPECT_EQ(SubstituteMissing("-", f, *df), "");
}

TEST_F(FieldRules, TypeHintShowsLegalValuesOrThePickListKey) {
  TeField f = MakeField(core::ftInteger, 2);
  EXPECT_EQ(TypeHint(f), core::GetText(21618));
  f.FLegal = "1,2";
  EXPECT_EQ(TypeHint(f), "Integer: 1,2 " + core::GetText(21636));
  f.FLegal.clear();
  f.FValueLabelRec = std::make_shared<core::ValueLabelSet>();
  // Two spaces remain where the list of legal values would stand. The label set is empty, so its
  // presence alone changes the hint.
  EXPECT_EQ(TypeHint(f), "Integer:  " + core::GetText(21640));
  EXPECT_EQ(TypeHint(MakeField(core::ftQuestion, 0)), "");
}

// A range cannot be offered as single choices, so "1-5,9" leaves just the 9, and a range by itself
// leaves an empty list.
TEST_F(FieldRules, PickListLeavesOutTheRange) {
  TeField f = MakeField(core::ftInteger, 2);
  f.FLegal = "1-5,9";
  f.FRangeDefined = true;
  EXPECT_EQ(PickListItems(f), std::vector<std::string>{"9"});
  f.FLegal = "1-5";
  EXPECT_TRUE(PickListItems(f).empty());

  auto labels = std::make_shared<core::ValueLabelSet>();
  labels->items = {{"1", "Yes"}, {"*x", "comment"}, {"10", "Ten"}};
  TeField coded = MakeField(core::ftInteger, 2);
  coded.FValueLabelRec = labels;
  coded.FMissingValues = {"99", "", "98"};  // the third only counts after a second
  // The label whose value starts with '*' is left out. Values are padded so that the dashes line
  // up, and the first missing value is added at the end with a standard text. PickListValue undoes
  // this format and gets back the bare value.
  std::vector<std::string> expected = {"1   -  Yes", "10  -  Ten", "99  -  " + core::GetText(20838)};
  EXPECT_EQ(PickListItems(coded), expected);
  EXPECT_EQ(PickListValue("10  -  Ten"), "10");
}

}  // namespace
}  // namespace quendra::entry
