// The Stata writer's bytes: storage types and formats, the values of every
// field type in each dialect, missing codes, label sets and names, and the
// failures that must leave no file. Real readers check the files as a whole
// in tests/cli/stata_exchange.sh.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "exchange/export_validation.h"
#include "exchange/run_export.h"
#include "exchange/stata/stata_writer.h"
#include "support/scripted_interaction.h"

namespace quendra::exchange {
namespace {

using testing::MakeField;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Builds a small data file from columns and rows, exports it in the chosen Stata version and
// compares the resulting bytes with values worked out by hand. Make must come first in a fixture
// test: it leaves the path and the column count in rec and nvar, which Export and the offset
// helpers read. Export returns the file as one string, and the helpers turn a version into the
// place of a section in it. The last two tests plan label sets and variable names in memory,
// without a file.
struct Col {
  const char* name;
  int type;
  int length;
  int decimals = 0;
};

// A data file of `cols` with `rows` (values as stored) and `checkText`.
class StataExport : public ::testing::Test {
 protected:
  // Returns void because ASSERT_EQ leaves the function it stands in; a failed creation therefore
  // ends Make but not the calling test. A row needs at least as many values as there are columns,
  // since r[i] is read without a check.
  void Make(const std::vector<Col>& cols, const std::vector<std::vector<std::string>>& rows,
            const std::string& checkText = "") {
    rec = dir.file("s.rec");
    {
      auto df = core::NewDataFileInfo();
      df->RecFileName = rec;
      for (const Col& c : cols) df->FieldList.push_back(MakeField(c.name, c.type, c.length, c.name, c.decimals));
      ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
      auto out = core::RecWriter::Append(*df);
      for (const auto& r : rows) {
        for (std::size_t i = 0; i < cols.size(); ++i) df->FieldList[i]->FFieldText = r[i];
        core::WriteNextRecord(*df, *out);
      }
      out->Close();
    }
    if (!checkText.empty()) WriteBytes(dir.file("s.chk"), checkText);
    nvar = static_cast<int>(cols.size());
  }
  // Exports by `version`; the bytes of the file ("" when there is none).
  std::string Export(int version, ExportStatus want = ExportStatus::Exported) {
    auto df = core::NewDataFileInfo();
    df->RecFileName = rec;
    df->IsReadOnly = true;
    EXPECT_TRUE(core::OpenDataFile(ui, *df));
    ExportOptions o = DefaultExportOptions(*df, ExportKind::Stata);
    o.outputFile = dir.file("s.dta");
    o.stataVersion = version;
    // Several versions share the name s.dta, so the earlier file has to go first; otherwise a
    // failed export would hand back the former bytes instead of an empty string.
    std::filesystem::remove(o.outputFile);
    EXPECT_TRUE(ValidateExport(ui, ExportKind::Stata, rec, o).ok);
    EXPECT_EQ(RunExport(ui, *df, ExportKind::Stata, o).status, want);
    return std::filesystem::exists(o.outputFile) ? ReadBytes(o.outputFile) : std::string();
  }
  // Offsets in a file of `version`.
  std::size_t W(int v) const { return v >= 7 ? 33 : 9; }
  std::size_t L1(int v) const { return v == 4 ? 32 : 81; }
  // Four lead bytes, a 2-byte variable count and a 4-byte record count make 10; the data label and
  // an 18-byte time stamp follow. That gives 10 + 32 + 18 = 60 for version 4 and 10 + 81 + 18 =
  // 109 for the others.
  std::size_t Header(int v) const { return v == 4 ? 60 : 109; }
  // Behind the header lie one type byte and one name per variable, then the sort list of nvar + 1
  // two-byte entries. One variable in version 6 gives 109 + 10 + 4 = 123.
  std::size_t Formats(int v) const { return Header(v) + nvar * (1 + W(v)) + 2 * nvar + 2; }
  // Skips the formats, label set names and variable labels, then a closing field of 3 or 5 bytes.
  // With one variable in version 6 this is 123 + 12 + 9 + 81 + 3 = 228.
  std::size_t Data(int v) const {
    return Formats(v) + nvar * (12 + W(v) + L1(v)) + (v >= 7 ? 5 : 3);
  }
  std::string Format(const std::string& f, int v, int i) const { return f.substr(Formats(v) + 12 * i, 12).c_str(); }
  std::string LabelName(const std::string& f, int v, int i) const {
    return f.substr(Formats(v) + 12 * nvar + W(v) * i, W(v)).c_str();
  }
  // Reads a little-endian signed number. Flipping the sign bit and subtracting it again extends
  // the sign: byte 0xF7 is 247, 247 ^ 128 = 119, and 119 - 128 = -9.
  static std::int64_t Int(const std::string& f, std::size_t at, int bytes) {
    if (at + bytes > f.size()) {
      ADD_FAILURE() << "reading past the end of the file at " << at;
      return -1234567;
    }
    std::uint64_t u = 0;
    for (int i = bytes - 1; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(f[at + i]);
    const std::uint64_t sign = 1ULL << (8 * bytes - 1);
    return static_cast<std::int64_t>(u ^ sign) - static_cast<std::int64_t>(sign);
  }

  ScratchDir dir;
  ScriptedInteraction ui;
  std::string rec;
  std::size_t nvar = 0;
};

TEST_F(StataExport, DatesCountDaysFrom1960AndBooleansUseTheDialectsMissingCode) {
  Make({{"BORN", core::ftDateDMY, 10}, {"OK", core::ftBoolean, 1}},
       {{"01/01/1960", ""}, {"31/12/1959", "Y"}, {"", "N"}});
  for (int v : {4, 6, 7, 8}) {
    SCOPED_TRACE(v);
    const std::string f = Export(v);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(Format(f, v, 0), "%d");
    EXPECT_EQ(Format(f, v, 1), "%1.0f");
    const std::size_t d = Data(v);
    EXPECT_EQ(Int(f, d, 4), 0);
    EXPECT_EQ(Int(f, d + 4, 1), v == 8 ? 101 : 127);  // an empty boolean is "."
    EXPECT_EQ(Int(f, d + 5, 4), -1);
    EXPECT_EQ(Int(f, d + 9, 1), 1);
    // An empty date is missing too. Version 8 has its own code for it, while the older versions
    // use the largest value of the storage type, as 127 is for a byte.
    EXPECT_EQ(Int(f, d + 10, 4), v == 8 ? 2147483621 : 2147483647);
    EXPECT_EQ(Int(f, d + 14, 1), 0);
    EXPECT_EQ(f.size(), d + 15) << "nothing follows the data without label sets";
  }
}

TEST_F(StataExport, BooleansTakeEverySpellingOfYesAndNoAndAnythingElseIsMissing) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"Y", 1}, {"y", 1}, {"1", 1}, {"N", 0}, {"n", 0}, {"0", 0}, {"", -1}, {"?", -1}};
  std::vector<std::vector<std::string>> rows;
  for (const auto& c : cases) rows.push_back({c.first});
  Make({{"OK", core::ftBoolean, 1}}, rows);
  for (int v : {4, 6, 7, 8}) {
    SCOPED_TRACE(v);
    const std::string f = Export(v);
    ASSERT_FALSE(f.empty());
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(Int(f, Data(v) + i, 1), cases[i].second >= 0 ? cases[i].second : v == 8 ? 101 : 127)
          << "'" << cases[i].first << "'";
  }
}

