// The Stata importer: structural faults give their message and no data file;
// version 8 missing codes become the 9/8/7 patterns and missing values; the
// rounding question. Generated files of every dialect and byte order are
// imported by tests/cli/stata_exchange.sh.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "checks/apply_checks.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "exchange/export_error.h"
#include "exchange/stata/stata_reader.h"
#include "support/scripted_interaction.h"

namespace quendra::exchange {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

void Put(std::string& s, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Pad(std::string& s, const std::string& t, std::size_t w) {
  s += t;
  s.append(w - t.size(), '\0');
}

// A little-endian format-113 file: one variable of type `type` and format
// `format`, the given raw values, an optional label set "ls".
std::string File113(int type, const std::string& format, const std::vector<std::string>& values, int nvar = 1,
                    bool labels = false, int labelCopies = 1) {
  std::string s{'\x71', '\x02', '\x01', '\0'};
  Put(s, static_cast<std::uint64_t>(nvar), 2);
  Put(s, values.size(), 4);
  Pad(s, "label", 81);
  Pad(s, "15 Dec 2026 10:00", 18);
  for (int i = 0; i < nvar; ++i) s += static_cast<char>(type);
  for (int i = 0; i < nvar; ++i) Pad(s, "v" + std::to_string(i), 33);
  s.append(2 * nvar + 2, '\0');
  for (int i = 0; i < nvar; ++i) Pad(s, format, 12);
  for (int i = 0; i < nvar; ++i) Pad(s, labels ? "ls" : "", 33);
  for (int i = 0; i < nvar; ++i) Pad(s, "", 81);
  s.append(5, '\0');
  for (const auto& v : values) s += v;
  for (int k = 0; k < labelCopies && labels; ++k) {
    std::string body;
    Put(body, 1, 4);
    Put(body, 4, 4);
    Put(body, 0, 4);
    Put(body, 2147483622, 4);  // a label on .a
    body += std::string("Ref\0", 4);
    Put(s, body.size(), 4);
    Pad(s, "ls", 33);
    s.append(3, '\0');
    s += body;
  }
  return s;
}

// A value label table of formats 108 to 113 named `name` (in `nameWidth`
// bytes) with the given entries.
std::string LabelTable(const std::string& name, const std::vector<std::pair<std::int32_t, std::string>>& entries,
                       std::size_t nameWidth = 33) {
  std::string offsets, values, texts;
  for (const auto& [value, text] : entries) {
    Put(offsets, texts.size(), 4);
    Put(values, static_cast<std::uint32_t>(value), 4);
    texts += text;
    texts += '\0';
  }
  std::string body;
  Put(body, entries.size(), 4);
  Put(body, texts.size(), 4);
  body += offsets + values + texts;
  std::string s;
  Put(s, body.size(), 4);
  Pad(s, name, nameWidth);
  s.append(3, '\0');
  return s + body;
}

// A value label table of format 105: a 2-byte count, a 10-byte name, 2-byte
// codes and 8-byte labels.
std::string ShortLabelTable(const std::string& name, const std::vector<std::pair<std::int32_t, std::string>>& entries) {
  std::string s;
  Put(s, entries.size(), 2);
  Pad(s, name, 10);
  for (const auto& e : entries) Put(s, static_cast<std::uint16_t>(e.first), 2);
  for (const auto& e : entries) Pad(s, e.second, 8);
  return s;
}

// A little-endian file of format 105, 108 or 110 (letter type codes): one
// byte variable "v0" with the label set "ls" and the values 1 and 2, then
// `tables`.
std::string OldFile(int format, const std::string& tables) {
  const std::size_t W = format >= 110 ? 33 : 9, L1 = format == 105 ? 32 : 81;
  std::string s{static_cast<char>(format), '\x02', '\x01', '\0'};
  Put(s, 1, 2);
  Put(s, 2, 4);
  Pad(s, "label", L1);
  Pad(s, "15 Dec 2026 10:00", 18);
  s += 'b';
  Pad(s, "v0", W);
  s.append(4, '\0');
  Pad(s, "%8.0g", 12);
  Pad(s, "ls", W);
  Pad(s, "", L1);
  s.append(format >= 110 ? 5 : 3, '\0');
  s += "\x01\x02";
  return s + tables;
}

class StataImport : public ::testing::Test {
 protected:
  StataImportResult Import(const std::string& bytes) {
    WriteBytes(dir.file("in.dta"), bytes);
    StataImportRequest r;
    r.stataFile = dir.file("in.dta");
    r.dataFile = dir.file("out.rec");
    return ImportStataFile(ui, r);
  }
  bool OutputExists() const { return std::filesystem::exists(dir.file("out.rec")); }
  std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }

  ScratchDir dir;
  ScriptedInteraction ui;
};

TEST_F(StataImport, StructuralFaultsAreReportedAndLeaveNoDataFile) {
  const std::string good = File113(251, "%8.0g", {"\x01", "\x02"}, 1, true);
  std::string many = File113(251, "%8.0g", {}, 801);
  std::string order = good;
  order[1] = 3;
  std::string count = good;
  count[6] = 100;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "Unknown version of Stata file"},
      {"version", std::string("\x72\x02\x01\0", 4) + std::string(200, '\0'), "Unknown version of Stata file"},
      {"byte order", order, "Incorrect format for Stata file"},
      {"short header", good.substr(0, 100), "Incorrect format for Stata file"},
      {"descriptors cut", good.substr(0, 200), "the file ends inside the variable descriptions"},
      {"data cut", good.substr(0, good.size() - 61), "declares 2 records"},
      {"count beyond the bytes", count, "declares 100 records"},
      {"label table cut", good.substr(0, good.size() - 3), "ends inside a value label table"},
      {"too many variables", many, "A maximum of 800 variables can be imported."},
      {"unknown type", File113(250, "%8.0g", {}), "Unknown variable type found in Stata file"},
      {"wide text", File113(81, "%81s", {}), "wider than 80 characters"},
      {"no format", File113(254, "%8g", {}), "Unknown format specified for variable v0"},
      {"duplicate labels", File113(251, "%8.0g", {"\x01"}, 1, true, 2), "Duplicate value label name found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    EXPECT_EQ(Import(c.bytes).status, StataImportStatus::Failed);
    EXPECT_NE(LastMessage().find(c.message), std::string::npos) << LastMessage();
    EXPECT_FALSE(OutputExists());
  }
  EXPECT_EQ(Import(good).status, StataImportStatus::Imported);
  EXPECT_TRUE(OutputExists());
}

