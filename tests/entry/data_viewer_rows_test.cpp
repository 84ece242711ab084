// The rows of the data grid: labels or values, record or key order, the
// cache of decoded rows and the clipboard text of a block.
#include "entry/data_viewer_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

namespace fs = std::filesystem;

// Checks what the data grid shows and copies, on a private copy of the survey data file and its
// check file. A test changes the check file first if it needs to, then opens the data file and
// builds DataViewerRows on it, because keys and labels come in with the opening. The rows object
// works on the opened file info, so that must stay alive as long as the rows are used. Grid rows
// count from 0 and records from 1.
class DataViewerRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("quendra_viewer_rows_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "reports" / "survey.rec", dir / "survey.rec");
    fs::copy_file(fs::path(QUENDRA_FIXTURES) / "reports" / "survey.chk", dir / "survey.chk");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Adds to the end of the check file, so it has an effect only when called before Open.
  void AddNameKey() {
    std::ofstream chk(dir / "survey.chk", std::ios::app | std::ios::binary);
    chk << "\r\nNAME\r\n  KEY 1\r\nEND\r\n";
  }
  std::unique_ptr<core::TDatafileInfo> Open() {
    auto opened = OpenForViewing(ui, (dir / "survey.rec").string());
    // EXPECT is used because the fatal ASSERT cannot stand in a function that returns a value;
    // callers check the pointer themselves.
    EXPECT_TRUE(opened.df) << (ui.messages.empty() ? "" : ui.messages.back().text);
    return std::move(opened.df);
  }
  int Column(DataViewerRows& rows, const std::string& name) {
    for (int c = 0; c < rows.columnCount(); ++c)
      if (rows.field(c).FName == name) return c;
    // Records the failure and returns a valid column, so that the test can go on without reading
    // outside the grid.
    ADD_FAILURE() << name;
    return 0;
  }

  fs::path dir;
  quendra::testing::ScriptedInteraction ui;
};

TEST_F(DataViewerRowsTest, LabelsOrValuesAndDeletedRecordsShowLikeOthers) {
  auto df = Open();
  ASSERT_TRUE(df);
  DataViewerRows rows(ui, *df);
  EXPECT_EQ(rows.rowCount(), 23);
  EXPECT_EQ(rows.columnCount(), 9);
  EXPECT_EQ(rows.headerText(0), " ID ");
  EXPECT_FALSE(rows.hasKeyOrder()) << "no keys: record order only";
  int sex = Column(rows, "SEX"), name = Column(rows, "NAME");
  EXPECT_TRUE(rows.showLabels());
  EXPECT_EQ(rows.cell(0, sex), "Male");
  EXPECT_EQ(rows.cell(1, sex), "Female");
  EXPECT_EQ(rows.cell(2, sex), "") << "blank value, no label";
  rows.setShowLabels(false);
  EXPECT_EQ(rows.cell(0, sex), "1");
  EXPECT_EQ(rows.cell(0, name), "Anna");
  EXPECT_TRUE(rows.leftAligned(name));
  EXPECT_FALSE(rows.leftAligned(sex));
  // Row 5 is record 6, which is marked as deleted yet keeps its row and can be read.
  EXPECT_TRUE(rows.deleted(5));
  EXPECT_EQ(rows.cell(5, name), "Deleted");
  EXPECT_EQ(rows.recordAt(5), 6);
}

TEST_F(DataViewerRowsTest, KeyOrderFollowsTheIndex) {
  AddNameKey();
  auto df = Open();
  ASSERT_TRUE(df);
  DataViewerRows rows(ui, *df);
  ASSERT_TRUE(rows.hasKeyOrder());
  EXPECT_TRUE(rows.keyOrder()) << "key order first when there are keys";
  int name = Column(rows, "NAME");
  std::vector<std::string> names;
  for (std::int32_t r = 0; r < rows.rowCount(); ++r) names.push_back(rows.cell(r, name));
  EXPECT_EQ(names.front(), "Anna");
  // In record order the names would not need to be sorted; this holds because the rows follow the
  // key on NAME.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names[1] << " " << names[2];
  // The order can change on the same object: row 19 now means record 20, whatever the index says.
  rows.setKeyOrder(false);
  EXPECT_EQ(rows.recordAt(19), 20);
  EXPECT_EQ(rows.cell(19, name), "Tove");
}

