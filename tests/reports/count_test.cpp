// Count records by field: one table over several data files.

#include "reports/count.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "report_rec_builder.h"

namespace quendra::reports {
namespace {

using testing::FieldDef;
using testing::Row;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteDataFile;

TEST(Count, TabulatesOneFieldOverSeveralFiles) {
  ScratchDir dir;
  std::vector<FieldDef> f = {{"SITE", core::ftInteger, 2}, {"NAME", core::ftText, 6}};
  // Site 1 occurs twice and site 2 once in this file, which gives the first column of the table.
  WriteDataFile(dir.file("a.rec"), f, {{{"1", "x"}}, {{"1", "y"}}, {{"2", "z"}}});
  // Deleted records count too; a field in another position is found by name.
  WriteDataFile(dir.file("b.rec"), {{"ID", core::ftInteger, 3}, {"site", core::ftInteger, 2}},
                {{{"1", "2"}}, {{"2", "3"}, true}});
  WriteDataFile(dir.file("c.rec"), f, {});
  ScriptedInteraction ui;
  CountFileList list;
  // One string may name several files, separated by commas with or without a space. "b" has no
  // extension and is taken as b.rec.
  ASSERT_TRUE(list.add(ui, dir.file("a.rec") + ", " + dir.file("b") + "," + dir.file("c.rec")));
  EXPECT_TRUE(ui.messages.empty());
  // NAME is not in b.rec and ID only there, so SITE is left. Its match in b.rec is written "site",
  // and the name comes back as SITE.
  EXPECT_EQ(list.commonFields(), std::vector<std::string>{"SITE"});
  CountResult r = CountRecordsByField(ui, list.files(), "site");
  ASSERT_EQ(r.status, CountResult::Status::Done);
  // The file without records keeps its column. A count of zero is shown as ".", and value 3 comes
  // only from the deleted record of b.rec.
  const std::vector<std::string> expected = {
      "Count of records based on field SITE",
      "",
      "Selected files:",
      "File 1 = " + dir.file("a.rec"),
      "File 2 = " + dir.file("b.rec"),
      "File 3 = " + dir.file("c.rec") + "  CONTAINS NO RECORDS",
      "",
      "3 different values for SITE found",
      "",
      "              Files",
      "SITE          1    2    3 ",
      "--------------------------",
      "1             2    .    . ",
      "2             1    1    . ",
      "3             .    1    . ",
      "--------------------------",
  };
  EXPECT_EQ(r.lines, expected);
}

TEST(Count, TextValuesSortWithoutRegardToCaseAndWidenTheColumnUpToThirty) {
  ScratchDir dir;
  std::string longValue(34, 'w');
  // Values that differ only in case are separate rows, side by side. Capitals come first in such a
  // pair, whatever the record order: "bergen" is stored first but listed after "Bergen". The empty
  // value has a row too.
  WriteDataFile(dir.file("t.rec"), {{"CITY", core::ftText, 40}},
                {{{"bergen"}}, {{"Aarhus"}}, {{"Bergen"}}, {{"aarhus"}}, {{longValue}}, {{""}}});
  ScriptedInteraction ui;
  CountResult r = CountRecordsByField(ui, {dir.file("t.rec")}, "CITY");
  ASSERT_EQ(r.status, CountResult::Status::Done);
  // With one file ten lines come before the rows, from the title to the first rule; the last line
  // is the closing rule.
  std::vector<std::string> rows(r.lines.begin() + 10, r.lines.end() - 1);
  std::string pad(30, ' ');
  // A value shorter than 30 is padded to 30. The value of 34 letters is not cut but pushes its
  // count to the right.
  auto row = [&](const std::string& v) { return (v + pad).substr(0, std::max<std::size_t>(30, v.size())) + "    1 "; };
  EXPECT_EQ(rows, (std::vector<std::string>{row(""), row("Aarhus"), row("aarhus"), row("Bergen"), row("bergen"),
                                             row(longValue)}));
}

TEST(Count, FileListRules) {
  ScratchDir dir;
  // Eleven files, one more than the list holds.
  for (int i = 0; i < 11; ++i) WriteDataFile(dir.file("f" + std::to_string(i) + ".rec"), {{"A", core::ftInteger, 1}}, {{{"1"}}});
  ScriptedInteraction ui;
  CountFileList list;
  // The same file in another letter case takes one slot.
  std::filesystem::copy_file(dir.file("f0.rec"), dir.file("F0.REC"));
  ASSERT_TRUE(list.add(ui, dir.file("f0.rec")));
  ASSERT_TRUE(list.add(ui, dir.file("F0.REC")));
  EXPECT_EQ(list.files().size(), 1u);
  // Wrong extension and missing files are left out with a message each.
  std::filesystem::copy_file(dir.file("f1.rec"), dir.file("f1.txt"));
  // Returns true although neither file is taken; only the full list below gives false.
  EXPECT_TRUE(list.add(ui, dir.file("f1.txt") + "," + dir.file("nothere")));
  ASSERT_EQ(ui.messages.size(), 2u) << ::testing::PrintToString(ui.messageTexts());
  EXPECT_EQ(ui.messages[0].text, "Only .REC files can be evaluated");
  EXPECT_EQ(ui.messages[1].text, "Data file " + dir.file("nothere.rec") + " does not exist.");
  // f1 to f9 together with f0 fill the list to exactly ten.
  std::string nine;
  for (int i = 1; i <= 9; ++i) nine += (i > 1 ? "," : "") + dir.file("f" + std::to_string(i) + ".rec");
  EXPECT_TRUE(list.add(ui, nine));
  EXPECT_EQ(list.files().size(), 10u);
  EXPECT_FALSE(list.add(ui, dir.file("f10.rec")));
  EXPECT_EQ(ui.messages.back().text, "Max 10 files at the same time");
  // Both positions refer to the list as it was before the call. If 0 were removed first and the
  // rest moved up, 9 would be past the end.
  list.remove({0, 9});
  EXPECT_EQ(list.files().size(), 8u);
  EXPECT_EQ(list.commonFields(), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace quendra::reports
