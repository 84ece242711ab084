// The key index: file layout, key texts, search, sort and the uniqueness
// check, compared with plain scans of the slots on varied data.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/crypto/crypto.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

using testing::MakeField;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Checks key indexes end to end: rows go into a scratch data file, OpenIndex builds or loads the
// companion file, and the results are compared with exact bytes or with slow scans over the slots.
// The fixture's Make creates and fills the data file and then declares the keys through SetKeys;
// OpenIndex has to follow before a test searches or sorts. Records and keys count from 1, while
// field positions count from 0 and include labels. The scripted ui collects messages, so a test
// can also show that a rebuild was silent. KeyText and KeyIndex are tested without the fixture.
class Index : public ::testing::Test {
 protected:
  // A data file with fields NUM (integer), TXT (text), DAT (date dmy) and the
  // given rows, opened, with keys on the given field positions.
  void Make(const std::vector<std::array<std::string, 3>>& rows, std::vector<std::pair<int, bool>> keys) {
    // Replacing df lets one test call Make repeatedly, as the random rounds do; k.rec is then
    // created again in the same directory.
    df = NewDataFileInfo();
    df->RecFileName = dir.file("k.rec");
    df->FieldList.push_back(MakeField("NUM", ftInteger, 4, "Num"));
    // The label takes position 1 but has no column in a row, so the data fields sit at 0, 2 and 3.
    // Key positions count it too: {3, true} is a unique key on DAT.
    df->FieldList.push_back(MakeField("", ftQuestion, 0, "--"));
    df->FieldList.push_back(MakeField("TXT", ftText, 10, "Txt"));
    df->FieldList.push_back(MakeField("DAT", ftDateDMY, 10, "Dat"));
    ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
    ASSERT_TRUE(OpenDataFile(ui, *df));
    for (const auto& row : rows) {
      df->FieldList[0]->FFieldText = row[0];
      df->FieldList[2]->FFieldText = row[1];
      df->FieldList[3]->FFieldText = row[2];
      WriteRecord(ui, *df, NewRecord);
    }
    // The keys are declared only once the rows are written, so rows that break a unique key can be
    // stored first and it is the later OpenIndex that meets them.
    SetKeys(keys);
  }
  // Entry 0 of both arrays stays unused because keys count from 1: {{0, false}, {3, true}} gives
  // IndexFields[1] = 0 and IndexFields[2] = 3. Both arrays are cleared first, so a second call
  // with fewer or other keys leaves nothing of the earlier ones.
  void SetKeys(const std::vector<std::pair<int, bool>>& keys) {
    df->IndexCount = static_cast<std::uint8_t>(keys.size());
    df->IndexFields.fill(-1);
    df->IndexIsUnique.fill(false);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      df->IndexFields[i + 1] = keys[i].first;
      df->IndexIsUnique[i + 1] = keys[i].second;
    }
  }

  ScratchDir dir;
  ScriptedInteraction ui;
  std::unique_ptr<TDatafileInfo> df;
};

// A slot is 31 bytes, a length byte and 30 characters. The header's length byte is 5 for "2@0@3":
// two keys, on field positions 0 and 3. That key 2 is unique does not show in the header.
TEST_F(Index, EmptyDataFileWithTwoKeysHasOnlyTheHeaderSlot) {
  Make({}, {{0, false}, {3, true}});
  ASSERT_TRUE(OpenIndex(ui, *df));
  std::string bytes = ReadBytes(df->IndexFileName);
  ASSERT_EQ(bytes.size(), 31u);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes.substr(1, 5), "2@0@3");
  EXPECT_EQ(df->IndexFileName, dir.file("k.eix"));
}

