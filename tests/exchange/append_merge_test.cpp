// Append and merge: field lists, widths, layout, values and the join itself,
// compared with a plain nested-loop join of the same fixture records.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_support.h"
#include "core/rec/rec_writer.h"
#include "core/values/values.h"
#include "exchange/append_merge/append_merge.h"
#include "support/scripted_interaction.h"

namespace quendra::testing {
namespace {

// Builds small data files in a scratch folder, runs append or merge on them and checks the third
// file that results, together with its notes file and check file. Each test describes its input as
// field definitions and rows, which are written to disk through the library's own writer. The
// request then goes through one shared helper, and file C is read back from disk into a table of
// trimmed texts, so the checks see what was really stored. Refusals are checked by the status and
// the last message shown, and in places by what is left on disk. The merge rules are checked
// against a plain join worked out in the test itself.
struct FieldDef {
  std::string name;
  int type;
  int length;
  int decimals = 0;
  int line = 1;
  int x = 1;
};
// Values are matched to the field definitions by position, so a row needs at least one value per
// field. A shorter row would be read past its end when the file is written.
struct Row {
  std::vector<std::string> values;
  bool deleted = false;
};

// The file is made in two steps, first the header from the field list, then the records appended
// one by one through the same field objects. The ASSERT leaves only this function when it fails,
// so the calling test still runs on and will report further failures.
void MakeFile(const std::string& path, const std::vector<FieldDef>& specs, const std::vector<Row>& rows) {
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = path;
  for (const FieldDef& s : specs) {
    auto f = MakeField(s.name, s.type, s.length, s.name, s.decimals);
    f->FQuestY = f->FFieldY = s.line;
    f->FQuestX = s.x;
    // The entry column lies 8 to the right of the question. The layout checks rely on this: a
    // field with x 20 is entered at column 28 before any shift.
    f->FFieldX = s.x + 8;
    df->FieldList.push_back(std::move(f));
  }
  ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
  auto out = core::RecWriter::Append(*df);
  for (const Row& r : rows) {
    for (std::size_t i = 0; i < specs.size(); ++i) df->FieldList[i]->FFieldText = r.values[i];
    // The mark belongs to the data file object, not to a field, so it must be set anew for each
    // row. Otherwise a deleted row would pass its mark on to the next one.
    df->CurRecDeleted = r.deleted;
    core::WriteNextRecord(*df, *out);
  }
  out->Close();
}

// Owns the data file object that its fields live in. A reference from field() is therefore valid
// only as long as the table is, and the name asked for must be one the file has.
struct Table {
  std::vector<const core::TeField*> fields;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> deleted;  // each row's deletion mark
  std::unique_ptr<core::TDatafileInfo> df;
  const core::TeField& field(const std::string& name) const { return *df->GetField(name); }
};

// Uses EXPECT because googletest's ASSERT macros cannot be used in a function that returns a
// value. If no reader is obtained the loop is skipped and the table has no rows, which the
// comparisons in the tests then show.
Table ReadFile(const std::string& path) {
  ScriptedInteraction ui;
  Table t;
  t.df = core::NewDataFileInfo();
  t.df->RecFileName = path;
  t.df->IsReadOnly = true;
  EXPECT_TRUE(core::OpenDataFile(ui, *t.df));
  auto in = core::RecReader::Open(*t.df);
  while (in && core::ReadNextRecord(*t.df, *in)) {
    t.deleted.push_back(t.df->CurRecDeleted);
    std::vector<std::string> row;
    // Trimming takes off the padding to the field width, so expected rows can be written as bare
    // values. Widths have to be checked separately through FLength.
    for (const auto& f : t.df->FieldList) row.push_back(core::Trim(f->FFieldText));
    t.rows.push_back(row);
  }
  return t;
}

std::vector<std::string> Names(const Table& t) {
  std::vector<std::string> n;
  for (const auto& f : t.df->FieldList) n.push_back(core::Trim(f->FName));
  return n;
}

// The request is taken by value, so the label set here never reaches the caller's copy. Tests can
// change a field or two of their own request and run it again.
exchange::AppendMergeResult Combine(exchange::AppendMergeRequest r, ScriptedInteraction& ui) {
  r.label = "";
  return exchange::AppendMergeFiles(ui, r);
}

// Both passes write to the same c.rec and both must end in Done, so the second pass also shows
// that an existing C is replaced by a successful run.
TEST(Append, OnlyCommonOrAllFieldsOfB) {
  ScratchDir dir;
  MakeFile(dir.file("a.rec"), {{"ID", core::ftInteger, 3}, {"NAME", core::ftText, 10, 0, 2}},
           {{{"1", "Ann"}}, {{"2", "Bob"}, true}});
  MakeFile(dir.file("b.rec"), {{"ID", core::ftInteger, 5}, {"AGE", core::ftInteger, 3}},
           {{{"12345", "40"}}, {{"7", "70"}, true}});
  for (bool all : {false, true}) {
    SCOPED_TRACE(all);
    ScriptedInteraction ui;
    exchange::AppendMergeRequest r{dir.file("a.rec"), dir.file("b.rec"), dir.file("c.rec")};
    r.appendAllFields = all;
    ASSERT_EQ(Combine(r, ui).status, exchange::AppendMergeStatus::Done);
    Table c = ReadFile(dir.file("c.rec"));
    // With common fields only, AGE is dropped because A lacks it. NAME stays, since A's fields are
    // all kept, and is empty in the two records that come from B.
    if (!all) {
      EXPECT_EQ(Names(c), (std::vector<std::string>{"ID", "NAME"}));
      EXPECT_EQ(c.rows, (std::vector<std::vector<std::string>>{
                            {"1", "Ann"}, {"2", "Bob"}, {"12345", ""}, {"7", ""}}));
    } else {
      EXPECT_EQ(Names(c), (std::vector<std::string>{"ID", "NAME", "AGE"}));
      EXPECT_EQ(c.rows[2], (std::vector<std::string>{"12345", "", "40"}));
      EXPECT_EQ(c.field("AGE").FFieldY, 3);  // the line after NAME's
    }
    // The wider of the two definitions wins: ID has 3 characters in A and 5 in B. With A's width,
    // 12345 would not fit.
    EXPECT_EQ(c.field("ID").FLength, 5);
    // Deleted records of A and B keep their mark, and the summary counts them.
    EXPECT_EQ(c.deleted, (std::vector<bool>{false, true, false, true}));
    const std::string notes = ReadBytes(dir.file("c.not"));
    EXPECT_NE(notes.find("Appended and saved as:"), std::string::npos);
    EXPECT_NE(notes.find("2 records marked as deleted were copied with their mark"),
              std::string::npos)
        << notes;
  }
}

TEST(Append, WidthsDatesAndLayout) {
  ScratchDir dir;
  // F1 grows by 2 and F2 by 3 on one line; W: 5/2 and 7/1 give 8/2; DOB dmy in B, mdy in A.
  MakeFile(dir.file("a.rec"),
           {{"F1", core::ftText, 4, 0, 1, 1}, {"F2", core::ftText, 4, 0, 1, 20}, {"F3", core::ftText, 4, 0, 1, 40},
            {"W", core::ftFloat, 5, 2, 2}, {"DOB", core::ftDateMDY, 10, 0, 3}},
           {{{"a", "b", "c", "12.50", "01/31/2001"}}});
  MakeFile(dir.file("b.rec"),
           {{"F1", core::ftText, 6},
            {"F2", core::ftText, 7},
            {"F3", core::ftText, 4},
            {"W", core::ftFloat, 7, 1},
            {"DOB", core::ftDateDMY, 10}},
           {{{"x", "y", "z", "12345.5", "31/12/2001"}}, {{"p", "q", "r", "1", "30/12/1899"}}});
  ScriptedInteraction ui;
  exchange::AppendMergeRequest r{dir.file("a.rec"), dir.file("b.rec"), dir.file("c.rec")};
  // A has 2 decimals, B 1: appending A to B would lose data, this way round it widens.
  ASSERT_EQ(Combine(r, ui).status, exchange::AppendMergeStatus::Done);
  Table c = ReadFile(dir.file("c.rec"));
  // The width keeps the most digits on either side of the point: 5/2 has two before it, 7/1 has
  // five, so C needs 5 + 1 + 2 = 8. The value 12345.50 below fills that exactly.
  EXPECT_EQ(c.field("W").FLength, 8);
  EXPECT_EQ(c.field("W").FNumDecimals, 2);
  EXPECT_EQ(c.rows[1][3], "12345.50");
  // C takes the date order of A, so B's 31/12/2001 is turned round and not copied. Copied as it
  // stood, it would name month 31.
  EXPECT_EQ(c.rows[1][4], "12/31/2001");
  EXPECT_EQ(c.rows[2][4], "12/30/1899");  // day 0 is a date too
  // Each field moves right by the growth of the fields before it on its line. F1 grows from 4 to
  // 6, so F2 goes from 28 to 30; F2 grows from 4 to 7 as well, so F3 goes from 48 to 53.
  EXPECT_EQ(c.field("F2").FFieldX, 20 + 8 + 2);
  EXPECT_EQ(c.field("F3").FFieldX, 40 + 8 + 5);

  // The other way round appending is refused, merging still widens.
  ScriptedInteraction ui2;
  // With the files swapped, the first file has one decimal in W and the second has two, so a value
  // like 12.50 would lose a digit if appended.
  exchange::AppendMergeRequest back{dir.file("b.rec"), dir.file("a.rec"), dir.file("d.rec")};
  EXPECT_EQ(Combine(back, ui2).status, exchange::AppendMergeStatus::Failed);
  ASSERT_FALSE(ui2.messages.empty());
  EXPECT_NE(ui2.messages.back().text.find("Append could cause loss of data in the field W"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("d.rec")));
  // Only the merge switch and the key are added to the refused request, so the different outcome
  // comes from the kind of operation and not from the files. No F1 values agree between the files,
  // which does not matter because only the width is checked.
  back.merge = true;
  back.keyFields = {"F1"};
  ScriptedInteraction ui3;
  ASSERT_EQ(Combine(back, ui3).status, exchange::AppendMergeStatus::Done);
  EXPECT_EQ(ReadFile(dir.file("d.rec")).field("W").FLength, 8);
}

TEST(Append, RefusesIncompatibleTypesAndSameFiles) {
  ScratchDir dir;
  MakeFile(dir.file("a.rec"), {{"X", core::ftInteger, 3}}, {{{"1"}}});
  MakeFile(dir.file("b.rec"), {{"X", core::ftText, 3}}, {{{"a"}}});
  // C exists beforehand with content of its own, and the first case names it as output. A refusal
  // must come before anything is written to it.
  MakeFile(dir.file("c.rec"), {{"X", core::ftText, 3}}, {{{"keep"}}});
  const std::string before = ReadBytes(dir.file("c.rec"));
  struct Case {
    std::string a, b, c, message;
  } cases[] = {
      {"a.rec", "b.rec", "c.rec", "The fields with the name X are not compatible"},
      {"a.rec", "b.rec", "A.REC", "The three data files must be DIFFERENT files"},
      {"a.rec", "a.rec", "d.rec", "The three data files must be DIFFERENT files"},
  };
  for (const Case& k : cases) {
    ScriptedInteraction ui;
    // The entry "A.REC" in the table is turned into the path of a.rec here, so that case has C
    // equal to A, while the third case has A equal to B.
    EXPECT_EQ(Combine({dir.file(k.a), dir.file(k.b), k.c == "A.REC" ? dir.file("a.rec") : dir.file(k.c)}, ui).status,
              exchange::AppendMergeStatus::Failed);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find(k.message), std::string::npos) << ui.messages.back().text;
  }
  EXPECT_EQ(ReadBytes(dir.file("c.rec")), before);  // an existing C stays as it was
}

// Merge by ID and GRP against a nested-loop join of the same rows.
TEST(Merge, AgreesWithNestedLoopJoin) {
  ScratchDir dir;
  const std::vector<FieldDef> specA{{"ID", core::ftInteger, 3}, {"GRP", core::ftText, 2}, {"NAME", core::ftText, 8},
                                {"V", core::ftInteger, 3}};
  // B has the key fields in the other order and a wider ID, so the keys must be matched by name
  // and not by position. In the join below, B's values[1] is therefore the ID and values[0] the
  // GRP.
  const std::vector<FieldDef> specB{{"GRP", core::ftText, 2}, {"ID", core::ftInteger, 4}, {"V", core::ftInteger, 3},
                                {"AGE", core::ftInteger, 3}};
  const std::vector<Row> rowsA{{{"1", "a", "Ann", "10"}}, {{"2", "a", "Bob", "20"}}, {{"3", "b", "Cy", "30"}, true},
                               {{"4", "b", "Di", "40"}},  {{"1", "b", "Ed", "50"}}};
  const std::vector<Row> rowsB{{{"b", "1", "51", "5"}},  {{"a", "9", "99", "9"}}, {{"a", "1", "11", "1"}},
                               {{"b", "3", "31", "3"}},  {{"a", "2", "21", "2"}, true}, {{"c", "7", "71", "7"}}};
  MakeFile(dir.file("a.rec"), specA, rowsA);
  MakeFile(dir.file("b.rec"), specB, rowsB);
  for (bool allRecords : {false, true}) {
    for (bool fromB : {false, true}) {
      SCOPED_TRACE(std::to_string(allRecords) + std::to_string(fromB));
      ScriptedInteraction ui;
      exchange::AppendMergeRequest r{dir.file("a.rec"), dir.file("b.rec"), dir.file("c.rec")};
      r.merge = true;
      // The key is given as "id" while the files say "ID", so key names are found without regard
      // to case. C still shows the name as "ID".
      r.keyFields = {"id", "GRP"};
      r.mergeAllRecords = allRecords;
      r.commonFromB = fromB;
      ASSERT_EQ(Combine(r, ui).status, exchange::AppendMergeStatus::Done);
      // C: ID GRP NAME V AGE.
      std::vector<std::vector<std::string>> want;
      std::vector<bool> used(rowsB.size(), false);
      for (const Row& a : rowsA) {
        // A deleted record of A neither appears in C nor uses up its partner. Cy (3, b) is
        // deleted, so B's live record (3, b) counts as one that only B has and is added when all
        // records are wanted.
        if (a.deleted) continue;
        const Row* partner = nullptr;
        // The live rows of B have no key twice, so at most one partner is found and no break is
        // needed. B's record (2, a) is deleted, so Bob stays without partner and has an empty AGE.
        for (std::size_t j = 0; j < rowsB.size(); ++j)
          if (!rowsB[j].deleted && rowsB[j].values[1] == a.values[0] && rowsB[j].values[0] == a.values[1]) {
            partner = &rowsB[j];
            used[j] = true;
          }
        // Without a partner the common field keeps A's value.
        const std::string v = fromB && partner ? partner->values[2] : a.values[3];
        want.push_back({a.values[0], a.values[1], a.values[2], v, partner ? partner->values[3] : ""});
      }
      // The records only B has follow all of A's, in the order of file B: (9, a), (3, b), (7, c).
      // C then holds 7 records instead of 4.
      if (allRecords)
        for (std::size_t j = 0; j < rowsB.size(); ++j)
          if (!used[j] && !rowsB[j].deleted) {
            const auto& b = rowsB[j].values;
            want.push_back({b[1], b[0], "", b[2], b[3]});  // a record only B has keeps its values
          }
      Table c = ReadFile(dir.file("c.rec"));
      EXPECT_EQ(Names(c), (std::vector<std::string>{"ID", "GRP", "NAME", "V", "AGE"}));
      EXPECT_EQ(c.rows, want);
      EXPECT_EQ(c.deleted, std::vector<bool>(want.size(), false));
      const std::string notes = ReadBytes(dir.file("c.not"));
      EXPECT_NE(notes.find(std::string("are taken from file ") + (fromB ? "B" : "A")),
                std::string::npos);
      // One deleted record in each file makes the 2. A merge leaves them out, whereas append
      // copies them with their mark.
      EXPECT_NE(notes.find("2 records marked as deleted were left out"), std::string::npos)
          << notes;
    }
  }
}

// A value that crosses into a common field defined by the other file: a
// record of A without partner under "File B", and a record only B has under
// "File A" with all records.
TEST(Merge, UnpartneredValuesTakeTheFormOfCsField) {
  ScratchDir dir;
  MakeFile(dir.file("a.rec"),
           {{"ID", core::ftInteger, 3},
            {"DOB", core::ftDateMDY, 10},
            {"W", core::ftFloat, 5, 1},
            {"CODE", core::ftText, 3}},
           {{{"1", "01/31/2001", "60.5", "ab"}}, {{"2", "12/30/1899", "12.5", "cd"}}});
  MakeFile(dir.file("b.rec"),
           {{"ID", core::ftInteger, 3},
            {"DOB", core::ftDateDMY, 10},
            {"W", core::ftInteger, 3},
            {"CODE", core::ftUpperText, 3}},
           {{{"1", "28/02/2001", "61", "EF"}}, {{"7", "31/12/2001", "40", "XY"}}});
  struct Case {
    bool fromB;
    std::vector<std::vector<std::string>> rows;
    std::string note;
  } cases[] = {
      // C has B's forms: A's record 2 keeps its values, its W (12.5) cannot be an integer.
      {true,
       {{"1", "28/02/2001", "61", "EF"},
        {"2", "30/12/1899", "", "CD"},
        {"7", "31/12/2001", "40", "XY"}},
       "Values that do not fit their field in C were left empty: W (1)"},
      // C has A's forms: B's record 7 keeps its values.
      {false,
       {{"1", "01/31/2001", "60.5", "ab"},
        {"2", "12/30/1899", "12.5", "cd"},
        {"7", "12/31/2001", "40.0", "XY"}},
       "(from file B where file A has no matching record)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fromB);
    ScriptedInteraction ui;
    exchange::AppendMergeRequest r{dir.file("a.rec"), dir.file("b.rec"), dir.file("c.rec")};
    r.merge = true;
    r.keyFields = {"ID"};
    r.mergeAllRecords = true;
    r.commonFromB = k.fromB;
    ASSERT_EQ(Combine(r, ui).status, exchange::AppendMergeStatus::Done);
    EXPECT_EQ(ReadFile(dir.file("c.rec")).rows, k.rows);
    const std::string notes = ReadBytes(dir.file("c.not"));
    EXPECT_NE(notes.find(k.note), std::string::npos) << notes;
  }
}

// Records made straight from the bytes and records that need the field rules
// (a number not in its written form, here " 3.50" in a field of one decimal)
// side by side in one run, with a text running over a record line end.
TEST(Merge, ValuesInWrittenFormAndOthersGiveTheSameRecords) {
  ScratchDir dir;
  // ID and PAD take 74 characters before LONG begins, which is what brings LONG across the line
  // end.
  const std::vector<FieldDef> specA{{"ID", core::ftInteger, 4}, {"PAD", core::ftText, 70},
                                    {"LONG", core::ftText, 20}, {"W", core::ftFloat, 5, 1}};
  const std::vector<FieldDef> specB{{"ID", core::ftInteger, 4}, {"N", core::ftInteger, 3}};
  const std::vector<Row> rowsA{{{"1", "p", "runs over the line", "2.5"}},
                               {{"2", "q", "second", "3.50"}},
                               {{"3", "r", "", "-0.0"}},
                               {{"4", "s", "x", ""}}};
  MakeFile(dir.file("a.rec"), specA, rowsA);
  // B's records are in another order than A's and none has ID 3, so partners must be found by key
  // and record 3 gets an empty N.
  MakeFile(dir.file("b.rec"), specB, {{{"2", "20"}}, {{"1", "10"}}, {{"4", "-7"}}});
  ScriptedInteraction ui;
  exchange::AppendMergeRequest r{dir.file("a.rec"), dir.file("b.rec"), dir.file("c.rec")};
  r.merge = true;
  r.keyFields = {"ID"};
  ASSERT_EQ(Combine(r, ui).status, exchange::AppendMergeStatus::Done);
  Table c = ReadFile(dir.file("c.rec"));
  // The 3.50 comes out as 3.5, in the form of a field with one decimal. The -0.0 keeps its sign
  // and the empty W stays empty instead of becoming zero.
  EXPECT_EQ(c.rows, (std::vector<std::vector<std::string>>{{"1", "p", "runs over the line", "2.5", "10"},
                                                           {"2", "q", "second", "3.5", "20"},
                                                           {"3", "r", "", "-0.0", ""},
                                                           {"4", "s", "x", "", "-7"}}));
}

TEST(Merge, DuplicateKeysAndEmptyBStop) {
  ScratchDir dir;
  // Records are numbered with the deleted ones included, so the second live "2" is record 4. If
  // the deleted record took part, record 3 would be reported first as a repeat of record 1.
  MakeFile(dir.file("a.rec"), {{"ID", core::ftInteger, 3}}, {{{"1"}}, {{"2"}}, {{"1"}, true}, {{"2"}}});
  MakeFile(dir.file("b.rec"), {{"ID", core::ftInteger, 3}}, {{{"1"}}});
  MakeFile(dir.file("e.rec"), {{"ID", core::ftInteger, 3}}, {});
  ScriptedInteraction ui;
  exchange::AppendMergeRequest r{dir.file("a.rec"), dir.file("b.rec"), dir.file("c.rec")};
  r.merge = true;
  r.keyFields = {"ID"};
  EXPECT_EQ(Combine(r, ui).status, exchange::AppendMergeStatus::Failed);
  // The deleted record 3 takes no part: 4 repeats 2.
  EXPECT_NE(ui.messages.back().text.find("Key(s) in record 4 are the same as record 2"), std::string::npos)
      << ui.messages.back().text;
  EXPECT_FALSE(std::filesystem::exists(dir.file("c.rec")));
  // A still has its repeated key here, yet the message expected is the one about B, so the check
  // for an empty B must come before the one for repeated keys.
  r.fileB = dir.file("e.rec");
  ScriptedInteraction ui2;
  EXPECT_EQ(Combine(r, ui2).status, exchange::AppendMergeStatus::Failed);
  EXPECT_EQ(ui2.messages.back().text, "Data file B must contain data.");
}

TEST(AppendMerge, CheckFileCarriesBothFilesLabels) {
  ScratchDir dir;
  MakeFile(dir.file("a.rec"), {{"ID", core::ftInteger, 3}, {"SEX", core::ftInteger, 1}}, {{{"1", "1"}}});
  MakeFile(dir.file("b.rec"), {{"ID", core::ftInteger, 3}, {"ARM", core::ftInteger, 1}}, {{{"1", "2"}}});
  // The check file goes beside the data file under the same base name, and the result is likewise
  // looked for in c.chk beside c.rec.
  WriteBytes(dir.file("a.chk"), "LABELBLOCK\r\n  LABEL sexl\r\n    1 Male\r\n    2 Female\r\n  END\r\nEND\r\n\r\n"
                                "SEX\r\n  COMMENT LEGAL USE sexl\r\nEND\r\n");
  WriteBytes(dir.file("b.chk"), "LABELBLOCK\r\n  LABEL arml\r\n    1 Placebo\r\n    2 Active\r\n  END\r\nEND\r\n\r\n"
                                "ARM\r\n  COMMENT LEGAL USE arml\r\nEND\r\n");
  ScriptedInteraction ui;
  exchange::AppendMergeRequest r{dir.file("a.rec"), dir.file("b.rec"), dir.file("c.rec")};
  r.merge = true;
  r.keyFields = {"ID"};
  ASSERT_EQ(Combine(r, ui).status, exchange::AppendMergeStatus::Done) << (ui.messages.empty() ? "" : ui.messages.back().text);
  const std::string chk = ReadBytes(dir.file("c.chk"));
  // ARM exists only in B, so its line shows that a field brought in by the merge keeps its link to
  // its label set, and not just that the set was copied. Only the presence of these texts is
  // checked, not their order.
  for (const char* text : {"LABEL sexl", "Female", "LABEL arml", "Active", "COMMENT LEGAL USE arml"})
    EXPECT_NE(chk.find(text), std::string::npos) << text << "\n" << chk;
}

}  // namespace
}  // namespace quendra::testing
