// Repair of damaged data files: damaged copies of one valid sample file, the
// records that come back, the bytes left out, the refusal that names the place.

#include "core/tools/repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/index/key_index.h"
#include "core/qes/text_measure.h"
#include "core/rec/rec_damage.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_sample.h"
#include "core/rec/rec_support.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "support/scripted_interaction.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

constexpr int kRecords = 12;

// The valid file cut into its header and its records.
struct Valid {
  std::string bytes, header;
  std::vector<std::string> records;  // records[i] is record i + 1
  std::int64_t offset = 0;
  std::int64_t recLength = 0;
  // Gives the file position of a byte inside a record, with records counted from 1 and bytes from
  // 0. With records of 144 bytes, at(4, 50) is the offset plus 3 * 144 + 50 = 482.
  std::int64_t at(int record, std::int64_t byte = 0) const {
    return offset + (record - 1) * recLength + byte;
  }
};

// Writes the sample and opens it read-only, because the header length and record length come from
// the opened description. The bytes are then cut by these numbers, so header and records joined
// give the file again. With keys set, an index file is made beside it.
Valid MakeValid(const ScratchDir& dir, bool keys = false) {
  const std::string path = dir.file("valid.rec");
  ScriptedInteraction ui;
  SampleOptions options;
  options.records = kRecords;
  options.keys = keys;
  EXPECT_TRUE(WriteSampleDataFile(ui, path, options));
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  df->IsReadOnly = true;
  EXPECT_TRUE(OpenDataFile(ui, *df));
  Valid v;
  v.bytes = ReadBytes(path);
  v.offset = df->Offset;
  v.recLength = df->RecLength;
  v.header = v.bytes.substr(0, static_cast<std::size_t>(v.offset));
  for (int r = 1; r <= kRecords; ++r)
    v.records.push_back(
        v.bytes.substr(static_cast<std::size_t>(v.at(r)), static_cast<std::size_t>(v.recLength)));
  return v;
}

// The opened file passes what verification asks of a data file: it opens,
// holds `records` whole records, all of them readable, no damage anywhere.
void ExpectSound(const std::string& path, std::int32_t records) {
  ScriptedInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  df->IsReadOnly = true;
  df->SkipPassword = true;
  // A failed ASSERT leaves this helper and not the calling test, which goes on with its next
  // check.
  ASSERT_TRUE(OpenDataFile(ui, *df)) << (ui.messages.empty() ? "" : ui.messages[0].text);
  EXPECT_EQ(df->NumRecords, records);
  EXPECT_FALSE(FindFirstDamage(*df));
  auto in = RecReader::Open(*df);
  ASSERT_TRUE(in);
  std::int32_t n = 0;
  while (ReadNextRecord(*df, *in)) ++n;
  EXPECT_EQ(n, records);
}

// One kind of damage and what repair must make of it. The damage is a function of the valid file
// because its positions depend on the header length, which is known once the sample has been
// written.
struct RepairCase {
  const char* name;
  std::function<std::string(const Valid&)> damage;
  RepairCode code;
  std::vector<int> kept;  // original record numbers the new file must hold, in order
  std::function<DamagePlace(const Valid&)> first;  // the first damaged place
};

// Lists the records from 1 to 12 without the lost ones, in rising order, which is also the order
// the new file must have. An empty list of losses gives all twelve.
std::vector<int> AllBut(std::initializer_list<int> lost) {
  std::vector<int> kept;
  for (int r = 1; r <= kRecords; ++r)
    if (std::find(lost.begin(), lost.end(), r) == lost.end()) kept.push_back(r);
  return kept;
}