TEST_F(DataViewerRowsTest, PickerFieldsComeFirst) {
  auto df = Open();
  ASSERT_TRUE(df);
  // Names match without regard to letter case, an unknown one is ignored, and the remaining fields
  // follow, starting with ID. No field is doubled or lost, so there are still nine columns.
  DataViewerRows rows(ui, *df, {"name", "SEX", "nosuch"});
  ASSERT_EQ(rows.columnCount(), 9);
  EXPECT_EQ(rows.field(0).FName, "NAME");
  EXPECT_EQ(rows.field(1).FName, "SEX");
  EXPECT_EQ(rows.field(2).FName, "ID");
}

TEST_F(DataViewerRowsTest, CopyOfTwoColumnsByThreeRowsGivesFourLines) {
  auto df = Open();
  ASSERT_TRUE(df);
  DataViewerRows rows(ui, *df);
  int name = Column(rows, "NAME"), sex = Column(rows, "SEX");
  // Both row numbers are included, so 0 to 2 gives three lines below the heading. Columns come in
  // the order asked for, cells are separated by tabs, and the labels are copied while they are
  // shown. The blank SEX of the third row leaves its tab at the start of the line.
  EXPECT_EQ(rows.copyText(0, 2, {sex, name}, false),
            "SEX\tNAME\r\nMale\tAnna\r\nFemale\tBo\r\n\tCarl\r\n");
  // The last argument adds a column with the record number, which is 3 for row 2.
  EXPECT_EQ(rows.copyText(2, 2, {Column(rows, "VISIT")}, true), "Rec.no.\tVISIT\r\n3\t03/03/2012\r\n");
  // A block ending in an empty cell keeps that cell.
  EXPECT_EQ(rows.copyText(2, 2, {name, sex}, false), "NAME\tSEX\r\nCarl\t\r\n");
}

TEST_F(DataViewerRowsTest, CacheKeepsRecentRowsAndStaysSmall) {
  auto df = Open();
  ASSERT_TRUE(df);
  // The last argument limits the cache to four rows.
  DataViewerRows rows(ui, *df, {}, 4);
  for (int pass = 0; pass < 3; ++pass)
    for (std::int32_t r = 0; r < 4; ++r) rows.cell(r, 0);
  // Three passes over four rows ask for twelve cells but read each record once.
  EXPECT_EQ(rows.recordsRead(), 4);
  for (std::int32_t r = 0; r < 20; ++r) rows.cell(r, 0);
  // Rows 0 to 3 are still held from the passes above, so only rows 4 to 19 are read, which makes
  // 20 in all and pushes the first rows out.
  EXPECT_EQ(rows.recordsRead(), 4 + 16);
  EXPECT_EQ(rows.cell(0, 0), "1") << "evicted row read again";
  EXPECT_EQ(rows.recordsRead(), 21);
}

TEST_F(DataViewerRowsTest, CheckFileErrorsRefuseTheFile) {
  // Names a field that the data file does not have. It must be written before the file is opened,
  // which is when the checks are applied.
  std::ofstream(dir / "survey.chk", std::ios::app) << "\r\nNOSUCHFIELD\r\n  RANGE 1 2\r\nEND\r\n";
  auto opened = OpenForViewing(ui, (dir / "survey.rec").string());
  EXPECT_FALSE(opened.df);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("Could not apply checks."), std::string::npos);
}

}  // namespace
}  // namespace quendra::entry