// Numbers and dates are right-justified, so that comparing texts puts 7 before 12; other types,
// IDNUM included, are left-justified. Leading zeros and a plus sign vanish, which makes "007" and
// "7" the same key. An empty integer is all blanks, but an empty date is day 0, below 01/01/1900,
// which is day 2. Long text is cut at 30 characters, encrypted text already at 21.
TEST(IndexKeyText, FollowsTheFieldType) {
  struct Case {
    int type;
    std::string value;
    std::string key;
  } cases[] = {
      {ftInteger, "007", RightJustify("7", 30)},
      {ftInteger, "7", RightJustify("7", 30)},
      {ftInteger, "", std::string(30, ' ')},
      {ftFloat, "3.5", RightJustify("3.5", 30)},
      {ftFloat, "+12", RightJustify("12", 30)},
      {ftDateDMY, "", RightJustify("0", 30)},
      {ftDateDMY, "01/01/1900", RightJustify("2", 30)},
      {ftDateYMD, "1900/01/02", RightJustify("3", 30)},
      {ftText, "abc", LeftJustify("abc", 30)},
      {ftUpperText, std::string(35, 'A'), std::string(30, 'A')},
      {ftCrypt, "abcdefghijklmnopqrstuvwxyz", LeftJustify("abcdefghijklmnopqrstu", 30)},
      {ftIdNum, "12", LeftJustify("12", 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + " as type " + std::to_string(c.type));
    EXPECT_EQ(KeyText(c.type, c.value), c.key);
  }
}

// With the index open, WriteRecord has to update it for an appended record as well as for an
// overwritten one, and the file must match a fresh build byte for byte.
TEST_F(Index, WritesKeepTheIndexFileEqualToARebuild) {
  Make({{"1", "a", "01/02/2003"}, {"2", "b", ""}}, {{0, true}, {2, false}});
  ASSERT_TRUE(OpenIndex(ui, *df));
  df->FieldList[0]->FFieldText = "3";
  df->FieldList[2]->FFieldText = "c";
  WriteRecord(ui, *df, NewRecord);
  // The fields still hold the values of record 3 here. Without reading record 1 back, the write
  // below would give it NUM 3 as well as the new text.
  ReadRecord(ui, *df, 1);
  df->FieldList[2]->FFieldText = "changed";
  WriteRecord(ui, *df, 1);
  std::string maintained = ReadBytes(df->IndexFileName);
  // One header slot, then a slot for each of the 2 keys in each of the 3 records: 31 + 186 = 217
  // bytes.
  EXPECT_EQ(maintained.size(), 31u + 3 * 2 * 31);
  EXPECT_EQ(ReadIndex(*df, 2, 1), LeftJustify("changed", 30));
  EXPECT_EQ(FindKey(*df, 2, "CHANGED", FindDirection::Forward, 1), 1);
  // The old text of record 1 must be gone from the search, not only from the slot.
  EXPECT_EQ(FindKey(*df, 2, "a", FindDirection::Forward, 1), -1);

  // The rebuild overwrites the file, which is why its maintained bytes were saved beforehand.
  ASSERT_TRUE(BuildIndex(ui, *df));
  EXPECT_EQ(ReadBytes(df->IndexFileName), maintained);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Index, MismatchedOrDamagedIndexIsRebuiltSilently) {
  Make({{"1", "a", ""}, {"2", "b", ""}}, {{0, false}});
  ASSERT_TRUE(OpenIndex(ui, *df));
  EXPECT_EQ(ReadBytes(df->IndexFileName).substr(1, 3), "1@0");

  SetKeys({{2, false}});  // KEY 1 moves to another field
  ASSERT_TRUE(OpenIndex(ui, *df));
  EXPECT_EQ(ReadBytes(df->IndexFileName).substr(1, 3), "1@2");
  EXPECT_EQ(ReadIndex(*df, 1, 2), LeftJustify("b", 30));

  // Two records under one key make 93 bytes. Cutting at 40 leaves the header whole and 9 bytes of
  // the first slot, so the header alone cannot show the damage.
  std::string good = ReadBytes(df->IndexFileName);
  WriteBytes(df->IndexFileName, good.substr(0, 40));  // cut short
  ASSERT_TRUE(OpenIndex(ui, *df));
  EXPECT_EQ(ReadBytes(df->IndexFileName), good);

  // A differently cased companion file from Windows is found and used.
  std::filesystem::rename(df->IndexFileName, dir.file("k.EIX"));
  ASSERT_TRUE(OpenIndex(ui, *df));
  EXPECT_EQ(df->IndexFileName, dir.file("k.EIX"));
  EXPECT_TRUE(ui.messages.empty());
}

// Key 1 on the empty TXT repeats in all the records but is not unique, so it must pass. Key 2
// fails because "30" and "030" give the same integer key text.
TEST_F(Index, UniqueKeyReportsTheFirstPairByFirstRecord) {
  // Records 5 and 6 collide before record 7 repeats record 3; 3 and 7 come first.
  Make({{"1", "", ""}, {"2", "", ""}, {"30", "", ""}, {"4", "", ""}, {"50", "", ""}, {"50", "", ""},
        {"030", "", ""}, {"8", "", ""}},
       {{2, false}, {0, true}});
  EXPECT_FALSE(OpenIndex(ui, *df));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, df->RecFileName + "\r" + Format(GetText(20126), {"NUM", "3", "7"}));
  EXPECT_EQ(ui.messages[0].kind, MsgKind::Warning);
  // A refused index leaves neither a file on disk nor an index in memory.
  EXPECT_FALSE(std::filesystem::exists(df->IndexFileName));
  EXPECT_FALSE(df->Index);
}

