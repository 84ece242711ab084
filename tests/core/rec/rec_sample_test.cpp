// The synthetic data file: same seed, same bytes; every value fits its type;
// the keys it builds are valid.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"
#include "core/rec/rec_support.h"
#include "core/values/values.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;

TEST(RecSample, SeedFixesTheBytesAndEveryValueFitsItsType) {
  ScratchDir dir;
  ScriptedInteraction ui;
  ASSERT_TRUE(WriteSampleDataFile(ui, dir.file("a.rec"), {.records = 300, .seed = 5, .keys = true}));
  ASSERT_TRUE(WriteSampleDataFile(ui, dir.file("b.rec"), {.records = 300, .seed = 5, .keys = false}));
  ASSERT_TRUE(WriteSampleDataFile(ui, dir.file("c.rec"), {.records = 300, .seed = 6, .keys = false}));
  EXPECT_EQ(ReadBytes(dir.file("a.rec")), ReadBytes(dir.file("b.rec")));
  EXPECT_NE(ReadBytes(dir.file("a.rec")), ReadBytes(dir.file("c.rec")));
  EXPECT_EQ(ReadBytes(dir.file("a.eix")).size(), 31u * (1 + 300 * 2));

  auto df = NewDataFileInfo();
  df->RecFileName = dir.file("a.rec");
  ASSERT_TRUE(OpenDataFile(ui, *df));
  EXPECT_EQ(df->NumRecords, 300);
  EXPECT_EQ(df->NumFields, 20);
  EXPECT_GE(df->RecLength, 140u);
  for (std::int32_t r = 1; r <= df->NumRecords; ++r) {
    ReadRecord(ui, *df, r);
    for (const auto& f : df->FieldList) {
      if (!f->FFieldText.empty()) {
        EXPECT_TRUE(IsCompliant(f->FFieldText, f->Felttype)) << f->FName << " " << f->FFieldText;
      }
    }
  }
  df->IndexCount = 2;
  df->IndexFields[1] = 0;
  df->IndexIsUnique[1] = true;
  df->IndexFields[2] = 1;
  ASSERT_TRUE(OpenIndex(ui, *df));
  EXPECT_EQ(SearchKey(*df, 1, KeyText(ftIdNum, "17")), 17);
  EXPECT_TRUE(ui.messages.empty());
}

// A sample written over a data file that had an index must not leave the old
// key slots beside the new records, whatever the letter case of the index.
TEST(RecSample, ReplacingAFileRemovesItsOldIndex) {
  for (const char* indexName : {"a.eix", "A.EIX"}) {
    ScratchDir dir;
    ScriptedInteraction ui;
    ASSERT_TRUE(WriteSampleDataFile(ui, dir.file("a.rec"), {.records = 50, .seed = 5, .keys = true}));
    if (std::string(indexName) != "a.eix") std::rename(dir.file("a.eix").c_str(), dir.file(indexName).c_str());
    ASSERT_TRUE(WriteSampleDataFile(ui, dir.file("a.rec"), {.records = 20, .seed = 6, .keys = false}));
    std::ifstream left(dir.file(indexName));
    EXPECT_FALSE(left.good()) << indexName;
    ASSERT_TRUE(WriteSampleDataFile(ui, dir.file("a.rec"), {.records = 30, .seed = 7, .keys = true}));
    EXPECT_EQ(ReadBytes(dir.file("a.eix")).size(), 31u * (1 + 30 * 2));
  }
}

}  // namespace
}  // namespace quendra::core