// Length and decimals choose the type: whole numbers of length 2, 4 and 9 go to 1, 2 and 4 bytes.
// A float field without decimals is treated likewise, so length 9 still takes 4 bytes, while
// length 10 or two decimals lead to a double.
TEST_F(StataExport, StorageTypesAndFormatsFollowTheFieldLength) {
  Make({{"A", core::ftInteger, 2},
        {"B", core::ftInteger, 4},
        {"C", core::ftInteger, 9},
        {"D", core::ftFloat, 10},
        {"E", core::ftFloat, 9},
        {"F", core::ftFloat, 6, 2},
        {"G", core::ftText, 7},
        {"H", core::ftSoundex, 6}},
       {{"-9", "-999", "123456789", "1234567890", "-12345678", "-3,25", "\xC6r\xF8", "R-163"}});
  struct Want {
    int old, v8;
    const char* format;
  };
  // Older versions write numeric types as letters and text as 127 plus its width; version 8 has
  // codes from 251 up for numbers and the bare width for text. Text of length 7 is thus 134 or 7.
  // The soundex field of length 6 takes 5 bytes.
  const Want want[] = {{'b', 251, "%2.0f"}, {'i', 252, "%4.0f"},  {'l', 253, "%9.0f"},  {'d', 255, "%10.0f"},
                       {'l', 253, "%9.0f"}, {'d', 255, "%6.2f"},  {127 + 7, 7, "%7s"}, {127 + 5, 5, "%5s"}};
  for (int v : {4, 6, 7, 8}) {
    SCOPED_TRACE(v);
    const std::string f = Export(v);
    EXPECT_EQ(static_cast<unsigned char>(f[0]), v == 4 ? 105 : v == 6 ? 108 : v == 7 ? 110 : 113);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(static_cast<unsigned char>(f[Header(v) + i]), v == 8 ? want[i].v8 : want[i].old) << i;
      EXPECT_EQ(Format(f, v, i), want[i].format) << i;
    }
    // Fields are packed without alignment: widths 1, 2, 4, 8, 4, 8, 7 and 5 put them at 0, 1, 3,
    // 7, 15, 19, 27 and 34.
    std::size_t d = Data(v);
    EXPECT_EQ(Int(f, d, 1), -9);
    EXPECT_EQ(Int(f, d + 1, 2), -999);
    EXPECT_EQ(Int(f, d + 3, 4), 123456789);
    double x;
    // Copied because the double need not be aligned inside the string. Its bytes are taken in host
    // order, which has to be little-endian as in the file.
    std::memcpy(&x, f.data() + d + 7, 8);
    EXPECT_EQ(x, 1234567890.0);
    EXPECT_EQ(Int(f, d + 15, 4), -12345678);
    std::memcpy(&x, f.data() + d + 19, 8);
    EXPECT_EQ(x, -3.25);  // a comma is a decimal point
    EXPECT_EQ(f.substr(d + 27, 7), std::string("\xC6r\xF8\0\0\0\0", 7));
    EXPECT_EQ(f.substr(d + 34, 5), "R-163");
  }
}