// The byte numbers below follow from the layout of a record: bytes 0 to 77 are data, 78 is the
// mark, 79 and 80 are CR LF, and the second line takes bytes 81 to 143. A cut is reported at the
// start of its record, while a bad byte is reported where it stands.
const RepairCase kCases[] = {
    {"intact", [](const Valid& v) { return v.bytes; }, RepairCode::Intact, AllBut({}),
     [](const Valid&) { return DamagePlace{}; }},
    {"last line end missing, end-of-file mark",
     [](const Valid& v) { return v.bytes.substr(0, v.bytes.size() - 2) + "\x1a"; },
     RepairCode::Intact, AllBut({}), [](const Valid&) { return DamagePlace{}; }},
    {"cut mid-line",
     [](const Valid& v) { return v.bytes.substr(0, static_cast<std::size_t>(v.at(8, 40))); },
     RepairCode::Recovered, AllBut({8, 9, 10, 11, 12}),
     [](const Valid& v) {
       return DamagePlace{DamageKind::CutShort, 8, 0, v.at(8)};
     }},
    {"cut after a line end",
     [](const Valid& v) { return v.bytes.substr(0, static_cast<std::size_t>(v.at(12, 81))); },
     RepairCode::Recovered, AllBut({12}),
     [](const Valid& v) {
       // The cut falls between the two lines of record 12. The file ends in a proper line end, yet
       // the record lacks its second line and is lost.
       return DamagePlace{DamageKind::CutShort, 12, 0, v.at(12)};
     }},
    {"zero block over two records",
     [](const Valid& v) {
       std::string b = v.bytes;
       // From byte 50, record 4 has 94 bytes left, so the other 106 zeros run into record 5.
       // Record 6 begins beyond them and is whole.
       b.replace(static_cast<std::size_t>(v.at(4, 50)), 200, 200, '\0');
       return b;
     },
     RepairCode::Recovered, AllBut({4, 5}),
     [](const Valid& v) {
       return DamagePlace{DamageKind::BadBytes, 4, 0, v.at(4, 50)};
     }},
    {"zeros after the last record (power lost while growing)",
     [](const Valid& v) { return v.bytes + std::string(4096, '\0'); }, RepairCode::Recovered,
     AllBut({}),
     [](const Valid& v) {
       // Record 13 is one past the last. No record is lost, but the zeros count as damage and go
       // to the side file.
       return DamagePlace{DamageKind::BadBytes, 13, 0, v.at(13)};
     }},
    {"lost line end",
     [](const Valid& v) {
       std::string b = v.bytes;
       // Taking out CR LF moves all later bytes forward by two, so records 7 to 12 no longer stand
       // at multiples of the record length and have to be found again.
       b.erase(static_cast<std::size_t>(v.at(6, 79)), 2);
       return b;
     },
     RepairCode::Recovered, AllBut({6}),
     [](const Valid& v) {
       return DamagePlace{DamageKind::LostLineEnd, 6, 0, v.at(6, 79)};
     }},
    {"doubled line",
     [](const Valid& v) {
       std::string b = v.bytes;
       // The copy of the first line stands where the 63 bytes of the second line belong. It is 81
       // bytes long, so the line length gives it away, and the place reported is the start of the
       // record.
       b.insert(static_cast<std::size_t>(v.at(6, 81)),
                b.substr(static_cast<std::size_t>(v.at(6)), 81));
       return b;
     },
     // The surplus copy of the line is left out; record 6 itself is whole.
     RepairCode::Recovered, AllBut({}),
     [](const Valid& v) {
       return DamagePlace{DamageKind::LineLength, 6, 0, v.at(6)};
     }},
    {"damaged mark",
     [](const Valid& v) {
       std::string b = v.bytes;
       // Just the mark is changed: lengths and line ends still fit, so the mark itself has to be
       // checked.
       b[static_cast<std::size_t>(v.at(9, 78))] = 'x';
       return b;
     },
     RepairCode::Recovered, AllBut({9}),
     [](const Valid& v) {
       return DamagePlace{DamageKind::BadMark, 9, 0, v.at(9, 78)};
     }},
    {"damaged first record",
     [](const Valid& v) {
       std::string b = v.bytes;
       b[static_cast<std::size_t>(v.at(1, 10))] = '\0';
       return b;
     },
     RepairCode::Recovered, AllBut({1}),
     [](const Valid& v) {
       return DamagePlace{DamageKind::BadBytes, 1, 0, v.at(1, 10)};
     }},
    {"every record damaged",
     [](const Valid& v) {
       std::string b = v.bytes;
       // Byte 100 lies in the second line, so a record is lost although its first line is good.
       // Nothing is kept, but the header can be read, and a new file with the header alone is
       // still written.
       for (int r = 1; r <= kRecords; ++r) b[static_cast<std::size_t>(v.at(r, 100))] = '\0';
       return b;
     },
     RepairCode::Nothing,
     {},
     [](const Valid& v) {
       return DamagePlace{DamageKind::BadBytes, 1, 0, v.at(1, 100)};
     }},
    {"only a header",
     [](const Valid& v) { return v.header; },
     RepairCode::Intact,
     {},
     [](const Valid&) { return DamagePlace{}; }},
};

