// Record search: the criteria as typed, each operator with and without
// wildcards, the search order in every direction, the key index giving the
// same answers as reading the file, AUTOSEARCH on a data form without a
// screen, and the field list of Find field.
#include "entry/record_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/data_viewer_rows.h"
#include "entry/entry_session.h"
#include "fake_form.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;
using core::NewRecord;

// Each test works on its own copy of the survey file, in a directory named after the process and
// the test, so tests running side by side do not disturb each other.
class RecordSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quendra_record_search_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "reports" / "survey.rec", dir / "survey.rec");
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "reports" / "survey.chk", dir / "survey.chk");
  }
  void TearDown() override { fs::remove_all(dir); }

  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed opening is only
  // recorded here and null is returned. Callers must check the pointer themselves.
  std::unique_ptr<core::TDatafileInfo> Open(const std::string& name = "survey.rec") {
    auto opened = OpenForViewing(ui, (dir / name).string());
    EXPECT_TRUE(opened.df) << (ui.messages.empty() ? "" : ui.messages.back().text);
    // A member of a local object is not moved out by a plain return, and a unique_ptr cannot be
    // copied.
    return std::move(opened.df);
  }

  // The record found for `rows` from `start`, or -1; the parse error, if any, in `error`.
  std::int32_t Find(core::TDatafileInfo& df, const std::vector<CriterionRow>& rows, TFindByExOptions options,
                    std::string* error = nullptr) {
    // A parse error gives -2, apart from the -1 of a search without a hit. A case that expects -1
    // therefore fails if its criteria were refused.
    if (auto e = ParseCriteria(df, rows, options)) {
      if (error) *error = e->message;
      return -2;
    }
    // `options` is this function's own copy. The start record that a successful search writes back
    // does not reach the caller, so each call starts from what it was given.
    SearchResult r = SearchDataFile(ui, df, options, false);
    return r.outcome == SearchOutcome::Found ? r.record : -1;
  }

  fs::path dir;
  quendra::testing::ScriptedInteraction ui;
};

// With no arguments: the whole file from record 1, whole values, any letter case, deleted records
// skipped. NewRecord as the start means no record has been looked at yet.
TFindByExOptions Options(SearchDirection direction = SearchDirection::All, std::int32_t start = NewRecord,
                         bool whole = true, bool caseSensitive = false, bool ignoreDeleted = true) {
  TFindByExOptions o;
  o.direction = direction;
  o.startRecord = start;
  o.wholeWordsOnly = whole;
  o.caseSensitive = caseSensitive;
  o.ignoreDeleted = ignoreDeleted;
  return o;
}

