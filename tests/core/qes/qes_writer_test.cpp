#include "core/qes/qes_writer.h"

#include <gtest/gtest.h>

#include "core/qes/qes_parser.h"

namespace quendra::core {
namespace {

std::unique_ptr<TDatafileInfo> ParseOk(const std::string& text, bool autoNames = true,
                                       bool datesTo10 = false) {
  auto df = NewDataFileInfo();
  df->AutoFieldNames = autoNames;
  df->UpdFieldNameInQuest = true;
  std::string t = text;
  QesSettings s;
  s.datesTo10 = datesTo10;
  EXPECT_TRUE(ParseQuestionnaire(*df, t, s, FixedPitchMeasure())) << t;
  return df;
}

const char* const kQuestionnaire =
    "Clinic visit\r\n"
    "\r\n"
    "Name ______________  Age ##  Weight ###.#\r\n"
    "Sex <A>  Smoker @@<Y> Date <dd/mm/yyyy>\r\n"
    "Id <IDNUM>  Code <S    > Secret <E     >\r\n"
    "Seen <TODAY-DMY> US <mm/dd/yy> ISO <yyyy/mm/dd> Now <TODAY-YMD> Then <TODAY>\r\n"
    "Amount ###,## Count ##### kg";

TEST(QesWriter, WithoutNamesGivesTheQuestionnaireBack) {
  auto df = ParseOk(kQuestionnaire);
  auto text = FieldsToQuestionnaire(*df, false);
  ASSERT_TRUE(text);
  // "," is written as "." in floats; everything else comes back as typed.
  std::string expected = kQuestionnaire;
  expected.replace(expected.find("###,##"), 6, "###.##");
  expected.replace(expected.find("<TODAY-DMY>"), 11, "<today-dmy>");
  EXPECT_EQ(*text, expected);
}

// Parsing the written questionnaire again gives the same fields.
TEST(QesWriter, WithNamesParsesBackToTheSameFields) {
  const char* texts[] = {
      kQuestionnaire,
      "What is the age ## ##\r\n{Wt} Weight ###.#\r\nAge ## Age ## Age ##\r\n<Y>__",
      "## ### ____ <Y>",
      // Text after braces the reader drops, touching the code before it.
      "Bad ##}. a ___ W ##{.x} ## N __}__ n ##}## ##{,}##",
  };
  for (bool autoNames : {true, false}) {
    for (const char* t : texts) {
      SCOPED_TRACE(t);
      auto a = ParseOk(t, autoNames);
      auto text = FieldsToQuestionnaire(*a, true);
      ASSERT_TRUE(text);
      auto b = ParseOk(*text, autoNames);
      ASSERT_EQ(a->NumFields, b->NumFields) << *text;
      std::vector<const TeField*> fa, fb;
      for (auto& f : a->FieldList)
        if (f->Felttype != ftQuestion) fa.push_back(f.get());
      for (auto& f : b->FieldList)
        if (f->Felttype != ftQuestion) fb.push_back(f.get());
      for (std::size_t i = 0; i < fa.size(); ++i) {
        SCOPED_TRACE(fa[i]->FName + "\r\n" + *text);
        EXPECT_EQ(fa[i]->FName, fb[i]->FName);
        EXPECT_EQ(fa[i]->Felttype, fb[i]->Felttype);
        EXPECT_EQ(fa[i]->FLength, fb[i]->FLength);
        EXPECT_EQ(fa[i]->FNumDecimals, fb[i]->FNumDecimals);
        EXPECT_EQ(fa[i]->FCryptEntryLength, fb[i]->FCryptEntryLength);
        EXPECT_EQ(fa[i]->FFieldY, fb[i]->FFieldY);
      }
    }
  }
}

TEST(QesWriter, NamesGoIntoTheQuestion) {
  struct Case {
    const char* text;
    bool autoNames;
    const char* expected;
  } cases[] = {
      {"{Sex} <Y>", true, "Sex <Y>"},
      {"What is the age ##", true, "What {is} the {age} ##"},
      {"  {Wt} Weight ###", true, "  {Wt} Weight ###"},
      {"Age ## ##", true, "Age ## AGE1 ##"},
      {"Age of patient ##", false, "AGE of patient ##"},
  };
  for (const Case& c : cases) {
    auto df = ParseOk(c.text, c.autoNames);
    auto text = FieldsToQuestionnaire(*df, true);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.expected);
  }
}

// Made with 10-character dates, short date codes come back longer.
TEST(QesWriter, LongerCodesPushTheLineRight) {
  auto df = ParseOk("A <mm/dd> B <dd/mm/yy> ##", true, true);
  auto text = FieldsToQuestionnaire(*df, false);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "A <mm/dd/yyyy> B <dd/mm/yyyy> ##");
}

// Windows-1252 text whose bytes happen to be valid UTF-8 (C3 A9 is two
// characters in Windows-1252, one read as UTF-8) would be misread, or even
// refused, from the file: such a file is written as UTF-8 with a byte-order
// mark.
TEST(QesWriter, FileBytesReadBackAsTheText) {
  struct Case {
    const char* text;
    bool asUtf8;
  } cases[] = {
      {"Age ##", false},
      {"Caf\xE9 ##", false},                 // not UTF-8: stays Windows-1252
      {"Caf\xC3\xA9 ##", true},              // two characters, not one
      {"Mark \xEF\xBB\xBF ##", true},        // a byte-order mark U+FEFF cannot be stored
      {"\xEF\xBB\xBF\xE9 ##", true},        // leading mark, invalid UTF-8 after it
      {"\x81\xC3\xA9 ##", false},            // 81 cannot start a UTF-8 character
      {"\xC2\x81 ##", true},                 // an undefined byte is kept as well
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bytes = QuestionnaireFileBytes(c.text);
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0 && bytes != c.text, c.asUtf8);
    auto df = ParseOk(bytes);
    ASSERT_EQ(df->FieldList.size(), 1u);
    EXPECT_EQ(df->FieldList[0]->FQuestion + "##", c.text);
  }
}

TEST(QesWriter, FieldsWithoutCodeFail) {
  auto df = ParseOk("Date <dd/mm/yyyy> Time ##");
  df->FieldList[0]->FLength = 6;
  EXPECT_FALSE(FieldsToQuestionnaire(*df, false));
  df->FieldList[0]->FLength = 10;
  df->FieldList[1]->Felttype = ftTime;
  EXPECT_FALSE(FieldsToQuestionnaire(*df, false));
}

}  // namespace
}  // namespace quendra::core