TEST(Repair, KeepsExactlyTheIntactRecordsAndSavesTheRest) {
  ScratchDir dir;
  const Valid v = MakeValid(dir);
  // The damage functions use fixed byte numbers inside a record, so another record length would
  // make the cases test something else than their names say.
  ASSERT_EQ(v.recLength, 144) << "the cases assume records of two lines";
  for (const RepairCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = c.damage(v);
    const std::string rec = dir.file("damaged.rec"), out = dir.file("out.rec");
    const std::string side = dir.file("out.damaged");
    WriteBytes(rec, damaged);
    // The cases share their file names. A side file left by the case before would make an
    // undamaged case fail its check that none exists.
    fs::remove(out);
    fs::remove(side);

    ScriptedInteraction ui;
    RepairResult r = RepairDataFile(ui, rec, out);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(ReadBytes(rec), damaged) << "the damaged file was changed";
    const DamagePlace want = c.first(v);
    EXPECT_EQ(r.firstDamage.kind, want.kind);
    EXPECT_EQ(r.firstDamage.record, want.record);
    EXPECT_EQ(r.firstDamage.offset, want.offset);

    ASSERT_TRUE(r.written);
    std::string expected = v.header;
    // The expected bytes are those of the valid file. In the case that ends without its last CR
    // LF, repair therefore has to put the line end back.
    for (int k : c.kept) expected += v.records[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(ReadBytes(out), expected);
    EXPECT_EQ(r.keptRecords, static_cast<std::int64_t>(c.kept.size()));
    ExpectSound(out, static_cast<std::int32_t>(c.kept.size()));

    // The side file holds exactly the stretches left out, in order, and the
    // stretches cover the record area without gap or overlap.
    std::string left;
    std::int64_t pos = v.offset;
    for (const RepairStretch& s : r.stretches) {
      // A stretch has to begin where the one before it ended, starting at the end of the header. A
      // gap would be bytes that vanished, an overlap bytes that were used twice.
      EXPECT_EQ(s.begin, pos);
      pos = s.end;
      if (!s.kept) {
        // The place in the side file is the sum of the stretches left out so far: if the first of
        // them has 200 bytes, the next one starts at 200.
        EXPECT_EQ(s.sideOffset, static_cast<std::int64_t>(left.size()));
        left += damaged.substr(static_cast<std::size_t>(s.begin),
                               static_cast<std::size_t>(s.end - s.begin));
      }
    }
    // A closing end-of-file mark is no part of the record area, so the last stretch ends one byte
    // before it.
    const std::int64_t recordBytesEnd = static_cast<std::int64_t>(damaged.size()) -
                                        (!damaged.empty() && damaged.back() == '\x1a' ? 1 : 0);
    if (!r.stretches.empty()) {
      EXPECT_EQ(pos, recordBytesEnd);
    }
    // An expected place converts to false when it is empty, which stands for a file without damage
    // and so without a side file.
    if (want) {
      EXPECT_EQ(r.sideFileName, side);
      EXPECT_EQ(ReadBytes(side), left);
      EXPECT_FALSE(left.empty());
    } else {
      EXPECT_FALSE(fs::exists(side));
    }

    // Opening the damaged file: refused when its size is not whole, and the
    // refusal names the first damaged place and the repair.
    ScriptedInteraction openUi;
    auto df = NewDataFileInfo();
    df->RecFileName = rec;
    df->IsReadOnly = true;
    // Damage that keeps the file size, such as a changed mark, may let the file open, and then
    // there is no refusal text to compare.
    if (!OpenDataFile(openUi, *df)) {
      ASSERT_EQ(openUi.messages.size(), 1u);
      EXPECT_EQ(openUi.messages[0].text,
                Format(GetText(20118), {rec}) + DamageRefusalText(rec, want));
      EXPECT_NE(openUi.messages[0].text.find("repair"), std::string::npos);
    }
  }
}

struct UnreadableCase {
  const char* name;
  std::function<std::string(const Valid&)> damage;
  std::int32_t line;  // the header line named
};

TEST(Repair, AnUnreadableHeaderRecoversNothingAndSaysHowToGoOn) {
  ScratchDir dir;
  const Valid v = MakeValid(dir);
  const std::size_t line3 = v.bytes.find('\n', v.bytes.find('\n') + 1) + 1;
  const UnreadableCase cases[] = {
      {"empty file", [](const Valid&) { return std::string(); }, 1},
      {"zeros over the first line",
       [](const Valid& v) {
         std::string b = v.bytes;
         b.replace(0, 4, 4, '\0');
         return b;
       },
       1},
      {"zeros over a field line's numbers",
       [line3](const Valid& v) {
         std::string b = v.bytes;
         // Twenty zeros replace twenty bytes, so the line keeps its length and the numbers after
         // the field name are what is lost.
         b.replace(line3 + 14, 20, 20, '\0');
         return b;
       },
       3},
      {"a zero byte in a question text",
       [line3](const Valid& v) {
         std::string b = v.bytes;
         // The byte before the CR is the last one of the question text. One zero there is enough
         // to make the header count as unreadable, although all the numbers are intact.
         b[b.find('\r', line3) - 1] = '\0';
         return b;
       },
       3},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = c.damage(v);
    const std::string rec = dir.file("damaged.rec"), out = dir.file("out.rec");
    WriteBytes(rec, damaged);
    ScriptedInteraction ui;
    RepairResult r = RepairDataFile(ui, rec, out);
    EXPECT_EQ(r.code, RepairCode::Nothing);
    // Without a header there is nothing to put in front of records, so no new file appears, unlike
    // the case above where a readable header is written without records.
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.firstDamage.kind, DamageKind::HeaderLine);
    EXPECT_EQ(r.firstDamage.line, c.line);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(dir.file("out.damaged")));
    EXPECT_EQ(ReadBytes(rec), damaged);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find(Format(GetText(20180), {rec})), std::string::npos);
  }
}