// Records of survey.rec: 1 Anna, 2 Bo, 3 Carl (no age), 4 Dora (no weight),
// 5 Eli (age 999), 6 "Deleted" (marked), 7 Finn (weight 7,5), 8 Gus,
// 9 Hanne, ... 12 Karen, 19 Sara, 22 Anna, 23 Bo. Record 1 has no visit date.
TEST_F(RecordSearchTest, EachCriterionKind) {
  auto df = Open();
  ASSERT_TRUE(df);
  struct Case {
    const char* what;
    std::vector<CriterionRow> rows;
    TFindByExOptions options;
    std::int32_t expected;
  };
  // Expected is the first match counting from record 1, so earlier records matter too. "*ra" stops
  // at Dora (4) before Sara (19). "<10" stops at record 4, whose empty weight counts as 0, before
  // reaching the 7,5 of record 7. The pair ">7,4" and "<7.6" closes in on that 7,5 and shows that
  // comma and point are both read as the decimal sign.
  const Case cases[] = {
      {"equal, any letter case", {{"NAME", "anna"}}, Options(), 1},
      {"equal is the whole value", {{"name", "ann"}}, Options(), -1},
      {"not whole words: contains", {{"NAME", "ann"}}, Options(SearchDirection::All, NewRecord, false), 1},
      {"case-sensitive equal", {{"NAME", "Anna"}}, Options(SearchDirection::All, NewRecord, true, true), 1},
      {"case-sensitive refuses other case", {{"NAME", "anna"}}, Options(SearchDirection::All, NewRecord, true, true), -1},
      {"=. finds an empty value", {{"VISIT", "=."}}, Options(), 1},
      {"<>. finds a value", {{"VISIT", "<>."}}, Options(), 2},
      {"explicit =", {{"NAME", "=carl"}}, Options(), 3},
      {"not equal", {{"NAME", "<>Anna"}}, Options(), 2},
      {"numeric less: empty counts as 0", {{"AGE", "<5"}}, Options(), 3},
      {"numeric greater", {{"AGE", "> 100"}}, Options(), 5},
      {"decimal comma in the file", {{"WEIGHT", "<10"}}, Options(), 4},
      {"decimal comma in the criterion", {{"WEIGHT", ">7,4"}, {"WEIGHT", "<7.6"}}, Options(), 7},
      {"text greater, byte order", {{"NAME", ">S"}}, Options(), 19},
      {"text less", {{"NAME", "<B"}}, Options(), 1},
      {"begins with", {{"NAME", "ka*"}}, Options(), 12},
      {"ends with", {{"NAME", "*ra"}}, Options(), 4},
      {"contains", {{"NAME", "*ar*"}}, Options(), 3},
      {"all criteria must hold", {{"SEX", "2"}, {"SMOKER", "N"}}, Options(), 2},
      {"rows without a field are passed over", {{"", "x"}, {"NAME", "eli"}}, Options(), 5},
      {"deleted records skipped", {{"NAME", "deleted"}}, Options(), -1},
      {"deleted records searched", {{"NAME", "deleted"}}, Options(SearchDirection::All, NewRecord, true, false, false), 6},
  };
  for (const Case& c : cases) {
    std::string error;
    // The description and any parse error are printed on failure, as the line number is the same
    // for all cases.
    EXPECT_EQ(Find(*df, c.rows, c.options, &error), c.expected) << c.what << " " << error;
  }
}

TEST_F(RecordSearchTest, Directions) {
  auto df = Open();
  ASSERT_TRUE(df);
  // Matches an "a" anywhere in the name in either letter case, so Anna, Carl, Dora, Hanne and Sara
  // are hits while Bo, Eli, Finn and Gus are not.
  const std::vector<CriterionRow> hasA = {{"NAME", "*a*"}};
  // The start record itself is not looked at first: forwards from 5 begins with 6, and backwards
  // from 5 begins with 4.
  EXPECT_EQ(Find(*df, hasA, Options(SearchDirection::Forward, 5)), 9) << "Finn and Gus passed over";
  EXPECT_EQ(Find(*df, hasA, Options(SearchDirection::Backward, 5)), 4);
  EXPECT_EQ(Find(*df, hasA, Options(SearchDirection::Backward, NewRecord)), 22) << "from a new record: the last";
  EXPECT_EQ(Find(*df, hasA, Options(SearchDirection::Backward, 1)), 22) << "before record 1 comes the last";
  EXPECT_EQ(Find(*df, {{"NAME", "anna"}}, Options(SearchDirection::Forward, 22)), -1) << "forwards stops at the end";
  // Starting at 23, the search goes on past the end of the file and comes round to record 2 before
  // it would try 23 again.
  EXPECT_EQ(Find(*df, {{"NAME", "bo"}}, Options(SearchDirection::All, 23)), 2) << "all: after the last, record 1";
  EXPECT_EQ(Find(*df, {{"NAME", "bo"}}, Options(SearchDirection::All, 2)), 23);
  EXPECT_EQ(Find(*df, {{"NAME", "carl"}}, Options(SearchDirection::All, 3)), 3)
      << "all records around ends with the start record";
  // Backwards from 3 reads 2 and 1 and ends there, without coming round to 3. The jump to the last
  // record above happens because the search started at record 1.
  EXPECT_EQ(Find(*df, {{"NAME", "carl"}}, Options(SearchDirection::Backward, 3)), -1);

  // Find again goes on from the record found.
  TFindByExOptions o = Options();
  // ParseCriteria returns an error or nothing, so false means that the criteria were accepted.
  ASSERT_FALSE(ParseCriteria(*df, {{"NAME", "anna"}}, o));
  // The search gets `o` itself and stores the record found as its next start. That is how three
  // equal calls give 1, then 22, then 1 again.
  EXPECT_EQ(SearchDataFile(ui, *df, o, false).record, 1);
  EXPECT_EQ(o.startRecord, 1);
  EXPECT_EQ(SearchDataFile(ui, *df, o, false).record, 22);
  EXPECT_EQ(SearchDataFile(ui, *df, o, false).record, 1);
}

