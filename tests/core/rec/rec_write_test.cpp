// Record writes when the disk refuses them: silent retries, the retry
// question, and a file that keeps its previous content when the user gives up.

#include <gtest/gtest.h>

#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

using testing::MakeField;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;

// Makes the next `failures` writes fail (-1: all of them) while it lives.
class FailingWrites {
 public:
  // The hook keeps a pointer to this object and counts calls in it, so the object has to stay
  // where it is until the destructor takes the hook out again. Returning true makes the write
  // fail.
  explicit FailingWrites(int failures) : left_(failures) {
    RecStream::SetWriteFault([this](std::int64_t, std::size_t) {
      ++attempts;
      if (left_ == 0) return false;
      // Counts down only from a positive number: 2 fails two writes and lets the rest pass, while
      // -1 stays -1 and keeps failing.
      if (left_ > 0) --left_;
      return true;
    });
  }
  ~FailingWrites() { RecStream::SetWriteFault(nullptr); }
  int attempts = 0;

 private:
  int left_;
};

// Starts from a file with two saved records and a unique key on ID, and keeps the bytes of both
// files so that a test can show that nothing changed.
class RecWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    df = NewDataFileInfo();
    df->RecFileName = dir.file("w.rec");
    df->FieldList.push_back(MakeField("ID", ftInteger, 4, "Id"));
    df->FieldList.push_back(MakeField("NAME", ftText, 90, "Name"));
    ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
    ASSERT_TRUE(OpenDataFile(ui, *df));
    Put("1", "first");
    WriteRecord(ui, *df, NewRecord);
    Put("2", "second");
    WriteRecord(ui, *df, NewRecord);
    df->IndexCount = 1;
    // Keys are numbered from 1 but fields from 0, so key 1 is built on FieldList[0], the ID. It is
    // declared after both records were written, and OpenIndex has to cover them.
    df->IndexFields[1] = 0;
    df->IndexIsUnique[1] = true;
    ASSERT_TRUE(OpenIndex(ui, *df));
    before = ReadBytes(df->RecFileName);
    indexBefore = ReadBytes(df->IndexFileName);
  }
  void Put(const std::string& id, const std::string& name) {
    df->FieldList[0]->FFieldText = id;
    df->FieldList[1]->FFieldText = name;
  }

  ScratchDir dir;
  ScriptedInteraction ui;
  std::unique_ptr<TDatafileInfo> df;
  std::string before, indexBefore;
};

TEST_F(RecWrite, TwoFailuresAreRetriedWithoutAsking) {
  // Attempts 1 and 2 fail and attempt 3 succeeds, so the limit of three silent attempts is just
  // not used up.
  FailingWrites fail(2);
  Put("3", "third");
  WriteRecord(ui, *df, NewRecord);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(df->NumRecords, 3);
  EXPECT_EQ(SearchKey(*df, 1, KeyText(ftInteger, "3")), 3);
}

TEST_F(RecWrite, RetryQuestionCountsAttemptsAndYesTriesAgain) {
  // Attempts 1 to 3 fail and the question reports 3. The first Yes buys attempt 4, which fails and
  // reports 4, and the second Yes buys attempt 5, which succeeds.
  FailingWrites fail(4);
  ui.answers = {mbYes, mbYes};
  Put("3", "third");
  WriteRecord(ui, *df, NewRecord);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, Format(GetText(20460), {"3"}));
  EXPECT_EQ(ui.messages[1].text, Format(GetText(20460), {"4"}));
  EXPECT_EQ(ui.messages[0].buttons, mbYes | mbNo);
  EXPECT_EQ(ui.messages[0].kind, MsgKind::Warning);
  EXPECT_EQ(df->NumRecords, 3);
}

struct GiveUpCase {
  const char* name;
  std::int32_t record;  // NewRecord or an existing one
  int goodWritesFirst;  // writes that succeed before the disk fails (0: the index slot fails)
};

class RecWriteGiveUp : public RecWrite, public ::testing::WithParamInterface<GiveUpCase> {};

// The index slot is written before the record. With goodWritesFirst at 1 the slot is therefore
// already changed when the record fails, and giving up has to restore it too.
TEST_P(RecWriteGiveUp, NoKeepsFileAndIndexAsTheyWere) {
  const GiveUpCase& c = GetParam();
  // The disk refuses the three attempts before the question, then recovers
  // for the writes that put the previous content back.
  int writes = 0;
  RecStream::SetWriteFault([&](std::int64_t, std::size_t) {
    ++writes;
    // With goodWritesFirst at 1, write 1 passes, writes 2 to 4 fail, and from write 5 on the
    // restoring writes pass.
    return writes > c.goodWritesFirst && writes <= c.goodWritesFirst + 3;
  });
  Put("9", "changed");
  try {
    WriteRecord(ui, *df, c.record);
    ADD_FAILURE() << "write should have failed";
  } catch (const CoreError& e) {
    EXPECT_EQ(e.textNumber(), 20462);
    EXPECT_EQ(std::string(e.what()), GetText(20462));
  }
  // The hook refers to local variables of this test, so it has to go before they do.
  RecStream::SetWriteFault(nullptr);
  ASSERT_EQ(ui.messages.size(), 1u);  // asked once, answered No by default
  EXPECT_EQ(df->NumRecords, 2);
  EXPECT_EQ(ReadBytes(df->RecFileName), before);
  EXPECT_EQ(ReadBytes(df->IndexFileName), indexBefore);
  EXPECT_EQ(SearchKey(*df, 1, KeyText(ftInteger, "9")), -1);
  EXPECT_EQ(SearchKey(*df, 1, KeyText(ftInteger, "2")), 2);
  // Put left "changed" in the fields in memory, so the record is read again to see what the file
  // holds.
  ReadRecord(ui, *df, 2);
  EXPECT_EQ(df->FieldList[1]->FFieldText, "second");
}

INSTANTIATE_TEST_SUITE_P(Cases, RecWriteGiveUp,
                         ::testing::Values(GiveUpCase{"append, index fails", NewRecord, 0},
                                           GiveUpCase{"append, record fails", NewRecord, 1},
                                           GiveUpCase{"in place, index fails", 2, 0},
                                           GiveUpCase{"in place, record fails", 2, 1}));

TEST_F(RecWrite, RecordsAreKeptAcrossReopening) {
  Put("3", std::string(90, 'z'));
  df->CurRecDeleted = true;
  WriteRecord(ui, *df, NewRecord);
  EXPECT_TRUE(df->DatafileModified);
  // A second description of the same file is used, so the values compared come from disk and not
  // from the fields just written.
  auto again = NewDataFileInfo();
  again->RecFileName = df->RecFileName;
  ASSERT_TRUE(OpenDataFile(ui, *again));
  ASSERT_EQ(again->NumRecords, 3);
  ReadRecord(ui, *again, 3);
  EXPECT_TRUE(again->CurRecDeleted);
  EXPECT_EQ(again->FieldList[1]->FFieldText, std::string(90, 'z'));
  // Going back from a deleted record to a normal one shows that reading sets the mark both ways.
  ReadRecord(ui, *again, 1);
  EXPECT_FALSE(again->CurRecDeleted);
  EXPECT_EQ(again->FieldList[1]->FFieldText, "first");
}

}  // namespace
}  // namespace quendra::core
