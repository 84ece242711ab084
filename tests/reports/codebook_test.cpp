// Codebook: head lines, statistics and the per-field layout on small files.

#include "reports/codebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/clock.h"
#include "core/rec/rec_file.h"
#include "exchange/export_options.h"
#include "report_rec_builder.h"

namespace quendra::reports {
namespace {

using testing::FieldDef;
using testing::Row;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteDataFile;

// Splits on CRLF and drops the separators. Empty lines inside the text stay as empty strings, so
// "a\r\n\r\nb" gives "a", "", "b". A final CRLF adds no extra line, because from then equals the
// text size and the loop stops; a last line without CRLF is still taken.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return out;
}

// The lines of one field's block, from its title to the empty line that ends it.
std::vector<std::string> FieldBlock(const std::vector<std::string>& lines, const std::string& name) {
  // rfind with position 0 matches only at the start of the line. The " -" after the name keeps a
  // short name from matching a longer one: "N -" does not match the title of a field NAME.
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(name + " -", 0) == 0; });
  // An unknown field gives an empty block, so a later count of an expected line is 0 and the check
  // fails.
  if (it == lines.end()) return {};
  // The search starts after the title. Blocks also have empty lines inside them, so an empty line
  // alone does not end one. The test for the last line must come before end + 1 is read.
  auto end = it + 1;
  // A block ends with an empty line that is followed by another title or the end.
  while (end != lines.end() && !(end->empty() && (end + 1 == lines.end() || (end + 1)->find(" --") != std::string::npos)))
    ++end;
  // The title is included; the empty line that ends the block is not.
  return {it, end};
}

// A scratch data file and the user interaction that goes with it. The members are initialised in
// the order declared, so dir must stay above path, which is built from it. ui lives as long as the
// Book, so answers set between two calls of make() reach the next one.
struct Book {
  ScratchDir dir;
  std::string path = dir.file("book.rec");
  ScriptedInteraction ui;
  // Opens the file afresh on each call, so a test may rewrite the data or check file and call
  // again. adjust changes the default options just before the report is made. The result is empty
  // both when the file does not open and when the report is not ok.
  std::vector<std::string> make(const std::function<void(exchange::ExportOptions&)>& adjust = nullptr) {
    auto df = core::NewDataFileInfo();
    df->RecFileName = path;
    df->IsReadOnly = true;
    if (!core::OpenDataFile(ui, *df)) return {};
    exchange::ExportOptions o = exchange::DefaultExportOptions(*df, exchange::ExportKind::Codebook);
    if (adjust) adjust(o);
    Report r = MakeCodebook(ui, *df, o);
    return r.ok ? Lines(r.text) : std::vector<std::string>{};
  }
};

// Builds a statistics line as the report prints it: five spaces, the label right-aligned in 18
// columns, a colon and two spaces. "range" thus gets 13 more spaces in front. Text beyond 199
// characters would be cut by the buffer.
std::string Item(const std::string& label, const std::string& value) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "     %18s:  %s", label.c_str(), value.c_str());
  return buf;
}