TEST_F(Index, LetterCaseCountsForUniquenessAndSortButNotForSearch) {
  Make({{"1", "b", ""}, {"2", "B", ""}, {"3", "a", ""}, {"4", "abc", ""}, {"5", "ABC", ""}}, {{2, true}});
  ASSERT_TRUE(OpenIndex(ui, *df));
  EXPECT_TRUE(CheckUniqueKey(*df, 1));
  // The whole slot is compared without regard to case, and the lowest matching record wins: "Abc"
  // finds "abc" in record 4, not "ABC" in 5.
  EXPECT_EQ(SearchKey(*df, 1, KeyText(ftText, "Abc")), 4);
  EXPECT_EQ(SearchKey(*df, 1, "abc"), -1);  // not a 30-character key text
  EXPECT_EQ(FindKey(*df, 1, "ABC", FindDirection::Forward, 1), 4);
  // The starting record is itself a candidate, so a search from 5 can return 5. To move on to the
  // next match a caller has to start one record further.
  EXPECT_EQ(FindKey(*df, 1, "abc", FindDirection::Forward, 5), 5);
  EXPECT_EQ(FindKey(*df, 1, "abc", FindDirection::Backward, 3), -1);
  EXPECT_EQ(FindKey(*df, 1, "B", FindDirection::Backward, 5), 2);
  // Only looks at the given record and nowhere else.
  EXPECT_EQ(FindKey(*df, 1, "b", FindDirection::Only, 1), 1);
  EXPECT_EQ(FindKey(*df, 1, "b", FindDirection::Only, 3), -1);
  SortByIndex(*df);
  std::vector<std::int32_t> order;
  for (std::int32_t i = 1; i <= df->NumRecords; ++i) order.push_back(SortedRecordAt(*df, i));
  EXPECT_EQ(order, (std::vector<std::int32_t>{5, 2, 3, 4, 1}));  // "ABC" < "B" < "a" < "abc" < "b"
}

