// dBase III export (header, descriptors, record bytes) and the dBase III/IV
// import of tables written here from the format: types, deleted rows, memo
// columns, overflow markers, and tables whose header lies.
// (dbfread reads our tables in tests/cli/exports_native_readers.sh.)

#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock.h"
#include "core/rec/field.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "exchange/dbase/dbase_reader.h"
#include "tests/exchange/native_formats_fixture.h"

namespace quendra::exchange {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteBytes;

// Reads a little-endian 16-bit number. The casts keep bytes of 0x80 and above from turning
// negative where char is signed: the header size 193 is stored as C1 00, and without the cast the
// low byte would read as -63.
int U16(const std::string& d, std::size_t pos) {
  return static_cast<unsigned char>(d[pos]) | static_cast<unsigned char>(d[pos + 1]) << 8;
}
// Two U16 halves, low one first. The upper half is widened to long before the shift so that the
// shift is not done in int.
long U32(const std::string& d, std::size_t pos) { return U16(d, pos) | static_cast<long>(U16(d, pos + 2)) << 16; }

TEST(DBaseExport, HeaderDescriptorsAndRecords) {
  ScratchDir dir;
  ScriptedInteraction ui;
  // Pins today's date, because the header carries the date of the export; the bytes 1A 03 04
  // checked below are 26, 3 and 4.
  core::ScopedClock clock(core::DateTime{2026, 3, 4});
  const std::string rec = dir.file("t.rec"), dbf = dir.file("t.dbf");
  testing::WriteDataFile(rec,
                         {{"id", core::ftIdNum, 5},
                          {"NAME", core::ftText, 6},
                          {"W", core::ftFloat, 6, 2},
                          {"BORN", core::ftDateDMY, 8},
                          {"OK", core::ftBoolean, 1}},
                         {{{"12", "Ann", "1,25", "05/06/49", "Y"}},
                          {{"3", "Bo", "", "", ""}, true},
                          {{"40", "Carl", "-3.50", "05/06/50", "N"}}});
  ExportResult result = testing::ExportFile(ui, rec, ExportKind::DBase, dbf);
  ASSERT_EQ(result.status, ExportStatus::Exported);
  std::string b = ReadBytes(dbf);
  // The header is a 32-byte prologue, 32 bytes for each of five columns and one terminator, 193 in
  // all. A record is the deletion byte plus the widths 5, 6, 6, 8 and 1, so 27, and the file with
  // two records has 193 + 54 = 247 bytes.
  const std::size_t header = 32 * 5 + 33, size = 1 + 5 + 6 + 6 + 8 + 1;
  ASSERT_EQ(b.size(), header + 2 * size) << "no end-of-file byte";
  EXPECT_EQ(b[0], 3);
  // The explicit length 3 compares exactly these three bytes, whatever their values.
  EXPECT_EQ(std::string(b.data() + 1, 3), std::string("\x1a\x03\x04", 3));
  // Bo is marked deleted in the source and left out by default, so two of the three records count.
  EXPECT_EQ(U32(b, 4), 2) << "the count is what was written";
  EXPECT_EQ(U16(b, 8), static_cast<int>(header));
  EXPECT_EQ(U16(b, 10), static_cast<int>(size));
  EXPECT_EQ(b.substr(12, 17), std::string(17, '\0'));
  EXPECT_EQ(b[29], 3) << "Windows-1252";
  EXPECT_EQ(b.substr(30, 2), std::string(2, '\0'));
  struct Descriptor {
    const char* name;
    char type;
    int width, decimals;
  } expected[] = {{"ID", 'N', 5, 0}, {"NAME", 'C', 6, 0}, {"W", 'N', 6, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string d = b.substr(32 + 32 * i, 32);
    std::string name = expected[i].name;
    // Names fill 11 bytes, padded with NULs. The padding is compared too, so leftover bytes after
    // a short name would fail here.
    name.resize(11, '\0');
    EXPECT_EQ(d.substr(0, 11), name);
    EXPECT_EQ(d[11], expected[i].type);
    EXPECT_EQ(d.substr(12, 4), std::string(4, '\0'));
    EXPECT_EQ(d[16], expected[i].width);
    EXPECT_EQ(d[17], expected[i].decimals);
    EXPECT_EQ(d.substr(18, 5), std::string(5, '\0'));
    EXPECT_EQ(d[23], 1);
    EXPECT_EQ(d.substr(24, 8), std::string(8, '\0'));
  }
  EXPECT_EQ(b[header - 1], 13);
  // Numbers are right-aligned and texts left-aligned. The first record splits into " ", "   12",
  // "Ann   ", "  1.25", "20490605" and "T": the decimal comma became a point, and the two-digit
  // year 49 became 2049 while 50 in the next record became 1950.
  EXPECT_EQ(b.substr(header), "    12Ann     1.2520490605T"
                              "    40Carl   -3.5019500605F");

  // With deleted records: the mark, and the count of the data file.
  result = testing::ExportFile(ui, rec, ExportKind::DBase, dbf, /*withDeleted=*/true);
  ASSERT_EQ(result.status, ExportStatus::Exported);
  b = ReadBytes(dbf);
  EXPECT_EQ(U32(b, 4), 3);
  // An empty number or date is written as blanks and an empty yes/no as "?". The 18 spaces are the
  // 4 left in NAME after "Bo", 6 for W and 8 for BORN, which brings the record to 27 bytes.
  EXPECT_EQ(b.substr(header + size, size), "*    3Bo" + std::string(18, ' ') + "?");
}

TEST(DBaseExport, IllegalDateLeavesNoFile) {
  ScratchDir dir;
  ScriptedInteraction ui;
  const std::string rec = dir.file("bad.rec"), dbf = dir.file("bad.dbf");
  // The first record is legal, so the export fails only at the second one, and the message has to
  // name that record and field.
  testing::WriteDataFile(rec, {{"D", core::ftDateMDY, 10}}, {{{"01/01/2000"}}, {{"02/30/2000"}}});
  EXPECT_EQ(testing::ExportFile(ui, rec, ExportKind::DBase, dbf).status, ExportStatus::Failed);
  EXPECT_FALSE(std::filesystem::exists(dbf));
  EXPECT_NE(ui.messages.back().text.find("Illegal date found in record # 2, field D"), std::string::npos);
}

TEST(DBaseExport, LogicalsAreTFOrUnknownWhateverSpellingWasStored) {
  ScratchDir dir;
  ScriptedInteraction ui;
  const std::string rec = dir.file("yn.rec"), dbf = dir.file("yn.dbf");
  testing::WriteDataFile(rec, {{"OK", core::ftBoolean, 1}},
                         {{{"Y"}}, {{"y"}}, {{"1"}}, {{"N"}}, {{"n"}}, {{"0"}}, {{""}}});
  ASSERT_EQ(testing::ExportFile(ui, rec, ExportKind::DBase, dbf).status, ExportStatus::Exported);
  const std::string b = ReadBytes(dbf);
  // With one column the header ends at 32 + 32 + 1 = 65. Each record is then two bytes, a blank
  // deletion byte and the logical, and the empty value gives "?".
  EXPECT_EQ(b.substr(32 + 32 + 1), " T T T F F F ?");

  testing::WriteDataFile(rec, {{"OK", core::ftBoolean, 1}}, {{{"Y"}}, {{"X"}}});
  // Exports to a new name, because yn.dbf exists from the successful export above and would make
  // the check for a missing file meaningless.
  EXPECT_EQ(testing::ExportFile(ui, rec, ExportKind::DBase, dir.file("bad.dbf")).status, ExportStatus::Failed);
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad.dbf")));
  EXPECT_NE(ui.messages.back().text.find("Value X in record # 2, field OK is not a yes/no value"), std::string::npos)
      << ui.messages.back().text;
}

// A table as the format describes it, with parts that can be made to lie.
struct TableSpec {
  unsigned char version = 3;
  struct Column {
    std::string name;
    char type;
    int width, decimals;
  };
  std::vector<Column> columns;
  // Rows are written as they stand and not checked against the columns. A test that changes a
  // width must therefore rebuild or empty the rows, or the record size in the header no longer
  // matches them.
  std::vector<std::string> rows;  // each with its deletion byte first
  // Each delta is added to the true value as the header is written, so zero gives an honest table.
  int headerSizeDelta = 0, recordSizeDelta = 0, countDelta = 0;
  bool eofByte = true;
  bool terminator = true;
};

// A record: the deletion byte, then each value left-aligned in its column.
std::string Row(const TableSpec& t, bool deleted, const std::vector<std::string>& values) {
  std::string r(1, deleted ? '*' : ' ');
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    // at() throws if there are fewer values than columns; surplus values are ignored.
    std::string v = values.at(i);
    // Pads a short value and cuts a long one, so every record gets the full width. Callers who
    // want a number right-aligned put the blanks in themselves, as in "  -7".
    v.resize(static_cast<std::size_t>(t.columns[i].width), ' ');
    r += v;
  }
  return r;
}

// Builds the file in order: a 32-byte prologue, one 32-byte descriptor per column, the optional
// terminator, the rows and the optional end-of-file byte. Leaving out the terminator or the final
// byte does not alter the sizes in the header, which lets a test make them disagree.
std::string MakeTable(const TableSpec& t) {
  std::string b(32, '\0');
  b[0] = static_cast<char>(t.version);
  b[1] = 99, b[2] = 12, b[3] = 31;
  int recordSize = 1;
  for (const auto& c : t.columns) recordSize += c.width;
  // Stores the low n bytes of v at pos, lowest byte first, the same order U16 and U32 read.
  auto put = [&](std::size_t pos, long v, int n) {
    for (int i = 0; i < n; ++i) b[pos + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(4, static_cast<long>(t.rows.size()) + t.countDelta, 4);
  // Two columns give 64 + 33 = 97; a delta of -40 makes that 57, which ends inside the first
  // descriptor.
  put(8, 32 * static_cast<long>(t.columns.size()) + 33 + t.headerSizeDelta, 2);
  put(10, recordSize + t.recordSizeDelta, 2);
  for (const auto& c : t.columns) {
    std::string d(32, '\0');
    // Replaces as many bytes as the name has, so the descriptor stays 32 bytes long and the rest
    // of the name stays NUL.
    d.replace(0, c.name.size(), c.name);
    d[11] = c.type;
    d[16] = static_cast<char>(c.width);
    d[17] = static_cast<char>(c.decimals);
    b += d;
  }
  if (t.terminator) b += '\r';
  for (const auto& r : t.rows) b += r;
  if (t.eofByte) b += '\x1a';
  return b;
}

// The records of a data file as "name=value" lines, "(deleted)" marking deleted records.
std::string Records(const std::string& rec) {
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = rec;
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) return "cannot open";
  std::string out;
  // The first line lists the fields as name:type/length.decimals, for example "PRICE:6/8.2".
  for (const auto& f : df->FieldList)
    out += f->FName + ":" + std::to_string(f->Felttype) + "/" + std::to_string(f->FLength) + "." +
           std::to_string(f->FNumDecimals) + " ";
  out += "\n";
  auto reader = core::RecReader::Open(*df);
  if (!reader) return "cannot read";
  // Record numbers start at 1, so the loop includes NumRecords.
  for (std::int32_t n = 1; n <= df->NumRecords; ++n) {
    core::ReadRecordAt(*df, *reader, n);
    for (const auto& f : df->FieldList) out += f->FName + "=" + f->FFieldText + " ";
    out += df->CurRecDeleted ? "(deleted)\n" : "\n";
  }
  return out;
}

class DBaseImport : public ::testing::Test {
 protected:
  // Writes the table to the same path each time, replacing the previous one, and imports it to the
  // same data file. The messages are cleared first so that LastMessage can only return one from
  // this import.
  DBaseImportResult Import(const TableSpec& t, DBaseDateStyle dates = DBaseDateStyle::European) {
    WriteBytes(dbf, MakeTable(t));
    ui.messages.clear();
    DBaseImportRequest r;
    r.dbaseFile = dbf;
    r.dataFile = rec;
    r.dates = dates;
    return ImportDBaseFile(ui, r);
  }
  std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }

  // Must stay declared before dbf and rec, whose initializers call dir.file; members are
  // initialized in order of declaration.
  ScratchDir dir;
  ScriptedInteraction ui;
  std::string dbf = dir.file("in.dbf"), rec = dir.file("out.rec");
};

TEST_F(DBaseImport, DBaseThreeTypesDeletedRowsAndOverflow) {
  TableSpec t;
  // Chosen for the mapping of names and types. "small" comes back in capitals and the second OK
  // becomes OK1. A whole number of width 4 becomes type 0 but one of width 5 becomes type 6, and
  // the 8-byte date grows to 10 with its separators.
  t.columns = {{"NAME", 'C', 8, 0}, {"small", 'N', 4, 0}, {"WIDE", 'N', 5, 0}, {"PRICE", 'F', 8, 2},
               {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},    {"OK", 'L', 1, 0}};
  // Rows are built after the columns because Row takes the widths from them. The second row holds
  // overflow asterisks, an empty date and a "?" logical, which must all arrive as empty values;
  // the third has leading blanks in the text and a lower-case "y".
  t.rows = {Row(t, false, {"Ann", "12", "12345", "   12.50", "19991231", "T", "N"}),
            Row(t, true, {"Bo", "****", "*****", "********", "", "?", "F"}),
            Row(t, false, {"  Carl", "  -7", "-1.5", "", "20000229", "y", " "})};
  ASSERT_EQ(Import(t).status, DBaseImportStatus::Imported) << LastMessage();
  EXPECT_EQ(Records(rec),
            "NAME:1/8.0 SMALL:0/4.0 WIDE:6/5.0 PRICE:6/8.2 BORN:11/10.0 OK:5/1.0 OK1:5/1.0 \n"
            "NAME=Ann SMALL=12 WIDE=12345 PRICE=12.50 BORN=31/12/1999 OK=Y OK1=N \n"
            "NAME=Bo SMALL= WIDE= PRICE= BORN= OK= OK1=N (deleted)\n"
            "NAME=Carl SMALL=-7 WIDE=-1.5 PRICE= BORN=29/02/2000 OK=Y OK1= \n");
  // The deleted record is counted as well, since it is imported and keeps its mark.
  EXPECT_NE(LastMessage().find("3 records were imported"), std::string::npos);
  // Imports again over the data file of the previous run; only the style of the date differs.
  ASSERT_EQ(Import(t, DBaseDateStyle::Reverse).status, DBaseImportStatus::Imported);
  EXPECT_NE(Records(rec).find("BORN=1999/12/31"), std::string::npos);
  ASSERT_EQ(Import(t, DBaseDateStyle::American).status, DBaseImportStatus::Imported);
  EXPECT_NE(Records(rec).find("BORN=12/31/1999"), std::string::npos);
}

TEST_F(DBaseImport, DBaseFourAndMemoTables) {
  TableSpec t;
  t.version = 4;
  t.columns = {{"ID", 'N', 3, 0}};
  // Written out by hand: the deletion byte and three digits, four bytes each. The missing
  // end-of-file byte must not matter.
  t.rows = {"   1", "  22"};
  t.eofByte = false;
  ASSERT_EQ(Import(t).status, DBaseImportStatus::Imported) << LastMessage();
  EXPECT_EQ(Records(rec), "ID:0/3.0 \nID=1 \nID=22 \n");

  // A memo column (a table with a memo file: 0x83 for III, 0x8B for IV) has no field type.
  std::filesystem::remove(rec);
  // The data file was removed just before, so its absence after each failure shows that the failed
  // import created none.
  for (unsigned char version : {0x83, 0x8B}) {
    t.version = version;
    t.columns = {{"ID", 'N', 3, 0}, {"NOTE", 'M', 10, 0}};
    t.rows = {"   1         1"};
    EXPECT_EQ(Import(t).status, DBaseImportStatus::Failed);
    // The message names the column type, so the import got past the first byte and stopped at the
    // memo column. Lines in messages are separated by \r.
    EXPECT_EQ(LastMessage(), "The variable NOTE is of the type M.\rThis variable type is not supported by Quendra.");
    EXPECT_FALSE(std::filesystem::exists(rec));
  }
}

// One way to spoil a good table, with the part of the message it must cause. The lambdas below
// capture nothing and so convert to the plain function pointer.
struct BadTable {
  const char* name;
  void (*spoil)(TableSpec&);
  const char* message;
};

// The spoilers start from columns NAME of 5 and N of 3 and two rows. The true record size is thus
// 1 + 5 + 3 = 9, which a delta of 3 turns into 12, and a count of 2 with a delta of 5 announces 7.
// Where a column changes and new rows follow, the change comes first, because Row reads the new
// width.
const BadTable kBadTables[] = {
    {"first_byte_48", [](TableSpec& t) { t.version = 48; }, "is not a dBase III or IV file.\rImport terminates"},
    {"text_over_80", [](TableSpec& t) { t.columns[0].width = 81, t.rows = {}; },
     "The text variable NAME is wider than 80 characters.\rThis variable cannot be imported into Quendra."},
    {"unknown_type", [](TableSpec& t) { t.columns[1].type = 'B'; },
     "The variable N is of the type B.\rThis variable type is not supported by Quendra."},
    {"header_size_too_small", [](TableSpec& t) { t.headerSizeDelta = -40; }, "columns run past the header"},
    {"record_size_lies", [](TableSpec& t) { t.recordSizeDelta = 3; }, "record size 12 differs from the 9 bytes"},
    {"count_lies", [](TableSpec& t) { t.countDelta = 5, t.eofByte = false; },
     "announces 7 records, but the file ends before them"},
    {"no_end_of_columns",
     [](TableSpec& t) { t.columns.resize(1), t.rows = {}, t.terminator = t.eofByte = false, t.headerSizeDelta = 4000; },
     "list of columns has no end"},
    {"value_too_wide",
     [](TableSpec& t) { t.columns[1].width = 20, t.rows = {Row(t, false, {"abc", "12345678901234567890"})}; },
     "Error in record 1, variable N.\rThe data ('12345678901234567890') is too wide to fit this field."},
    {"incompatible_number", [](TableSpec& t) { t.rows = {Row(t, false, {"abc", "1x4"})}; },
     "Error in record 1, variable N.\rIncompatible data ('1x4') for this field"},
    {"bad_date", [](TableSpec& t) { t.columns[1] = {"D", 'D', 8, 0}, t.rows = {Row(t, false, {"abc", "20010229"})}; },
     "Error in record 1, variable D.\rIncompatible data ('20010229') for this field"},
};

TEST_F(DBaseImport, BadTablesFailClearlyAndLeaveNothing) {
  // An existing data file must survive every failed import with its content untouched.
  WriteBytes(rec, "old");
  for (const BadTable& bad : kBadTables) {
    // A fresh table for each case, so that one spoiler does not leak into the next.
    TableSpec t;
    t.columns = {{"NAME", 'C', 5, 0}, {"N", 'N', 3, 0}};
    t.rows = {Row(t, false, {"abc", "  1"}), Row(t, false, {"def", "  2"})};
    bad.spoil(t);
    EXPECT_EQ(Import(t).status, DBaseImportStatus::Failed) << bad.name;
    EXPECT_NE(LastMessage().find(bad.message), std::string::npos) << bad.name << ": " << LastMessage();
    EXPECT_EQ(ReadBytes(rec), "old") << bad.name;
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.file(""))) ++files;
  // The two files are in.dbf and out.rec; anything more would be left over from a failed import.
  EXPECT_EQ(files, 2u) << "no temporary files left";
}

TEST_F(DBaseImport, OurOwnExportComesBack) {
  const std::string source = dir.file("src.rec");
  testing::WriteDataFile(source, {{"ID", core::ftInteger, 3}, {"NAME", core::ftText, 10}, {"D", core::ftDateDMY, 10}},
                         {{{"1", "Hansen", "01/02/2003"}}, {{"", "", ""}}});
  ASSERT_EQ(testing::ExportFile(ui, source, ExportKind::DBase, dbf).status, ExportStatus::Exported);
  // Calls the import directly, because the fixture's Import would first overwrite the exported
  // file with a made-up table. The date style stays at its default, and the dates must still come
  // back day first.
  DBaseImportRequest r;
  r.dbaseFile = dbf;
  r.dataFile = rec;
  ASSERT_EQ(ImportDBaseFile(ui, r).status, DBaseImportStatus::Imported);
  // The second record is wholly empty and must come back as a record with empty values, not
  // vanish.
  EXPECT_EQ(Records(rec), "ID:0/3.0 NAME:1/10.0 D:11/10.0 \nID=1 NAME=Hansen D=01/02/2003 \nID= NAME= D= \n");
}

}  // namespace
}  // namespace quendra::exchange
