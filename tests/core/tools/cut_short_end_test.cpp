// A record cut short at the end of a data file: found only when it is the
// only damage, and set aside into a side file only on the user's Yes.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"
#include "core/rec/rec_support.h"
#include "core/tools/cut_short_end.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

struct Sample {
  std::string path, bytes;
  std::int64_t offset = 0, recLength = 0;
};

// Writes a sample of five records and opens it once to learn where the records begin and how long
// one is. The tests compute their damage from these two numbers.
Sample MakeSample(const ScratchDir& dir) {
  Sample s;
  s.path = dir.file("visits.rec");
  ScriptedInteraction ui;
  SampleOptions options;
  options.records = 5;
  EXPECT_TRUE(WriteSampleDataFile(ui, s.path, options));
  auto df = NewDataFileInfo();
  df->RecFileName = s.path;
  df->IsReadOnly = true;
  EXPECT_TRUE(OpenDataFile(ui, *df));
  s.bytes = ReadBytes(s.path);
  s.offset = df->Offset;
  s.recLength = df->RecLength;
  return s;
}

// Gives -1 when the file is refused, which differs from the 0 of a file that opens without
// records.
std::int32_t Records(const std::string& path) {
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  df->IsReadOnly = true;
  return OpenDataFile(ui, *df) ? df->NumRecords : -1;
}

TEST(CutShortEnd, FoundOnlyWhenItIsTheOnlyDamage) {
  ScratchDir dir;
  const Sample s = MakeSample(dir);
  EXPECT_FALSE(FindCutShortEnd(s.path));  // whole

  // Nine bytes less leave record 5 incomplete and records 1 to 4 whole, so the cut record begins
  // four record lengths after the header.
  WriteBytes(s.path, s.bytes.substr(0, s.bytes.size() - 9));
  const auto cut = FindCutShortEnd(s.path);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->record, 5);
  EXPECT_EQ(cut->begin, s.offset + 4 * s.recLength);

  // A block of zero bytes in record 2 as well: repair is the way, not this.
  std::string zeros = s.bytes.substr(0, s.bytes.size() - 9);
  // Six bytes are replaced by six zeros, so the file length and the place of the cut stay the same
  // and the zeros are the sole difference from the case above.
  zeros.replace(static_cast<std::size_t>(s.offset + s.recLength + 3), 6, 6, '\0');
  WriteBytes(s.path, zeros);
  EXPECT_FALSE(FindCutShortEnd(s.path));
}

TEST(CutShortEnd, YesMovesTheBytesAsideNoChangesNothing) {
  ScratchDir dir;
  const Sample s = MakeSample(dir);
  const std::string damaged = s.bytes.substr(0, s.bytes.size() - 9);
  WriteBytes(s.path, damaged);
  const auto cut = FindCutShortEnd(s.path);
  ASSERT_TRUE(cut);

  ScriptedInteraction no;
  no.answers = {mbNo};
  EXPECT_FALSE(OfferToSetAsideCutShortEnd(no, s.path, *cut));
  EXPECT_EQ(ReadBytes(s.path), damaged);
  EXPECT_FALSE(fs::exists(dir.file("visits.damaged")));

  // The usual side file name is taken, so the bytes have to go to visits.2.damaged and the earlier
  // file has to keep its content.
  WriteBytes(dir.file("visits.damaged"), "from an earlier repair");
  ScriptedInteraction yes;
  yes.answers = {mbYes};
  EXPECT_TRUE(OfferToSetAsideCutShortEnd(yes, s.path, *cut));
  ASSERT_EQ(yes.messages.size(), 1u);
  EXPECT_NE(yes.messages[0].text.find("visits.2.damaged"), std::string::npos) << yes.messages[0].text;
  // The file is split at cut->begin: what lies before it stays, the rest goes to the side file,
  // and the two together are the damaged file again. What stays ends on a whole record and opens
  // with 4.
  EXPECT_EQ(ReadBytes(s.path), damaged.substr(0, static_cast<std::size_t>(cut->begin)));
  EXPECT_EQ(ReadBytes(dir.file("visits.2.damaged")), damaged.substr(static_cast<std::size_t>(cut->begin)));
  EXPECT_EQ(ReadBytes(dir.file("visits.damaged")), "from an earlier repair");
  EXPECT_EQ(Records(s.path), 4);
}

}  // namespace
}  // namespace quendra::core