TEST_F(RecordSearchTest, CriteriaErrorsNameTheRow) {
  auto df = Open();
  ASSERT_TRUE(df);
  struct Case {
    std::vector<CriterionRow> rows;
    int row;
    std::string message;
  };
  // Typed as a*b but quoted in capitals, as these searches ignore letter case. The lines after the
  // first list the permitted wildcard forms, separated by \r.
  const std::string wildcard = core::Format(core::GetText(22410), {"A*B"}) + "\r*abcd\r*abcd*\rabcd*";
  // `row` counts from 0 in the rows as typed, so the unknown field in the second row gives 1. An
  // empty message marks criteria that must be accepted.
  const Case cases[] = {
      {{{"NAME", "x"}, {"NOPE", "1"}}, 1, core::GetText(22708) + ": NOPE"},
      {{{"NAME", "  "}}, 0, core::Format(core::GetText(22408), {"NAME"})},
      {{{"NAME", "a*b"}}, 0, wildcard},
      {{{"NAME", "<a*"}}, 0, core::Format(core::GetText(22410), {"<A*"}) + "\r*abcd\r*abcd*\rabcd*"},
      {{{"NAME", "**"}}, 0, core::Format(core::GetText(22410), {"**"}) + "\r*abcd\r*abcd*\rabcd*"},
      {{{"NAME", "x"}, {"AGE", "abc"}}, 1, core::Format(core::GetText(22412), {"ABC"})},
      {{{"AGE", "*1"}}, 0, ""},  // a number inside the wildcards is fine
  };
  for (const Case& c : cases) {
    TFindByExOptions o = Options();
    auto error = ParseCriteria(*df, c.rows, o);
    if (c.message.empty()) {
      EXPECT_FALSE(error) << error->message;
      continue;
    }
    ASSERT_TRUE(error) << c.message;
    EXPECT_EQ(error->row, c.row);
    EXPECT_EQ(error->message, c.message);
    // An error leaves no criteria behind, not even those from good rows before the bad one, such
    // as NAME in the first case.
    EXPECT_TRUE(o.criteria.empty());
  }
  // At most ten criteria are read.
  TFindByExOptions o = Options();
  std::vector<CriterionRow> many(12, CriterionRow{"NAME", "x"});
  // The twelfth row names an unknown field. Since parsing succeeds, rows after the tenth were not
  // even examined.
  many[11].field = "NOPE";
  EXPECT_FALSE(ParseCriteria(*df, many, o));
  EXPECT_EQ(o.criteria.size(), 10u);
}

TEST_F(RecordSearchTest, EmptyFileFindsNothing) {
  {
    std::ifstream in(dir / "survey.rec", std::ios::binary);
    std::ofstream out(dir / "empty.rec", std::ios::binary);
    std::string line;
    // Copies just the ten lines that come before the first record. getline removes the \n and
    // keeps the \r, so adding \n restores each line as it was. The 10 depends on the fixture:
    // another field in survey.rec would change it, and the NumRecords check below would show that.
    for (int i = 0; i < 10 && std::getline(in, line); ++i) out << line << "\n";
  }
  auto df = Open("empty.rec");
  ASSERT_TRUE(df);
  ASSERT_EQ(df->NumRecords, 0);
  const int begins = ui.progressBegins;
  EXPECT_EQ(Find(*df, {{"NAME", "anna"}}, Options()), -1);
  EXPECT_EQ(ui.progressBegins, begins);
}