// Each format's own table layout, and the later layout that other programs
// (and earlier releases of this one) write into formats 105 and 108.
TEST(StataLabelTables, EachFormatsLayoutIsRead) {
  const std::vector<std::pair<std::int32_t, std::string>> entries{{1, "One"}, {-5, "Eight ch"}};
  struct Case {
    const char* name;
    int format;
    std::string tables;
  } cases[] = {
      {"105 short tables", 105, ShortLabelTable("ls", entries)},
      {"105 later layout, 33-byte name", 105, LabelTable("ls", entries, 33)},
      {"105 later layout, 9-byte name", 105, LabelTable("ls", entries, 9)},
      {"108", 108, LabelTable("ls", entries, 9)},
      {"108 with a 33-byte name", 108, LabelTable("ls", entries, 33)},
      {"110", 110, LabelTable("ls", entries, 33)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = OldFile(c.format, c.tables);
    const StataFile f = ParseStataFile(bytes, 1);
    EXPECT_EQ(f.dialect->formatByte, c.format);
    ASSERT_EQ(f.variables.size(), 1u);
    EXPECT_EQ(f.variables[0].type, stata::StorageType::Byte);
    EXPECT_EQ(f.variables[0].labelName, "ls");
    ASSERT_EQ(f.labelSets.size(), 1u);
    EXPECT_EQ(f.labelSets[0].name, "ls");
    EXPECT_EQ(f.labelSets[0].entries, entries);
  }
  // Two short tables in a row, and one cut short.
  const StataFile two = ParseStataFile(OldFile(105, ShortLabelTable("ls", entries) + ShortLabelTable("b", {{2, "Two"}})), 1);
  ASSERT_EQ(two.labelSets.size(), 2u);
  EXPECT_EQ(two.labelSets[1].entries, (std::vector<std::pair<std::int32_t, std::string>>{{2, "Two"}}));
  const std::string cut = OldFile(105, ShortLabelTable("ls", entries));
  try {
    ParseStataFile(cut.substr(0, cut.size() - 4), 1);
    ADD_FAILURE() << "a cut table was read";
  } catch (const ExportError& e) {
    EXPECT_NE(std::string(e.what()).find("value label table"), std::string::npos) << e.what();
  }
}

TEST_F(StataImport, Version8CodesBecomeNinesEightsSevensAndSetTheMissingValues) {
  const std::string bytes = File113(251, "%8.0g", {"\x66", "\x65", "\x05", "\x68"}, 1, true);
  const StataImportResult r = Import(bytes);
  ASSERT_EQ(r.status, StataImportStatus::Imported) << LastMessage();
  EXPECT_EQ(r.records, 4);
  auto df = core::NewDataFileInfo();
  df->RecFileName = dir.file("out.rec");
  ASSERT_TRUE(core::OpenDataFile(ui, *df));
  std::vector<std::string> got;
  for (int n = 1; n <= 4; ++n) {
    core::ReadRecord(ui, *df, n);
    got.push_back(df->FieldList[0]->FFieldText);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"9999", "", "5", "7777"}));
  const std::string chk = ReadBytes(dir.file("out.chk"));
  EXPECT_NE(chk.find("MISSINGVALUE 9999 8888 7777"), std::string::npos) << chk;
  EXPECT_NE(chk.find("9999  Ref"), std::string::npos) << chk;
}