TEST(Codebook, SmallIntegerFieldWithAMissingValue) {
  Book b;
  // The head of the report prints the current time, so the clock is fixed before make() runs;
  // otherwise the line L[2] would change from run to run.
  core::ScopedClock clock(core::DateTime{2024, 3, 5, 9, 30, 0});
  // The last row is marked deleted: it counts in the total of 5 but not in the 4 used, and its "1"
  // does not raise the frequency of value 1.
  WriteDataFile(b.path, {{"N", core::ftInteger, 1}}, {{{"1"}}, {{"2"}}, {{"2"}}, {{""}}, {{"1"}, true}}, "Small");
  std::vector<std::string> L = b.make();
  ASSERT_FALSE(L.empty());
  EXPECT_EQ(L[0], "CODEBOOK");
  EXPECT_EQ(L[2], "Report generated          5. Mar 2024 09:30");
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Records total:            5"));
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Deleted records:          1"));
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Used in codebook:         4 records"));
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Checks applied:           No"));
  // The whole block is compared, so a line too many also fails. The empty value counts as one of
  // the 3 unique values and has its own row ".", and the percentages are of the 4 used records:
  // 1/4 is 25.0 and 2/4 is 50.0.
  const std::vector<std::string> expected = {
      "N " + std::string(76, '-') + " N",
      Item("type", core::FieldTypeName(core::ftInteger)),
      "",
      Item("missing", "1/4"),
      Item("range", "[1 ; 2]"),
      Item("unique values", "3"),
      "",
      "             tabulation:   Freq.    Pct.  Value   Label",
      "                              1    25.0       .  ",
      "                              1    25.0       1  ",
      "                              2    50.0       2  ",
  };
  EXPECT_EQ(FieldBlock(L, "N"), expected);
}

TEST(Codebook, WideNumbersGetMeanAndSpreadAndNegativeMaximum) {
  Book b;
  std::vector<Row> rows;
  // A gets -10 to -110 and F gets "-1,5" to "-11,5", written with a decimal comma although the
  // range is expected with a point.
  for (int i = 1; i <= 11; ++i) rows.push_back({{std::to_string(-i * 10), "-" + std::to_string(i) + ",5"}});
  WriteDataFile(b.path, {{"A", core::ftInteger, 4}, {"F", core::ftFloat, 6, 1}}, rows);
  std::vector<std::string> L = b.make();
  std::vector<std::string> a = FieldBlock(L, "A");
  // All values are below zero, so a maximum that started at 0 would show here as 0 instead of -10.
  EXPECT_TRUE(std::count(a.begin(), a.end(), Item("range", "[-110 ; -10]")));
  EXPECT_TRUE(std::count(a.begin(), a.end(), Item("mean", "-60.0000")));
  // The spread divides by n, not n - 1: the squared deviations from -60 add up to 11000, 11000 /
  // 11 is 1000, and its root is 31.6228.
  EXPECT_TRUE(std::count(a.begin(), a.end(), Item("std. dev.", "31.6228")));
  // Fewer than 16 distinct values: the table is shown as well.
  EXPECT_TRUE(std::count(a.begin(), a.end(), "             tabulation:   Freq.    Pct.  Value   Label"));
  std::vector<std::string> f = FieldBlock(L, "F");
  // A float field is described with the type name of an integer followed by its number of
  // decimals.
  EXPECT_TRUE(std::count(f.begin(), f.end(), Item("type", core::FieldTypeName(core::ftInteger) + "(1 decimals)")));
  EXPECT_TRUE(std::count(f.begin(), f.end(), Item("range", "[-11.5 ; -1.5]")));
  EXPECT_TRUE(std::count(f.begin(), f.end(), Item("mean", "-6.5000")));
}

TEST(Codebook, BooleanLabelsTextExamplesAndEmptyFile) {
  Book b;
  std::vector<Row> rows;
  // Of the 20 records i % 3 gives 7 times Y (0, 3 ... 18), 7 times N and 6 times empty, hence
  // 35.0, 35.0 and 30.0 percent below.
  for (int i = 0; i < 20; ++i) rows.push_back({{i % 3 == 0 ? "Y" : i % 3 == 1 ? "N" : "", "name" + std::to_string(i)}});
  WriteDataFile(b.path, {{"YN", core::ftBoolean, 1}, {"WHO", core::ftText, 8}}, rows);
  std::vector<std::string> L = b.make();
  std::vector<std::string> yn = FieldBlock(L, "YN");
  EXPECT_TRUE(std::count(yn.begin(), yn.end(), "                              6    30.0       .  missing"));
  EXPECT_TRUE(std::count(yn.begin(), yn.end(), "                              7    35.0       N  No"));
  EXPECT_TRUE(std::count(yn.begin(), yn.end(), "                              7    35.0       Y  Yes"));
  std::vector<std::string> who = FieldBlock(L, "WHO");
  // Must stop the test here: who.end() - 5 is undefined on a shorter block.
  ASSERT_GE(who.size(), 5u);
  // The examples close the block and are the first five values in record order, though the field
  // has 20 different ones.
  EXPECT_EQ(std::vector<std::string>(who.end() - 5, who.end()),
            (std::vector<std::string>{"               Examples:  name0", "                          name1",
                                      "                          name2", "                          name3",
                                      "                          name4"}));
  // A data file without records still gets its codebook.
  WriteDataFile(b.path, {{"YN", core::ftBoolean, 1}}, {});
  // With no records the percentages and the mean have nothing to divide by; the report must still
  // come out, with 0 missing of 0.
  L = b.make();
  EXPECT_TRUE(std::count(L.begin(), L.end(), Item("missing", "0/0")));
}