// LONG starts at character 74, so four of its characters come before the line end and sixteen
// after it. "a long value here" is split as "a lo" and "ng value here", and a search that did not
// join the parts would miss it. "last" just fits before the break.
TEST_F(RecordSearchTest, FieldsRunningOverALineEnd) {
  // ID 4 + PAD 70 + LONG 20: LONG runs over the 78-character line end.
  auto df = core::NewDataFileInfo();
  df->RecFileName = (dir / "wide.rec").string();
  int line = 1;
  for (auto [name, type, length] : {std::tuple{"ID", core::ftInteger, 4}, std::tuple{"PAD", core::ftText, 70},
                                    std::tuple{"LONG", core::ftText, 20}}) {
    auto f = std::make_unique<core::TeField>();
    f->FName = name;
    f->Felttype = type;
    f->FLength = static_cast<std::uint8_t>(length);
    f->FQuestion = f->FOriginalQuest = std::string(name) + " ";
    f->FQuestX = 1;
    // Each field goes on a form line of its own. These are positions on the form and have no
    // bearing on where the stored record is broken.
    f->FQuestY = f->FFieldY = line++;
    f->FFieldX = 12;
    df->FieldList.push_back(std::move(f));
  }
  ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
  // The file is closed after creation and opened afresh, so the records are written with the field
  // positions read back from its header.
  df.reset();
  auto wide = core::NewDataFileInfo();
  wide->RecFileName = (dir / "wide.rec").string();
  ASSERT_TRUE(core::OpenDataFile(ui, *wide));
  for (const char* value : {"first value", "a long value here", "last"}) {
    // The record buffer is reused, so it is emptied first to keep values of the previous record
    // out of the next one.
    core::ClearRecord(*wide);
    wide->FieldList[0]->FFieldText = "1";
    wide->FieldList[2]->FFieldText = value;
    core::WriteRecord(ui, *wide, NewRecord);
  }
  // Closed before Open is called: in a plain assignment the new file would be opened while the old
  // one was still held.
  wide.reset();
  wide = Open("wide.rec");
  ASSERT_TRUE(wide);
  ASSERT_EQ(wide->NumRecords, 3);
  EXPECT_EQ(Find(*wide, {{"LONG", "a long value here"}}, Options()), 2);
  EXPECT_EQ(Find(*wide, {{"LONG", "*value here"}}, Options()), 2);
  EXPECT_EQ(Find(*wide, {{"LONG", "last"}}, Options()), 3) << "the last record may lack its line end";
}

TEST_F(RecordSearchTest, KeyIndexAnswersLikeTheFile) {
  core::SampleOptions sample;
  sample.records = 3000;
  ASSERT_TRUE(core::WriteSampleDataFile(ui, (dir / "sample.rec").string(), sample));
  {
    std::ofstream chk(dir / "sample.chk", std::ios::binary);
    // ID, NAME and CITY all get keys, which is what lets each set of criteria below be answered
    // from the index.
    chk << "ID\r\n  KEY UNIQUE 1\r\nEND\r\nNAME\r\n  KEY 2\r\nEND\r\nCITY\r\n  KEY 3\r\nEND\r\n";
  }
  auto df = Open("sample.rec");
  ASSERT_TRUE(df);
  ASSERT_TRUE(df->Index);
  // Taken from the key on NAME, so it is certain to occur in the file. The stored key is padded
  // with blanks, which would otherwise become part of the criterion.
  const std::string someName = core::Trim(core::ReadIndex(*df, 2, 1500));
  const std::vector<std::vector<CriterionRow>> criteria = {
      {{"NAME", someName}},
      {{"NAME", core::UpperCase(someName)}},
      {{"NAME", "smith1*"}},
      {{"NAME", "*7"}},
      {{"NAME", "<>" + someName}},
      {{"NAME", "<Garcia"}},
      {{"ID", "1234"}},
      {{"ID", ">2990"}},
      {{"NAME", someName}, {"CITY", "lyon"}},
      {{"NAME", "nobody"}},
  };
  int index = 0;
  for (const auto& rows : criteria)
    for (SearchDirection direction : {SearchDirection::Forward, SearchDirection::Backward, SearchDirection::All})
      for (std::int32_t start : {NewRecord, 1, 1500, 2999, 3000})
        for (bool caseSensitive : {false, true}) {
          TFindByExOptions keyed = Options(direction, start, true, caseSensitive);
          ASSERT_FALSE(ParseCriteria(*df, rows, keyed));
          // True when every criterion is on a field whose key can answer it. Without this check
          // both searches might read the file, and the comparison would prove nothing.
          ASSERT_TRUE(keyed.allKeys);
          // Copied before either search runs, because a hit changes startRecord. Turning allKeys
          // off forces the same criteria through the data file.
          TFindByExOptions scanned = keyed;
          scanned.allKeys = false;
          const SearchResult a = SearchDataFile(ui, *df, keyed, false);
          const SearchResult b = SearchDataFile(ui, *df, scanned, false);
          EXPECT_EQ(a.record, b.record) << rows[0].field << " " << rows[0].criterion << " direction "
                                        << static_cast<int>(direction) << " from " << start;
          index += a.record > 0;
        }
  // Ten sets of criteria, three directions, five starts and two letter case settings make 300
  // comparisons. Two searches that both find nothing also agree, so a fair number must have real
  // hits.
  EXPECT_GT(index, 40) << "the cases find records";
  // A date key is not answered from the index: its slots hold day numbers.
  TFindByExOptions o = Options();
  ASSERT_FALSE(ParseCriteria(*df, {{"BIRTH", "01/01/1990"}}, o));
  EXPECT_FALSE(o.allKeys);
}