TEST_F(StataExport, Version8WritesMissingValuesAsExtendedCodesTheFieldsOwnFirst) {
  Make({{"A", core::ftInteger, 1}, {"B", core::ftInteger, 4}, {"C", core::ftInteger, 6}, {"D", core::ftFloat, 12}},
       {{"9", "8", "7", ""}, {"", "9", "999", "1.5"}},
       "BEFORE FILE\r\n  MISSINGVALUE ALL 9 8 7\r\nEND\r\n\r\nB\r\n  MISSINGVALUE 9\r\nEND\r\n");
  const std::string f = Export(8);
  const std::size_t d = Data(8);
  EXPECT_EQ(Int(f, d, 1), 102);            // 9: first global  -> .a
  EXPECT_EQ(Int(f, d + 1, 2), 32743);      // 8: second global -> .b
  EXPECT_EQ(Int(f, d + 3, 4), 2147483624);  // 7: third global  -> .c
  EXPECT_EQ(f.substr(d + 7, 8), std::string("\0\0\0\0\0\0\xE0\x7F", 8));  // empty double: .
  const std::size_t r2 = d + 15;
  EXPECT_EQ(Int(f, r2, 1), 101);        // empty: .
  EXPECT_EQ(Int(f, r2 + 1, 2), 32742);  // 9: the field's own first -> .a
  EXPECT_EQ(Int(f, r2 + 3, 4), 999);
  // Before version 8 the same values are plain numbers.
  const std::string old = Export(6);
  EXPECT_EQ(Int(old, Data(6), 1), 9);
}

TEST_F(StataExport, AWholeNumberFieldWithOtherTextStopsVersion8AndIsMissingBefore) {
  Make({{"A", core::ftInteger, 2}}, {{"1"}, {"2x"}});
  EXPECT_EQ(Export(8, ExportStatus::Failed), "");
  EXPECT_NE(ui.messages.back().text.find("record # 2, field A"), std::string::npos) << ui.messages.back().text;
  // The same data file is exported again after the failure. Records are one byte wide here, so + 1
  // is the second record, whose 2x became 127.
  const std::string f = Export(6);
  EXPECT_EQ(Int(f, Data(6) + 1, 1), 127);
}

TEST_F(StataExport, AnIllegalDateStopsTheExportAndLeavesNoFile) {
  Make({{"BORN", core::ftDateDMY, 10}}, {{"01/01/2000"}, {"31/02/2000"}});
  EXPECT_EQ(Export(6, ExportStatus::Failed), "");
  EXPECT_NE(ui.messages.back().text.find("Illegal date found in record # 2, field BORN"), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 1) << "only s.rec";
}