TEST(Codebook, RangeOfRecordsChecksAndValueLabels) {
  Book b;
  std::vector<Row> rows;
  // SEX runs 2, 3, 1, 2, 3, 1 and so on. Records 5 to 10 hold 3, 1, 2, 3, 1, 2, so each value
  // occurs twice, 33.3 percent of 6.
  for (int i = 1; i <= 12; ++i) rows.push_back({{std::to_string(i % 3 + 1), std::to_string(i)}});
  WriteDataFile(b.path, {{"SEX", core::ftInteger, 1}, {"ID", core::ftInteger, 2}}, rows);
  // The check file shares the base name of book.rec and lies beside it. The temporary stream
  // closes at the end of the statement, so the file is complete before make() reads it.
  std::ofstream(b.dir.file("book.chk")) << "LABELBLOCK\n  LABEL sex\n    1 Male\n    2 Female\n  END\nEND\n"
                                        << "SEX\n  COMMENT LEGAL USE sex\n  MUSTENTER\n  MISSINGVALUE 3\nEND\n"
                                        << "ID\n  KEY UNIQUE 1\nEND\n";
  std::vector<std::string> L = b.make([](exchange::ExportOptions& o) {
    // The limits are record numbers counted from 1, given as text, and both ends are included: 5
    // to 10 is 6 records. The fields are chosen by index from 0, so {0} leaves out ID.
    o.allRecords = false;
    o.fromRecord = "5";
    o.toRecord = "10";
    o.codebookAllChecks = true;
    o.fields = {0};
  });
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Included records:         5 - 10"));
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Used in codebook:          6 records"));
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Number of fields:         2  (only 1 is shown)"));
  std::vector<std::string> sex = FieldBlock(L, "SEX");
  EXPECT_TRUE(std::count(sex.begin(), sex.end(), Item("value labels", "sex")));
  EXPECT_TRUE(std::count(sex.begin(), sex.end(), Item("checks", "SEX")));
  EXPECT_TRUE(std::count(sex.begin(), sex.end(), std::string(26, ' ') + "  MUSTENTER"));
  // Empty values and declared missing codes are counted apart: none of the 6 is empty, while code
  // 3 occurs twice.
  EXPECT_TRUE(std::count(sex.begin(), sex.end(), Item("missing", "0/6  (3: 2)")));
  EXPECT_TRUE(std::count(sex.begin(), sex.end(), "                              2    33.3       1  Male"));
  // Value 3 has no label in the block, so its row ends after the two spaces that come before a
  // label.
  EXPECT_TRUE(std::count(sex.begin(), sex.end(), "                              2    33.3       3  "));

  // A check file with errors: the user is asked; No shows nothing, Yes leaves the checks out.
  std::ofstream(b.dir.file("book.chk")) << "SEX\n  RANGE 1\nEND\n";
  // No answer has been scripted yet, and no report comes out.
  EXPECT_TRUE(b.make().empty());
  b.ui.answers = {core::mbYes};
  L = b.make();
  EXPECT_TRUE(std::count(L.begin(), L.end(), "Checks applied:           Check file contains errors and is not applied"));
}