TEST_F(RecordSearchTest, ProgressAndCancel) {
  core::SampleOptions sample;
  sample.records = 500;
  ASSERT_TRUE(core::WriteSampleDataFile(ui, (dir / "sample.rec").string(), sample));
  auto df = Open("sample.rec");
  ASSERT_TRUE(df);
  TFindByExOptions o = Options();
  // A name that does not occur makes the search read every record, which the step count relies on.
  ASSERT_FALSE(ParseCriteria(*df, {{"NAME", "nobody"}}, o));
  // Drops any steps recorded while the sample was written and opened.
  ui.progress.clear();
  const int ends = ui.progressEnds;
  EXPECT_EQ(SearchDataFile(ui, *df, o, true).outcome, SearchOutcome::NotFound);
  // 500 records with a step every 25 make 20.
  EXPECT_EQ(ui.progress.size(), 20u) << "a step every 25 records";
  EXPECT_EQ(ui.progressEnds, ends + 1);
  ui.progress.clear();
  ui.cancelAfterSteps = 3;
  EXPECT_EQ(SearchDataFile(ui, *df, o, true).outcome, SearchOutcome::Aborted);
  EXPECT_EQ(ui.progress.size(), 3u);
  // The progress display is closed after a cancelled search as well, so ends goes up once for each
  // of the two searches.
  EXPECT_EQ(ui.progressEnds, ends + 2);
}

TEST_F(RecordSearchTest, FieldSelectLines) {
  {
    // Appended, so the fixture's own checks stay. It must be written before Open, as the keys are
    // read along with the check file.
    std::ofstream chk(dir / "survey.chk", std::ios::app | std::ios::binary);
    chk << "\r\nNAME\r\n  KEY 1\r\nEND\r\n";
  }
  auto df = Open();
  ASSERT_TRUE(df);
  auto lines = FieldSelectLines(*df);
  ASSERT_EQ(lines.size(), 9u);
  // With no variable label in the file, a line is the name and two blanks, without alignment. The
  // second value is the field's index.
  EXPECT_EQ(lines[0], (std::pair<std::string, int>{"ID  ", 0}));
  EXPECT_EQ(lines[5].first, "NAME   (KEY 1)");
  // Labelling AGE also changes the line for ID, which was not touched: the names are now padded to
  // the six characters of the longest.
  df->FieldList[1]->FVariableLabel = "Age in years";
  lines = FieldSelectLines(*df);
  EXPECT_EQ(lines[1].first, "AGE    - Age in years");
  EXPECT_EQ(lines[0].first, "ID     - ID") << "names aligned to the longest";
}