// Export is bypassed because the test needs a record range. The version stays at its default, and
// the offsets of version 6 below rely on that default having the same layout.
TEST_F(StataExport, TheObservationCountIsTheNumberOfRecordsExported) {
  Make({{"A", core::ftInteger, 2}}, {{"1"}, {"2"}, {"3"}});
  auto df = core::NewDataFileInfo();
  df->RecFileName = rec;
  ASSERT_TRUE(core::OpenDataFile(ui, *df));
  ExportOptions o = DefaultExportOptions(*df, ExportKind::Stata);
  o.outputFile = dir.file("s.dta");
  o.allRecords = false;
  o.fromRecord = "2";
  ASSERT_EQ(RunExport(ui, *df, ExportKind::Stata, o).status, ExportStatus::Exported);
  const std::string f = ReadBytes(o.outputFile);
  EXPECT_EQ(Int(f, 6, 4), 2);
  EXPECT_EQ(f.size(), Data(6) + 2);
}

// The tables as Stata lays them out: format 105 with a 2-byte count, a
// 10-byte name, 2-byte codes and 8-byte labels; 108 with a 9-byte name;
// 110 and 113 with a 33-byte name.
TEST_F(StataExport, LabelTablesTakeTheLayoutOfTheirVersion) {
  Make({{"A", core::ftInteger, 2}, {"B", core::ftInteger, 2}}, {{"1", "-2"}},
       "LABELBLOCK\r\n  LABEL ab\r\n    1 \"Twelve chars\"\r\n    -2 Two\r\n  END\r\nEND\r\n\r\n"
       "A\r\n  COMMENT LEGAL USE ab\r\nEND\r\n\r\nB\r\n  COMMENT LEGAL USE ab\r\nEND\r\n");
  auto le = [](std::uint32_t x, int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += static_cast<char>((x >> (8 * i)) & 0xFF);
    return b;
  };
  auto padded = [](const std::string& t, std::size_t w) { return t + std::string(w - t.size(), '\0'); };
  // Expected bytes for the layout with offsets. The body length counts 8 bytes for the two counts,
  // 16 for two offsets and two codes, and 17 for the texts, 41 together; name and filler are not
  // in it. Two starts at offset 13, after the 12 characters and their zero.
  auto later = [&](const std::string& name, std::size_t w) {
    const std::string texts("Twelve chars\0Two\0", 17);
    return le(8 + 16 + 17, 4) + padded(name, w) + std::string(3, '\0') + le(2, 4) + le(17, 4) + le(0, 4) +
           le(13, 4) + le(1, 4) + le(static_cast<std::uint32_t>(-2), 4) + texts;
  };
  const std::string want4 = le(2, 2) + padded("qnd1", 10) + le(1, 2) + le(static_cast<std::uint16_t>(-2), 2) +
                            "Twelve c" + padded("Two", 8);
  const std::string want[] = {want4, later("qnd1", 9), later("AB", 33), later("AB", 33)};
  const int versions[] = {4, 6, 7, 8};
  for (int i = 0; i < 4; ++i) {
    const int v = versions[i];
    SCOPED_TRACE(v);
    ui.messages.clear();
    const std::string f = Export(v);
    const std::string name = v < 7 ? "qnd1" : "AB";
    EXPECT_EQ(LabelName(f, v, 0), name);
    EXPECT_EQ(LabelName(f, v, 1), name);
    EXPECT_EQ(f.substr(Data(v) + 2), want[i]) << "the table is all that follows the data";
    int warnings = 0;
    for (const auto& m : ui.messages) warnings += m.text.find("truncated to 8 characters") != std::string::npos;
    EXPECT_EQ(warnings, v == 4 ? 1 : 0);
  }
}

TEST_F(StataExport, Version4LeavesOutLabelSetsWhoseCodesNeedMoreThanTwoBytes) {
  Make({{"A", core::ftInteger, 5}, {"B", core::ftInteger, 5}}, {{"40000", "1"}},
       "LABELBLOCK\r\n  LABEL big\r\n    40000 Many\r\n  END\r\n  LABEL small\r\n    1 One\r\n  END\r\n"
       "END\r\n\r\nA\r\n  COMMENT LEGAL USE big\r\nEND\r\n\r\nB\r\n  COMMENT LEGAL USE small\r\nEND\r\n");
  const std::string f = Export(4);
  EXPECT_EQ(LabelName(f, 4, 0), "");
  // The set that was left out uses up no number, so small becomes qnd1 here and qnd2 in version 6.
  EXPECT_EQ(LabelName(f, 4, 1), "qnd1");
  EXPECT_NE(ui.messages.back().text.find("these value labels were left out: big."), std::string::npos)
      << ui.messages.back().text;
  const std::string v6 = Export(6);
  EXPECT_EQ(LabelName(v6, 6, 0), "qnd1");
  EXPECT_EQ(LabelName(v6, 6, 1), "qnd2");
  // Messages from both exports pile up in ui, so the last one must come from the second export for
  // this to hold.
  EXPECT_EQ(ui.messages.back().text.find("left out"), std::string::npos);
}