TEST_F(StataImport, MoreThanFourDecimalsAsksBeforeRounding) {
  std::string one;
  Put(one, 0x3FF0000000000000ULL, 8);  // 1.0: nothing to round
  std::string third;
  const double x = 1.0 / 3;
  std::uint64_t bits;
  std::memcpy(&bits, &x, 8);
  Put(third, bits, 8);
  const std::string bytes = File113(255, "%12.6f", {one, third});
  EXPECT_EQ(Import(bytes).status, StataImportStatus::Cancelled);  // the safe answer is No
  EXPECT_NE(LastMessage().find("Data in record 2, field v0 will be rounded to 4 decimals"), std::string::npos);
  EXPECT_FALSE(OutputExists());
  ui.answers = {core::mbYes};
  EXPECT_EQ(Import(bytes).status, StataImportStatus::Imported);
}

// Found by fuzzing: a label without text (or only blanks and line breaks)
// went into the check file as "", and a labelled value wider than its field
// went in as it was; the check file then failed to read ("Unknown label name",
// "Value is too wide for field").
TEST_F(StataImport, ValueLabelsGoIntoACheckFileThatReadsBack) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::string>> entries;
    const char* kept;     // a label line the check file holds, or nullptr
    bool labelled;        // the field keeps its label set
    const char* gone;     // a label the check file must not hold, or nullptr
  } cases[] = {
      {"empty label skipped", {{1, ""}, {2, "Two"}}, "Two", true, nullptr},
      {"line breaks become blanks", {{1, "One\r\nline"}, {2, "\t"}}, "One  line", true, nullptr},
      {"nothing left to label with", {{1, " "}, {2, "\r\n"}}, nullptr, false, nullptr},
      {"values wider than the field", {{1, "One"}, {-1610612741, "Huge"}}, "One", true, "Huge"},
      {"double quotes become apostrophes", {{1, "\"  %"}, {2, "He said \"no\""}}, "He said 'no'", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = File113(251, "%8.0g", {"\x01", "\x02"}, 1, true, 0) + LabelTable("ls", c.entries);
    ASSERT_EQ(Import(bytes).status, StataImportStatus::Imported) << LastMessage();
    const std::string chk = std::filesystem::exists(dir.file("out.chk")) ? ReadBytes(dir.file("out.chk")) : "";
    if (c.kept) {
      EXPECT_NE(chk.find(c.kept), std::string::npos) << chk;
    }
    EXPECT_EQ(chk.find("\"\""), std::string::npos) << chk;
    if (c.gone) {
      EXPECT_EQ(chk.find(c.gone), std::string::npos) << chk;
    }
    auto df = core::NewDataFileInfo();
    df->RecFileName = dir.file("out.rec");
    ASSERT_TRUE(core::OpenDataFile(ui, *df));
    const checks::CheckLoadResult loaded = checks::ApplyCheckFile(ui, *df);
    EXPECT_TRUE(loaded.ok) << loaded.errorText << chk;
    EXPECT_EQ(df->FieldList[0]->FValueLabelRec != nullptr, c.labelled);
    df.reset();
    std::filesystem::remove(dir.file("out.rec"));
    std::filesystem::remove(dir.file("out.chk"));
  }
}