// AUTOSEARCH on a form without a screen.
class AutoSearchTest : public RecordSearchTest {
 protected:
  // Switches AUTOSEARCH on directly in the field, without a check file. NAME is also the one field
  // compared, given as its number in text form.
  std::unique_ptr<EntrySession> StartEntry(core::TDatafileInfo& df, bool list) {
    const int name = df.GetFieldNumber("NAME");
    df.FieldList[static_cast<std::size_t>(name)]->FAutoSearch = true;
    df.FieldList[static_cast<std::size_t>(name)]->FAutoFields = std::to_string(name);
    df.FieldList[static_cast<std::size_t>(name)]->FAutoList = list;
    auto session = std::make_unique<EntrySession>(df, form, ui);
    // The hook replaces the list window: it keeps what would be shown and returns `pick`. Because
    // it captures the fixture, `pick` is read when the search runs and may be set after
    // StartEntry.
    session->setAutoSearchHook([this](EntrySession& s, int field) {
      AutoSearch(s, ui, field, [this](const std::vector<std::int32_t>& hits, const std::vector<std::string>& columns) {
        pickedFrom = hits;
        shownColumns = columns;
        return pick;
      });
    });
    session->begin();
    return session;
  }
  std::unique_ptr<core::TDatafileInfo> OpenForEntry() {
    auto df = Open();
    // Open gives a file for viewing, in which nothing can be typed, so the flag is cleared to let
    // the session take input.
    df->IsReadOnly = false;
    return df;
  }
  testing::FakeForm form;
  std::vector<std::int32_t> pickedFrom;
  std::vector<std::string> shownColumns;
  std::int32_t pick = 0;
};

TEST_F(AutoSearchTest, QuestionForEachHit) {
  auto df = OpenForEntry();
  auto session = StartEntry(*df, false);
  const int name = df->GetFieldNumber("NAME");
  ASSERT_TRUE(session->requestFocus(name));
  // No for record 2, Yes for record 23.
  ui.answers = {core::mbNo, core::mbYes};
  session->typeText("bo");
  session->leaveField();
  EXPECT_EQ(df->CurRecord, 23);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, core::GetText(21702));
}

TEST_F(AutoSearchTest, NoHitOrCancelKeepsTheTypedValues) {
  auto df = OpenForEntry();
  auto session = StartEntry(*df, false);
  const int name = df->GetFieldNumber("NAME"), age = df->GetFieldNumber("AGE");
  ASSERT_TRUE(session->requestFocus(name));
  session->typeText("Zed");
  session->leaveField();
  EXPECT_EQ(df->CurRecord, NewRecord);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(form.texts[name], "Zed");

  ASSERT_TRUE(session->requestFocus(name));
  // Empties the field first, since typeText adds to what is there and would search for "ZedAnna".
  session->textChanged("");
  session->typeText("Anna");
  // Cancel comes at the first hit, record 1. Its values were on the form during the question, so
  // the typed record has to be put back.
  ui.answers = {core::mbCancel};
  session->leaveField();
  EXPECT_EQ(df->CurRecord, NewRecord);
  EXPECT_EQ(df->FieldList[static_cast<std::size_t>(name)]->FFieldText, "Anna");
  EXPECT_EQ(form.texts[name], "Anna");
  EXPECT_EQ(form.texts[age], "") << "record 1's values are gone again";
  // The restored record still counts as changed, so leaving it later does not lose the typed name
  // without a question.
  EXPECT_TRUE(df->CurRecModified);
}

TEST_F(AutoSearchTest, ListPicksARecord) {
  auto df = OpenForEntry();
  auto session = StartEntry(*df, true);
  const int name = df->GetFieldNumber("NAME");
  ASSERT_TRUE(session->requestFocus(name));
  // The list gets both hits at once, records 1 and 22. Picking the second shows that the session
  // follows the choice and not the first match.
  pick = 22;
  session->typeText("anna");
  session->leaveField();
  EXPECT_EQ(pickedFrom, (std::vector<std::int32_t>{1, 22}));
  EXPECT_EQ(shownColumns.front(), "NAME");
  EXPECT_EQ(df->CurRecord, 22);
}

}  // namespace
}  // namespace quendra::entry