TEST(Repair, LeavesTheOriginalAndItsCompanionsAloneAndBuildsTheIndex) {
  ScratchDir dir;
  const Valid v = MakeValid(dir, true);
  const std::string rec = dir.file("valid.rec"), index = dir.file("valid.eix"),
                    notes = dir.file("valid.not");
  ASSERT_TRUE(fs::exists(index));
  // The last 30 bytes belong to the second line of record 12, so 11 records remain for the new
  // file and its index.
  std::string damaged = v.bytes.substr(0, v.bytes.size() - 30);
  WriteBytes(rec, damaged);
  WriteBytes(notes, "a note\r\n");
  const std::string indexBytes = ReadBytes(index);
  const std::string out = dir.file("new.rec");
  // An index of the new name already exists and does not belong to the new file, so repair has to
  // replace it.
  WriteBytes(dir.file("new.eix"), "stale");

  ScriptedInteraction ui;
  RepairResult r = RepairDataFile(ui, rec, out);
  EXPECT_EQ(r.code, RepairCode::Recovered);
  EXPECT_TRUE(r.indexBuilt);
  EXPECT_EQ(ReadBytes(rec), damaged);
  EXPECT_EQ(ReadBytes(index), indexBytes);
  EXPECT_EQ(ReadBytes(notes), "a note\r\n");
  // The new index is the one the keys of the original give for 11 records.
  const std::string built = ReadBytes(dir.file("new.eix"));
  EXPECT_EQ(built, indexBytes.substr(0, built.size()));
  // The new index holds 11 records and equals the beginning of the old one. It therefore ends
  // where the slot of record 12 would begin, which is what SlotOffset gives here.
  EXPECT_EQ(built.size(), static_cast<std::size_t>(SlotOffset(2, kRecords)));

  // The damaged file itself, or a side file of its name, is never a target.
  for (const std::string& target : {rec, dir.file("valid.other")}) {
    ScriptedInteraction refusal;
    const std::string sideClash = dir.file("valid.damaged");
    WriteBytes(sideClash, damaged);
    // The first round repairs valid.rec onto itself. The second reads valid.damaged and writes
    // valid.other, whose side file would also be called valid.damaged and would replace the input.
    // Both have to be refused with the files unchanged.
    RepairResult again = RepairDataFile(refusal, target == rec ? rec : sideClash, target);
    EXPECT_EQ(again.code, RepairCode::Nothing);
    EXPECT_FALSE(again.written);
    EXPECT_EQ(ReadBytes(rec), damaged);
    EXPECT_EQ(ReadBytes(sideClash), damaged);
  }
}

}  // namespace
}  // namespace quendra::core