TEST(StataLabelSets, SharedByNameSkippedWhenNotWholeNamedByDialect) {
  auto set = [](std::vector<std::pair<std::string, std::string>> items) {
    auto s = std::make_shared<core::ValueLabelSet>();
    for (auto& [v, l] : items) s->items.push_back({v, l});
    return s;
  };
  auto field = [](const char* name, int type, const std::string& label, std::shared_ptr<core::ValueLabelSet> s,
                  int decimals = 0) {
    auto f = MakeField(name, type, 3, name, decimals);
    f->FValueLabel = label;
    f->FValueLabelRec = std::move(s);
    return f;
  };
  const auto yesno = set({{"1", "Yes"}, {"0", "No"}, {"*", "a comment"}});
  std::vector<std::unique_ptr<core::TeField>> owned;
  owned.push_back(field("A", core::ftInteger, "sex", set({{"1", "Male"}, {"2", "Female"}})));
  owned.push_back(field("B", core::ftInteger, "SEX", set({{"7", "other"}})));
  // The code 1.5 is no whole number, so the whole set is skipped and the field gets -1. Field E
  // gets -1 for another reason: it has a decimal itself, though the same set works for D.
  owned.push_back(field("C", core::ftInteger, "half", set({{"1", "one"}, {"1.5", "one and a half"}})));
  owned.push_back(field("D", core::ftFloat, "yes no", yesno));
  owned.push_back(field("E", core::ftFloat, "decimals", yesno, 1));
  owned.push_back(field("F", core::ftInteger, "a$", yesno));
  owned.push_back(field("G", core::ftInteger, "A ", yesno));
  std::vector<const core::TeField*> fields;
  for (auto& f : owned) fields.push_back(f.get());

  const StataLabelPlan v7 = PlanStataLabelSets(fields, *stata::DialectOfVersion(7));
  EXPECT_EQ(v7.fieldSet, (std::vector<int>{0, 0, -1, 1, -1, 2, 3}));
  ASSERT_EQ(v7.sets.size(), 4u);
  EXPECT_EQ(v7.sets[0].name, "SEX");
  EXPECT_EQ(v7.sets[0].entries.size(), 2u) << "the first field's entries";
  EXPECT_EQ(v7.sets[1].name, "YES_NO");
  EXPECT_EQ(v7.sets[1].entries.size(), 2u) << "comments are not labels";
  // a$ turns into A_, while the trailing blank of the last name is cut and gives A, so the two
  // stay apart.
  EXPECT_EQ(v7.sets[2].name, "A_");
  EXPECT_EQ(v7.sets[3].name, "A");

  const StataLabelPlan v6 = PlanStataLabelSets(fields, *stata::DialectOfVersion(6));
  EXPECT_EQ(v6.sets[0].name, "qnd1");
  EXPECT_EQ(v6.sets[3].name, "qnd4");
}

TEST(StataNames, CasedCutLegalAndUnique) {
  std::vector<std::unique_ptr<core::TeField>> owned;
  for (const char* n : {"Weight", "LONGNAME01", "LONGNAME02", "IF", "in", "2nd"})
    owned.push_back(MakeField(n, core::ftInteger, 2));
  std::vector<const core::TeField*> fields;
  for (auto& f : owned) fields.push_back(f.get());
  // Mode 1 gives lower case. Both long names cut to 8 characters would be longname, so the second
  // ends in a digit: longnam1. Reserved words and a leading digit get an underscore in front.
  EXPECT_EQ(StataVariableNames(fields, *stata::DialectOfVersion(6), 1),
            (std::vector<std::string>{"weight", "longname", "longnam1", "_if", "_in", "_2nd"}));
  // Mode 2 keeps the case. IF in capitals is then no reserved word, but in still is.
  EXPECT_EQ(StataVariableNames(fields, *stata::DialectOfVersion(8), 2),
            (std::vector<std::string>{"Weight", "LONGNAME01", "LONGNAME02", "IF", "_in", "_2nd"}));
  EXPECT_EQ(StataVariableNames(fields, *stata::DialectOfVersion(8), 0)[0], "WEIGHT");
}

}  // namespace
}  // namespace quendra::exchange