// Found by fuzzing: a line break in the data label broke the new data file's
// header, so the imported file did not open.
TEST_F(StataImport, ControlCharactersInTheDataLabelBecomeBlanks) {
  std::string bytes = File113(251, "%8.0g", {"\x01"});
  bytes[10 + 2] = '\n';  // "la\nel"
  ASSERT_EQ(Import(bytes).status, StataImportStatus::Imported) << LastMessage();
  auto df = core::NewDataFileInfo();
  df->RecFileName = dir.file("out.rec");
  ASSERT_TRUE(core::OpenDataFile(ui, *df));
  EXPECT_EQ(df->FileLabel, "la el");
}

// Found by fuzzing: a value label on a date field went into the check file,
// which refused its codes as dates.
TEST_F(StataImport, DateFieldsLeaveTheirValueLabelsOut) {
  const std::string bytes = File113(253, "%d", {std::string("\x01\0\0\0", 4)}, 1, true, 0) + LabelTable("ls", {{1, "One"}});
  ASSERT_EQ(Import(bytes).status, StataImportStatus::Imported) << LastMessage();
  bool warned = false;
  for (const auto& m : ui.messages) warned = warned || m.text.find("is a date") != std::string::npos;
  EXPECT_TRUE(warned);
  auto df = core::NewDataFileInfo();
  df->RecFileName = dir.file("out.rec");
  ASSERT_TRUE(core::OpenDataFile(ui, *df));
  const checks::CheckLoadResult loaded = checks::ApplyCheckFile(ui, *df);
  EXPECT_TRUE(loaded.ok) << loaded.errorText;
  EXPECT_EQ(df->FieldList[0]->FValueLabelRec, nullptr);
}

// Found by fuzzing: Windows-1252 label bytes that happen to be valid UTF-8
// ("\xCD\xA7") made the check file read as UTF-8 and fail.
TEST_F(StataImport, LabelsThatLookLikeUtf8KeepTheirCharacters) {
  const std::string label = "Refus\xCD\xA7";
  const std::string bytes = File113(251, "%8.0g", {"\x01"}, 1, true, 0) + LabelTable("ls", {{1, label}});
  ASSERT_EQ(Import(bytes).status, StataImportStatus::Imported) << LastMessage();
  auto df = core::NewDataFileInfo();
  df->RecFileName = dir.file("out.rec");
  ASSERT_TRUE(core::OpenDataFile(ui, *df));
  const checks::CheckLoadResult loaded = checks::ApplyCheckFile(ui, *df);
  ASSERT_TRUE(loaded.ok) << loaded.errorText;
  ASSERT_NE(df->FieldList[0]->FValueLabelRec, nullptr);
  EXPECT_EQ(df->FieldList[0]->FValueLabelRec->items.at(0).label, label);
}

}  // namespace
}  // namespace quendra::exchange