// Search, uniqueness and sort against straightforward scans over the slots.
TEST_F(Index, FastPathsAgreeWithPlainScans) {
  // The fixed seed makes each run see the same rows, so a failure can be repeated.
  std::mt19937 rng(7);
  const char* words[] = {"x", "X", "y", "yy", "Yy", "z"};
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::array<std::string, 3>> rows;
    // Between 1 and 40 rows draw on 25 numbers and 6 words. Any round with more than 6 rows must
    // therefore repeat a word, while short rounds can have unique keys.
    int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i)
      rows.push_back({std::to_string(rng() % 25), words[rng() % 6], ""});
    Make(rows, {{0, false}, {2, false}});
    ASSERT_TRUE(OpenIndex(ui, *df));
    for (int k = 1; k <= 2; ++k) {
      // First pair in order of the first record, then the second.
      std::int32_t e1 = 0, e2 = 0;
      // The test of e1 in both loops ends the scan at the first pair. Records start at 1, so 0 can
      // stand for no pair, and f1 and f2 must stay 0 then too.
      for (std::int32_t a = 1; a <= n && !e1; ++a)
        for (std::int32_t b = a + 1; b <= n && !e1; ++b)
          if (ReadIndex(*df, k, a) == ReadIndex(*df, k, b)) e1 = a, e2 = b;
      std::int32_t f1 = 0, f2 = 0;
      EXPECT_EQ(CheckUniqueKey(*df, k, &f1, &f2), e1 == 0);
      EXPECT_EQ(f1, e1);
      EXPECT_EQ(f2, e2);
      for (std::int32_t r = 1; r <= n; ++r) {
        // SearchKey gets the full padded text, in upper case to show that case is ignored.
        std::string probe = UpperCase(ReadIndex(*df, k, r));
        std::int32_t expected = -1;
        for (std::int32_t s = 1; s <= n && expected < 0; ++s)
          if (UpperCase(ReadIndex(*df, k, s)) == probe) expected = s;
        EXPECT_EQ(SearchKey(*df, k, probe), expected);
        // FindKey takes the text without padding, as a user would type it; for the right-justified
        // NUM key the blanks removed are leading ones.
        std::string trimmed = Trim(probe);
        std::int32_t from = 1 + static_cast<std::int32_t>(rng() % n), fwd = -1, back = -1;
        for (std::int32_t s = from; s <= n && fwd < 0; ++s)
          if (UpperCase(Trim(ReadIndex(*df, k, s))) == trimmed) fwd = s;
        for (std::int32_t s = from; s >= 1 && back < 0; --s)
          if (UpperCase(Trim(ReadIndex(*df, k, s))) == trimmed) back = s;
        EXPECT_EQ(FindKey(*df, k, trimmed, FindDirection::Forward, from), fwd);
        EXPECT_EQ(FindKey(*df, k, trimmed, FindDirection::Backward, from), back);
      }
    }
    SortByIndex(*df);
    // Neighbours may be equal, so the order among records with the same combined key is left open.
    for (std::int32_t i = 1; i < n; ++i)
      EXPECT_LE(CombinedKey(*df, SortedRecordAt(*df, i)), CombinedKey(*df, SortedRecordAt(*df, i + 1)));
    // Order alone would also hold for a list repeating one record. Sorted, the record numbers must
    // be exactly 1 to n.
    std::vector<std::int32_t> all;
    for (std::int32_t i = 1; i <= n; ++i) all.push_back(SortedRecordAt(*df, i));
    std::sort(all.begin(), all.end());
    for (std::int32_t i = 1; i <= n; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i - 1)], i);
  }
}

TEST_F(Index, EncryptedKeysAreStoredEncryptedAndSearchedPlain) {
  // Passwords remembered from elsewhere in the process must not influence this test.
  ForgetAllPasswords();
  df = NewDataFileInfo();
  df->RecFileName = dir.file("e.rec");
  df->FieldList.push_back(MakeField("E", ftCrypt, 40, "Secret"));
  df->Key = SecretString("secret1");
  ASSERT_EQ(CreateDataFile(ui, *df), CreateResult::Created);
  ui.passwords.push_back("secret1");
  ASSERT_TRUE(OpenDataFile(ui, *df));
  for (const char* v : {"alpha", "beta"}) {
    df->FieldList[0]->FFieldText = v;
    WriteRecord(ui, *df, NewRecord);
  }
  // The first two records enter the index through the build in OpenIndex and "gamma" through
  // WriteRecord, so both paths have to encrypt.
  SetKeys({{0, true}});
  ASSERT_TRUE(OpenIndex(ui, *df));
  df->FieldList[0]->FFieldText = "gamma";
  WriteRecord(ui, *df, NewRecord);
  std::string bytes = ReadBytes(df->IndexFileName);
  // With a single key, record r starts at byte 31 * r after the header slot; the extra 1 skips the
  // length byte. "beta" thus lies at byte 63.
  EXPECT_EQ(bytes.substr(31 * 2 + 1, 30), LeftJustify(EncryptText("beta", "secret1"), 30));
  EXPECT_EQ(bytes.substr(31 * 3 + 1, 30), LeftJustify(EncryptText("gamma", "secret1"), 30));
  EXPECT_EQ(SearchKey(*df, 1, KeyText(ftCrypt, "BETA")), 2);
  ASSERT_TRUE(OpenIndex(ui, *df));  // reload decrypts what the file holds
  EXPECT_EQ(ReadIndex(*df, 1, 3), LeftJustify("gamma", 30));
}