namespace quendra::core {
namespace {

// When every line of a record is full, the start of any line looks like the
// start of a record; after damage the records must come back whole, not
// shifted by a line.
TEST(Repair, RecordsOfFullLinesComeBackWholeAfterDamage) {
  ScratchDir dir;
  // The field is 156 characters long, exactly two lines of 78. With the mark and CR LF a line has
  // 81 bytes and a record 162, so both lines of a record look alike in form.
  const std::string header = "1 1\r\n_T             1   1  30   3   1   1 156 112 T\r\n";
  std::vector<std::string> records;
  // Record 1 is a line of "a" and a line of "A", record 2 the same with "b" and "B". A result
  // shifted by one line would pair "A" with "b" and fail the comparison.
  for (char c = 'a'; c < 'a' + 8; ++c)
    records.push_back(std::string(78, c) + "!\r\n" +
                      std::string(78, static_cast<char>(c - 'a' + 'A')) + "!\r\n");
  std::string bytes = header;
  for (const std::string& r : records) bytes += r;
  bytes[header.size() + 2 * 162 + 5] = '\0';  // in the first line of record 3
  const std::string rec = dir.file("full.rec"), out = dir.file("out.rec");
  WriteBytes(rec, bytes);

  ScriptedInteraction ui;
  RepairResult r = RepairDataFile(ui, rec, out);
  EXPECT_EQ(r.code, RepairCode::Recovered);
  std::string expected = header;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (i != 2) expected += records[i];
  EXPECT_EQ(ReadBytes(out), expected);
  // Exactly one record of 162 bytes is set aside. The good second line of record 3 goes with it
  // and is not joined to the first line of record 4.
  EXPECT_EQ(ReadBytes(dir.file("out.damaged")), bytes.substr(header.size() + 2 * 162, 162));
}

// A header that cannot be read is rebuilt from another data file with the
// same fields: the records are found where they fit its fields, the old
// header bytes go to the side file, and the file's own readable header is
// never replaced.
TEST(Repair, AnUnreadableHeaderIsRebuiltFromAnotherDataFile) {
  ScratchDir dir;
  const Valid v = MakeValid(dir);
  const std::string donor = dir.file("second-entry.rec");
  WriteBytes(donor, v.bytes);
  const std::size_t line3 = v.bytes.find('\n', v.bytes.find('\n') + 1) + 1;
  struct Case {
    const char* name;
    std::function<std::string(const Valid&)> damage;
    std::vector<int> kept;
    // Zero means that the file has no old header at all, and -1 that its end is not checked
    // because the damage runs on into record 1.
    std::int64_t oldHeaderBytes;  // the stretch of the old header in the side file
  };
  const Case cases[] = {
      {"zeros over the first line",
       [](const Valid& v) {
         std::string b = v.bytes;
         b.replace(0, 4, 4, '\0');
         return b;
       },
       AllBut({}), v.offset},
      {"zeros over a field line and into record 1",
       [&](const Valid& v) {
         std::string b = v.bytes;
         b.replace(line3 + 14, static_cast<std::size_t>(v.offset) - line3, 30, '\0');
         return b;
       },
       AllBut({1}), -1},
      {"the header lost: the file begins with a record",
       [](const Valid& v) { return v.bytes.substr(static_cast<std::size_t>(v.offset)); },
       AllBut({}), 0},
      {"a field line cut short and record 5 damaged",
       [&](const Valid& v) {
         std::string b = v.bytes;
         // Record 5 is damaged before the header is shortened. After the erase everything behind
         // it stands 12 bytes earlier, and v.at(5, 10) would point to a wrong byte.
         b[static_cast<std::size_t>(v.at(5, 10))] = '\0';
         b.erase(line3 + 20, 12);
         return b;
       },
       AllBut({5}), v.offset - 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = c.damage(v);
    const std::string rec = dir.file("damaged.rec"), out = dir.file("out.rec");
    WriteBytes(rec, damaged);
    ScriptedInteraction ui;
    // The second value is the text measure that a questionnaire needs. A data file brings a
    // finished header, so none is passed.
    RepairResult r = RepairDataFile(ui, rec, out, {donor, nullptr});
    EXPECT_EQ(r.code, RepairCode::Recovered);
    EXPECT_TRUE(r.headerReplaced);
    std::string expected = v.header;
    for (int k : c.kept) expected += v.records[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(ReadBytes(out), expected);
    ExpectSound(out, static_cast<std::int32_t>(c.kept.size()));
    EXPECT_EQ(ReadBytes(rec), damaged);
    ASSERT_FALSE(r.stretches.empty());
    if (c.oldHeaderBytes != 0) {
      const RepairStretch& old = r.stretches.front();
      EXPECT_FALSE(old.kept);
      // Record number 0 marks a stretch that lies before the records and belongs to none of them.
      EXPECT_EQ(old.firstRecord, 0);
      if (c.oldHeaderBytes > 0) EXPECT_EQ(old.end, c.oldHeaderBytes);
      // The old header is the first stretch left out, so it stands at the front of the side file,
      // at the same positions as in the damaged file.
      EXPECT_EQ(ReadBytes(dir.file("out.damaged")).substr(0, static_cast<std::size_t>(old.end)),
                damaged.substr(0, static_cast<std::size_t>(old.end)));
      EXPECT_NE(RepairReportText(r).find(Format(GetText(20200), {"0", std::to_string(old.end), donor,
                                                                 "out.damaged", "0"})),
                std::string::npos);
    }
    ASSERT_FALSE(ui.messages.empty());
    // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
    // the message begins with the text.
    EXPECT_EQ(ui.messages.back().text.rfind(Format(GetText(20198), {rec, donor}), 0), 0u);
  }

  // A readable header stays; the donor is not used and the user is told so.
  {
    const std::string rec = dir.file("valid.rec"), out = dir.file("copy.rec");
    ScriptedInteraction ui;
    RepairResult r = RepairDataFile(ui, rec, out, {donor, nullptr});
    EXPECT_EQ(r.code, RepairCode::Intact);
    EXPECT_FALSE(r.headerReplaced);
    EXPECT_EQ(ReadBytes(out), v.bytes);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text.rfind(Format(GetText(20202), {rec, donor}), 0), 0u);
  }

  // A donor whose fields no record fits recovers nothing, and keeps every byte.
  {
    const std::string other = dir.file("other.rec");
    // This header describes one field of 156 characters, so a record would need two lines of 81
    // bytes. The second line of the sample records has 63, and none of them fits.
    WriteBytes(other, "1 1\r\nNAME           1   1  30   3   1   1 156 12 T\r\n");
    const std::string rec = dir.file("damaged.rec"), out = dir.file("none.rec");
    std::string damaged = v.bytes;
    damaged.replace(0, 4, 4, '\0');
    WriteBytes(rec, damaged);
    ScriptedInteraction ui;
    RepairResult r = RepairDataFile(ui, rec, out, {other, nullptr});
    EXPECT_EQ(r.code, RepairCode::Nothing);
    EXPECT_EQ(r.keptRecords, 0);
    // With no record found, the side file is the whole damaged file, its old header included.
    EXPECT_EQ(ReadBytes(dir.file("none.damaged")), damaged);
  }
}

// The header made from the questionnaire, as a new data file would get it.
TEST(Repair, AnUnreadableHeaderIsRebuiltFromTheQuestionnaire) {
  ScratchDir dir;
  const std::string qes = dir.file("visit.qes"), made = dir.file("visit.rec");
  WriteBytes(qes, "Name ________\r\nAge ###\r\n");
  ScriptedInteraction makeUi;
  MakeDataFileRequest request;
  request.qesFileName = qes;
  request.recFileName = made;
  request.label = "";
  FixedPitchMeasure measure;
  ASSERT_EQ(MakeDataFile(makeUi, request, measure).status, MakeStatus::Created);
  const std::string header = ReadBytes(made);
  // The fields are 8 and 3 characters wide, so a record is 11 characters, the mark and CR LF. The
  // name is filled up on its right and the number on its left: "Ann" takes 8 places and "42" the
  // last two of 3.
  const std::string records = "Ann      42!\r\nBob       7?\r\nCarla   101!\r\n";
  std::string damaged = header + records;
  damaged[2] = '\0';
  const std::string rec = dir.file("damaged.rec"), out = dir.file("out.rec");
  WriteBytes(rec, damaged);

  ScriptedInteraction ui;
  // The measure is the one the data file was made with, so the rebuilt header has the same
  // positions and can be compared byte for byte with the first one.
  RepairResult r = RepairDataFile(ui, rec, out, {qes, &measure});
  EXPECT_EQ(r.code, RepairCode::Recovered);
  EXPECT_EQ(ReadBytes(out), header + records);
  ExpectSound(out, 3);
  // The side file gets the old header with its zero byte. It is as long as the new one because a
  // byte was replaced and not removed.
  EXPECT_EQ(ReadBytes(dir.file("out.damaged")), damaged.substr(0, header.size()));
  // No work file of the made header is left beside the new one.
  for (const auto& entry : fs::directory_iterator(fs::path(out).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("header"), std::string::npos)
        << entry.path();

  // A questionnaire with errors gives no header.
  WriteBytes(qes, "Age #.#.#\r\n");
  ScriptedInteraction bad;
  RepairResult none = RepairDataFile(bad, rec, dir.file("none.rec"), {qes, &measure});
  EXPECT_FALSE(none.written);
  ASSERT_FALSE(bad.messages.empty());
  EXPECT_EQ(bad.messages.back().text, Format(GetText(20203), {qes}));
}

}  // namespace
}  // namespace quendra::core