// Declared missing values are counted on the missing line and in the table,
// but stay out of the range, the mean and the spread.
TEST(Codebook, DeclaredMissingValuesStayOutOfTheStatistics) {
  // One data file with one field and the check file that goes with it. Each entry of lines must
  // occur somewhere in the field's block; other lines of the block are not compared. In the first
  // case the eight real weights add up to 434, so the mean is 54.25; with 999.9 counted in it
  // would be about 159.32. In the second, "999.90" must match the code 999.9 by value, not by
  // text.
  struct Case {
    const char* name;
    FieldDef field;
    std::vector<std::string> values;
    std::string check;
    std::vector<std::string> lines;
  } cases[] = {
      {"field's own code",
       {"WEIGHT", core::ftFloat, 5, 1},
       {"48.0", "60.5", "999.9", "52.0", "61.5", "50.0", "55.5", "57.0", "49.5"},
       "WEIGHT\r\n  MISSINGVALUE 999.9\r\nEND\r\n",
       {Item("missing", "0/9  (999.9: 1)"), Item("range", "[48.0 ; 61.5]"), Item("mean", "54.2500"),
        Item("std. dev.", "4.8153")}},
      {"the same number written otherwise",
       {"W", core::ftFloat, 6, 2},
       {"999.90", "1.00", "3.00"},
       "W\r\n  MISSINGVALUE 999.9\r\nEND\r\n",
       {Item("missing", "0/3  (999.9: 1)"), Item("range", "[1.00 ; 3.00]"), Item("mean", "2.0000"),
        Item("std. dev.", "1.0000")}},
      {"global codes",
       {"N", core::ftInteger, 2},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "99", "98"},
       "BEFORE FILE\r\n  MISSINGVALUE ALL 99 98\r\nEND\r\n",
       {Item("missing", "0/13  (99: 1  98: 1)"), Item("range", "[1 ; 11]"), Item("mean", "6.0000"),
        Item("std. dev.", "3.1623")}},
      {"only missing codes",
       {"WEIGHT", core::ftFloat, 5, 1},
       {"999.9", ""},
       "WEIGHT\r\n  MISSINGVALUE 999.9\r\nEND\r\n",
       {Item("missing", "1/2  (999.9: 1)"), Item("range", "[0.0 ; 0.0]"), Item("mean", "n/a")}},
      {"a date code",
       {"SEEN", core::ftDateDMY, 10},
       {"01/01/1900", "05/05/2014", "06/06/2015"},
       "SEEN\r\n  MISSINGVALUE 01/01/1900\r\nEND\r\n",
       {Item("missing", "0/3  (01/01/1900: 1)"), Item("range", "[05/05/2014 ; 06/06/2015]")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Book b;
    std::vector<Row> rows;
    for (const auto& v : c.values) rows.push_back({{v}});
    WriteDataFile(b.path, {c.field}, rows);
    // Binary mode keeps the CRLF of the check text as written on every platform.
    std::ofstream(b.dir.file("book.chk"), std::ios::binary) << c.check;
    std::vector<std::string> block = FieldBlock(b.make(), c.field.name);
    ASSERT_FALSE(block.empty());
    for (const auto& line : c.lines)
      EXPECT_TRUE(std::count(block.begin(), block.end(), line)) << line;
  }
  // The code keeps its row in the table, with its label.
  Book b;
  WriteDataFile(b.path, {{"SEX", core::ftInteger, 1}}, {{{"1"}}, {{"9"}}, {{"2"}}});
  std::ofstream(b.dir.file("book.chk"), std::ios::binary)
      << "LABELBLOCK\r\n  LABEL sex\r\n    1 Male\r\n    2 Female\r\n    9 Unknown\r\n  "
         "END\r\nEND\r\n"
      << "SEX\r\n  COMMENT LEGAL USE sex\r\n  MISSINGVALUE 9\r\nEND\r\n";
  // Code 9 stays out of the range but keeps its share of the table, 1 of 3 records or 33.3
  // percent.
  std::vector<std::string> sex = FieldBlock(b.make(), "SEX");
  EXPECT_TRUE(std::count(sex.begin(), sex.end(), Item("range", "[1 ; 2]")));
  EXPECT_TRUE(std::count(sex.begin(), sex.end(),
                         "                              1    33.3       9  Unknown"));
}

// Day 0 of the day numbers is a date like any other.
TEST(Codebook, DateRangeHoldsThe30thOfDecember1899) {
  // 30/12/1899 has day number 0, so 0 cannot also mean "no date found". The cases put day 0 at the
  // lower end, at both ends, and between days -1 and 1. Only a field without any date shows the
  // plain "[0 ; 0]".
  struct Case {
    int type;
    std::vector<std::string> values;
    std::string range;
  } cases[] = {
      {core::ftDateDMY, {"05/05/2014", "30/12/1899", "01/01/1900"}, "[30/12/1899 ; 05/05/2014]"},
      {core::ftDateMDY, {"12/30/1899"}, "[12/30/1899 ; 12/30/1899]"},
      {core::ftDateYMD, {"1899/12/29", "1899/12/30", "1899/12/31"}, "[1899/12/29 ; 1899/12/31]"},
      {core::ftDateDMY, {"", ""}, "[0 ; 0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    Book b;
    std::vector<Row> rows;
    for (const auto& v : c.values) rows.push_back({{v}});
    WriteDataFile(b.path, {{"D", c.type, 10}}, rows);
    std::vector<std::string> d = FieldBlock(b.make(), "D");
    EXPECT_TRUE(std::count(d.begin(), d.end(), Item("range", c.range)))
        << ::testing::PrintToString(d);
  }
}

// Fields come in data file order, wherever in memory the field objects lie
// and in whatever order the field numbers were ticked.
TEST(Codebook, FieldsInDataFileOrder) {
  Book b;
  const std::vector<std::string> names = {"ID", "NAME", "AGE", "CODE", "CONSENT", "WEIGHT"};
  std::vector<FieldDef> defs;
  for (const auto& n : names) defs.push_back({n, core::ftInteger, 2});
  WriteDataFile(b.path, defs, {{{"1", "2", "3", "4", "5", "6"}}});
  auto df = core::NewDataFileInfo();
  df->RecFileName = b.path;
  df->IsReadOnly = true;
  ASSERT_TRUE(core::OpenDataFile(b.ui, *df));
  // Move the fields so that the first lies highest in memory and the last lowest.
  std::vector<core::TeField> contents;
  // Copies the contents and takes the raw pointers out of their owners. Until the loop below hands
  // each pointer back once, FieldList holds null pointers and must not be used.
  std::vector<core::TeField*> places;
  for (auto& f : df->FieldList) {
    contents.push_back(*f);
    places.push_back(f.release());
  }
  // Descending addresses: the first field then gets the highest place, so any code that orders
  // fields by pointer would list them backwards.
  std::sort(places.begin(), places.end(), std::greater<>());
  for (std::size_t i = 0; i < places.size(); ++i) {
    *places[i] = contents[i];
    df->FieldList[i].reset(places[i]);
  }
  exchange::ExportOptions o = exchange::DefaultExportOptions(*df, exchange::ExportKind::Codebook);
  // The numbers are out of order and 3 comes twice; each field must still appear once, in file
  // order.
  o.fields = {5, 3, 0, 1, 4, 2, 3};
  Report r = MakeCodebook(b.ui, *df, o);
  ASSERT_TRUE(r.ok);
  std::vector<std::string> titles;
  for (const std::string& line : Lines(r.text))
    for (const auto& n : names)
      if (line.rfind(n + " -", 0) == 0) titles.push_back(n);
  EXPECT_EQ(titles, names);
}

}  // namespace
}  // namespace quendra::reports