// The search kept up to date through slot changes, growth and shrinking
// (shared and single entries, removals, the table growing) against plain scans.
TEST(KeyIndexLookup, FollowsEveryChangeOfTheSlots) {
  std::mt19937 rng(11);
  const char* words[] = {"a", "A", "b", " b", "c", "dd", "Dd", "", "e", "f"};
  KeyIndex index(1, 0);
  auto scanWhole = [&](const std::string& v) {
    for (std::int32_t r = 1; r <= index.records(); ++r)
      if (UpperCase(std::string(index.Slot(1, r))) == UpperCase(v)) return r;
    return -1;
  };
  // The two bounds serve both directions: a forward scan ends above the last record, a backward
  // one below record 1.
  auto scanTrimmed = [&](const std::string& v, std::int32_t from, bool backward) {
    for (std::int32_t r = from; r >= 1 && r <= index.records(); r += backward ? -1 : 1)
      if (UpperCase(Trim(std::string(index.Slot(1, r)))) == UpperCase(v)) return r;
    return -1;
  };
  for (int step = 0; step < 3000; ++step) {
    // Two draws in ten add 1 to 3 slots, about 1200 over 3000 steps, while shrinking is rare and
    // removes 2 at most. That is what carries the count past 1024. An empty index must grow first,
    // because the other branches need a record to work on.
    const unsigned op = rng() % 10;
    if (op < 2 || index.records() == 0) {
      index.Grow(1 + static_cast<std::int32_t>(rng() % 3));
    } else if (op == 2 && step % 7 == 0) {
      // Shrink takes the number of records to keep, not the number to remove.
      index.Shrink(index.records() - static_cast<std::int32_t>(rng() % 3));
    } else {
      // Unique texts as well, so most entries stand alone as keys usually do.
      std::int32_t r = 1 + static_cast<std::int32_t>(rng() % index.records());
      index.SetSlot(1, r, rng() % 2 ? std::string(words[rng() % 10]) : "k" + std::to_string(rng() % 5000));
    }
    // The scans are linear, so they run on every 25th step only; the changes in between pile up
    // before the next comparison.
    if (step % 25 != 0 || index.records() == 0) continue;
    for (int probe = 0; probe < 20; ++probe) {
      // Odd probes take a word that may be absent, even ones a text that some slot holds now, so
      // misses and hits are both covered.
      std::string v = probe % 2 ? std::string(words[rng() % 10])
                                : std::string(index.Slot(1, 1 + static_cast<std::int32_t>(rng() % index.records())));
      ASSERT_EQ(index.FindWhole(1, v), scanWhole(v)) << "step " << step << " '" << v << "'";
      // " b" and "b" differ as whole texts but are the same once trimmed, so the two searches can
      // give different records for one probe.
      std::string t = Trim(v);
      std::int32_t from = 1 + static_cast<std::int32_t>(rng() % index.records());
      ASSERT_EQ(index.FindTrimmed(1, t, from, false), scanTrimmed(t, from, false)) << step;
      ASSERT_EQ(index.FindTrimmed(1, t, from, true), scanTrimmed(t, from, true)) << step;
    }
  }
  EXPECT_GT(index.records(), 1024);  // enough records for the table to have grown
}

}  // namespace
}  // namespace quendra::core
