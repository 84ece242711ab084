// Excel 2.x export: the BIFF2 records byte for byte, cells by field type,
// and the limits of a 2.x worksheet. (xlrd reads the file in
// tests/cli/exports_native_readers.sh.)

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/rec/field.h"
#include "core/values/values.h"
#include "tests/exchange/native_formats_fixture.h"

namespace quendra::exchange {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::ScriptedInteraction;

struct BiffRecord {
  int number;
  std::string data;
};

// Splits the file into records: a 16-bit number, a 16-bit length, both little-endian, then that
// many bytes of data.
std::vector<BiffRecord> ParseBiff(const std::string& bytes) {
  std::vector<BiffRecord> out;
  std::size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    const int number = static_cast<unsigned char>(bytes[pos]) | static_cast<unsigned char>(bytes[pos + 1]) << 8;
    const std::size_t n = static_cast<unsigned char>(bytes[pos + 2]) | static_cast<unsigned char>(bytes[pos + 3]) << 8;
    // substr shortens the data if the length points past the end of the file. pos still advances
    // by the full length, so the check after the loop catches a truncated record as well as one to
    // three stray bytes.
    out.push_back({number, bytes.substr(pos + 4, n)});
    pos += 4 + n;
  }
  EXPECT_EQ(pos, bytes.size()) << "bytes after the last record";
  return out;
}

int U16(const std::string& d, std::size_t pos) {
  return static_cast<unsigned char>(d[pos]) | static_cast<unsigned char>(d[pos + 1]) << 8;
}

// A cell: its row, column, format index (from the second attribute byte) and value.
struct Cell {
  // Equal to the BIFF record number, so it can be copied straight from the record.
  int type;  // 3 number, 4 label, 5 Boolean
  int row, column, format;
  double number = 0;
  std::string text;
  // Stays -1 unless the cell is a Boolean, which tells a false (0) from a cell of another type.
  int boolean = -1;
};

// Keeps the cell records and drops the rest. Each starts with row and column, two bytes each, and
// three attribute bytes, so the value begins at byte 7.
std::vector<Cell> Cells(const std::vector<BiffRecord>& records) {
  std::vector<Cell> cells;
  for (const BiffRecord& r : records) {
    if (r.number < 3 || r.number > 5) continue;
    // The mask 63 keeps the low six bits of the second attribute byte, which hold the format
    // index.
    Cell c{r.number, U16(r.data, 0), U16(r.data, 2), static_cast<unsigned char>(r.data[5]) & 63};
    EXPECT_EQ(r.data[4], 0);
    EXPECT_EQ(r.data[6], 0);
    if (r.number == 3) {
      // Seven bytes in front and an eight-byte double make 15.
      EXPECT_EQ(r.data.size(), 15u);
      // Copies the bytes because a double at offset 7 may not be aligned. The file's byte order is
      // taken as that of the machine, so this needs a little-endian host.
      std::memcpy(&c.number, r.data.data() + 7, 8);
    } else if (r.number == 4) {
      // A label has a length byte at 7 and its text from 8 on; an empty text is a record of
      // exactly 8 bytes.
      EXPECT_EQ(r.data.size(), 8u + static_cast<unsigned char>(r.data[7]));
      c.text = r.data.substr(8);
    } else {
      EXPECT_EQ(r.data.size(), 9u);
      c.boolean = r.data[7];
      EXPECT_EQ(r.data[8], 0) << "a Boolean, not an error";
    }
    cells.push_back(c);
  }
  return cells;
}

TEST(ExcelExport, RecordsAndCellsByteForByte) {
  ScratchDir dir;
  ScriptedInteraction ui;
  const std::string rec = dir.file("sheet.rec"), xls = dir.file("sheet.xls");
  // The field types cover each kind of cell and three orders of date. The second record is nearly
  // empty and the fourth is deleted.
  testing::WriteDataFile(rec,
                         {{"ID", core::ftInteger, 3},
                          {"visit", core::ftDateMDY, 10},
                          {"OK", core::ftBoolean, 1},
                          {"W", core::ftFloat, 4, 1},
                          {"NAME", core::ftText, 5},
                          {"BORN", core::ftDateDMY, 8},
                          {"YMD", core::ftDateYMD, 10}},
                         {{{"1", "01/31/2004", "N", "2,5", "Ann", "05/06/49", "2004/01/31"}},
                          {{"", "", "Y", "", "", "", ""}},
                          {{"3", "02/29/2000", "", "-1.5", "", "05/06/50", ""}},
                          {{"4", "", "Y", "", "gone", "", ""}, true}});
  const ExportResult result = testing::ExportFile(ui, rec, ExportKind::Excel, xls);
  ASSERT_EQ(result.status, ExportStatus::Exported);
  EXPECT_EQ(result.counters.recordsExported, 3);
  EXPECT_EQ(result.counters.fieldsExported, 7);

  const std::vector<BiffRecord> records = ParseBiff(ReadBytes(xls));
  // Three leading records and 27 formats are read by index below, so the test has to stop here if
  // there are fewer.
  ASSERT_GE(records.size(), 30u);
  EXPECT_EQ(records[0].number, 0x0009);
  // The length is given because the data contains zero bytes, at which a plain literal would end.
  EXPECT_EQ(records[0].data, std::string("\x05\x00\x10\x00", 4));
  EXPECT_EQ(records[1].number, 0x0042);  // the code page, Windows-1252
  EXPECT_EQ(U16(records[1].data, 0), 0x8001);
  EXPECT_EQ(records[2].number, 0x001F);
  EXPECT_EQ(records[2].data, std::string("\x15\x00", 2));
  std::vector<std::string> formats;
  for (std::size_t i = 3; i < 30; ++i) {
    ASSERT_EQ(records[i].number, 0x001E);
    // The first byte is the length of the format text that follows it.
    ASSERT_EQ(static_cast<unsigned char>(records[i].data[0]), records[i].data.size() - 1);
    formats.push_back(records[i].data.substr(1));
  }
  EXPECT_EQ(formats[0], "General");
  // The backslashes left after C++ unescaping are part of the stored text and count in its length:
  // this one has 29 characters, the first entry of the lengths below.
  EXPECT_EQ(formats[5], "\\\"$\\\"#,##0_);\\\\(\\\"$\\\"#,##0\\\\)");
  const std::size_t lengths[] = {29, 34, 35, 40};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(formats[static_cast<std::size_t>(5 + i)].size(), lengths[i]) << i;
  EXPECT_EQ(formats[13], "d\\\\-mmm\\\\-yy");
  EXPECT_EQ(formats[16].size(), 12u);
  EXPECT_EQ(formats[17].size(), 15u);
  EXPECT_EQ(formats[20], "m/d/yy\\\\ h:mm");
  // The position of a format in this list is the index a cell refers to. These six are 21 to 26,
  // so 23 is mm/dd/yyyy, 25 is dd/mm/yy and 26 is dd/mm/yyyy.
  EXPECT_EQ(std::vector<std::string>(formats.begin() + 21, formats.end()),
            (std::vector<std::string>{"mm/dd", "mm/dd/yy", "mm/dd/yyyy", "dd/mm", "dd/mm/yy", "dd/mm/yyyy"}));
  EXPECT_EQ(records.back().number, 0x000A);
  EXPECT_TRUE(records.back().data.empty());

  const std::vector<Cell> cells = Cells(records);
  // Returns null where the sheet has no such cell, which is how the tests tell an omitted cell
  // from one with an empty value. The pointer is into cells and lives as long as that vector.
  auto at = [&](int row, int column) -> const Cell* {
    for (const Cell& c : cells)
      if (c.row == row && c.column == column) return &c;
    return nullptr;
  };
  const char* names[] = {"ID", "VISIT", "OK", "W", "NAME", "BORN", "YMD"};
  // Row 0 holds the field names in capitals, so record n is found in row n.
  for (int c = 0; c < 7; ++c) {
    ASSERT_TRUE(at(0, c));
    EXPECT_EQ(at(0, c)->text, names[c]);
  }
  EXPECT_DOUBLE_EQ(at(1, 0)->number, 1);
  EXPECT_EQ(at(1, 1)->type, 3);
  EXPECT_DOUBLE_EQ(at(1, 1)->number, 38017);  // 01/31/2004
  EXPECT_EQ(at(1, 1)->format, 23);
  EXPECT_EQ(at(1, 2)->boolean, 0);
  EXPECT_DOUBLE_EQ(at(1, 3)->number, 2.5);
  EXPECT_EQ(at(1, 4)->text, "Ann");
  // The two-digit year 49 means 2049; the third record has 50, which means 1950.
  EXPECT_DOUBLE_EQ(at(1, 5)->number, core::EncodeDate(2049, 6, 5));
  EXPECT_EQ(at(1, 5)->format, 25);
  EXPECT_DOUBLE_EQ(at(1, 6)->number, 38017);
  // A year-first field has no format of its own order and is shown as dd/mm/yyyy. Its serial
  // equals that of the visit column, since both hold 31 January 2004.
  EXPECT_EQ(at(1, 6)->format, 26);
  EXPECT_EQ(at(1, 0)->format, 0);
  // Empty numbers, dates and Booleans leave their cells out; texts are always written.
  EXPECT_FALSE(at(2, 0));
  EXPECT_FALSE(at(2, 1));
  // The one filled value of this record still lands in its own column, although the cells before
  // it are left out.
  EXPECT_EQ(at(2, 2)->boolean, 1);
  EXPECT_FALSE(at(2, 3));
  ASSERT_TRUE(at(2, 4));
  EXPECT_EQ(at(2, 4)->text, "");
  EXPECT_FALSE(at(3, 2)) << "an empty yes/no is no answer, not a no";
  EXPECT_DOUBLE_EQ(at(3, 3)->number, -1.5);
  EXPECT_DOUBLE_EQ(at(3, 5)->number, core::EncodeDate(1950, 6, 5));
  // It has an ID, so a cell would stand in this row if the record had been exported.
  EXPECT_FALSE(at(4, 0)) << "the deleted record is skipped";
}

TEST(ExcelExport, IllegalDatesAndFullSheetsLeaveNoFile) {
  ScratchDir dir;
  ScriptedInteraction ui;
  const std::string rec = dir.file("bad.rec"), xls = dir.file("bad.xls");
  testing::WriteDataFile(rec, {{"ID", core::ftInteger, 3}, {"D", core::ftDateDMY, 10}},
                         {{{"1", "01/01/2000"}}, {{"2", "31/02/2004"}}});
  EXPECT_EQ(testing::ExportFile(ui, rec, ExportKind::Excel, xls).status, ExportStatus::Failed);
  EXPECT_FALSE(std::filesystem::exists(xls));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("Illegal date found in record # 2, field D"), std::string::npos);

  // A 2.x sheet has 16384 rows: the names and 16383 records.
  const std::string big = dir.file("big.rec");
  // One record too many: with the row of names, 16384 records would need 16385 rows.
  std::vector<testing::RowSpec> rows(16384, testing::RowSpec{{"1"}});
  testing::WriteDataFile(big, {{"N", core::ftInteger, 1}}, rows);
  EXPECT_EQ(testing::ExportFile(ui, big, ExportKind::Excel, dir.file("big.xls")).status, ExportStatus::Failed);
  EXPECT_FALSE(std::filesystem::exists(dir.file("big.xls")));
  EXPECT_NE(ui.messages.back().text.find("at most 16383 records"), std::string::npos) << ui.messages.back().text;
  // Dropping one record leaves 16383, which fill the sheet exactly and must still be accepted.
  rows.pop_back();
  testing::WriteDataFile(dir.file("full.rec"), {{"N", core::ftInteger, 1}}, rows);
  EXPECT_EQ(testing::ExportFile(ui, dir.file("full.rec"), ExportKind::Excel, dir.file("full.xls")).status,
            ExportStatus::Exported);
}

// Excel's serials count a 29 February 1900 that never was; numbers of more
// than 15 digits (all Excel keeps) go out as labels and are named in a note.
TEST(ExcelExport, YesNoSpellingsEarlyDatesAndLongNumbers) {
  ScratchDir dir;
  ScriptedInteraction ui;
  const std::string rec = dir.file("v.rec"), xls = dir.file("v.xls");
  // Each row holds three independent cases, one per field. In the dates, 28 February 1900 is 59
  // and 1 March is 61, as serial 60 belongs to the day that never was.
  const struct {
    const char* yesNo;
    int boolean;  // -1: no cell
    const char* date;
    double serial;  // 0: no cell
    const char* number;
    // What decides is the digits that would be lost, not the length: 100000000000000000 has 18
    // digits but only zeros after the first, so it stays a number, while the 16 digits of
    // -1234567890123456 go out as text.
    bool asLabel;
  } rows[] = {{"Y", 1, "01/01/1900", 1, "123456789012345", false},
              {"y", 1, "28/02/1900", 59, "123456789012345678", true},
              {"1", 1, "01/03/1900", 61, "-1234567890123456", true},
              {"N", 0, "15/01/1900", 15, "100000000000000000", false},
              {"n", 0, "31/12/2004", 38352, "", false},
              {"0", 0, "", 0, "", false},
              {"", -1, "", 0, "", false}};
  std::vector<testing::RowSpec> specs;
  for (const auto& r : rows) specs.push_back({{r.yesNo, r.date, r.number}});
  testing::WriteDataFile(rec, {{"OK", core::ftBoolean, 1}, {"D", core::ftDateDMY, 10}, {"N", core::ftInteger, 18}},
                         specs);
  const ExportResult result = testing::ExportFile(ui, rec, ExportKind::Excel, xls);
  ASSERT_EQ(result.status, ExportStatus::Exported);
  // The two values are those marked asLabel above; a further such row changes this count.
  const std::string note = "Numbers of more than 15 digits, which Excel would round, were written as text: N (2 values).";
  EXPECT_EQ(result.counters.notes, std::vector<std::string>{note});
  EXPECT_NE(ui.messages.back().text.find(note), std::string::npos) << ui.messages.back().text;

  const std::vector<Cell> cells = Cells(ParseBiff(ReadBytes(xls)));
  auto at = [&](int row, int column) -> const Cell* {
    for (const Cell& c : cells)
      if (c.row == row && c.column == column) return &c;
    return nullptr;
  };
  // Data row i stands in sheet row i + 1, below the names.
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    SCOPED_TRACE(i);
    const auto& r = rows[i];
    if (r.boolean < 0) {
      EXPECT_FALSE(at(i + 1, 0));
    } else {
      ASSERT_TRUE(at(i + 1, 0));
      EXPECT_EQ(at(i + 1, 0)->boolean, r.boolean);
    }
    if (r.serial == 0) {
      EXPECT_FALSE(at(i + 1, 1));
    } else {
      ASSERT_TRUE(at(i + 1, 1));
      // Compared exactly, since serials of whole days are whole numbers that a double holds
      // without rounding.
      EXPECT_EQ(at(i + 1, 1)->number, r.serial);
      EXPECT_EQ(at(i + 1, 1)->format, 26);
    }
    // Tests for an empty string, whose first character is the terminating zero, and not for the
    // number 0.
    if (*r.number == 0) {
      EXPECT_FALSE(at(i + 1, 2));
    } else {
      ASSERT_TRUE(at(i + 1, 2));
      EXPECT_EQ(at(i + 1, 2)->type, r.asLabel ? 4 : 3);
      // The else belongs to this if although EXPECT_EQ is a macro; GoogleTest builds its macros so
      // that they can stand in an unbraced if.
      if (r.asLabel) EXPECT_EQ(at(i + 1, 2)->text, r.number);
      else EXPECT_EQ(at(i + 1, 2)->number, std::stod(r.number));
    }
  }
}

TEST(ExcelExport, ValuesExcelCannotHoldStopTheExport) {
  const struct {
    int type;
    const char* value;
    const char* message;
  } cases[] = {{core::ftBoolean, "X", "Value X in record # 2, field F is not a yes/no value"},
               {core::ftDateDMY, "31/12/1899", "Value 31/12/1899 in record # 2, field F is before 1 January 1900"},
               {core::ftDateDMY, "01/01/0100", "Value 01/01/0100 in record # 2, field F is before 1 January 1900"},
               {core::ftInteger, "1x", "Value 1x in record # 2, field F is not a number."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A new directory for each case, so that bad.xls can only come from the export under test.
    ScratchDir dir;
    ScriptedInteraction ui;
    const std::string rec = dir.file("bad.rec"), xls = dir.file("bad.xls");
    // The first record is empty, which every one of these types accepts, so the failure must be
    // reported for record 2.
    testing::WriteDataFile(rec, {{"F", c.type, 10}}, {{{""}}, {{c.value}}});
    EXPECT_EQ(testing::ExportFile(ui, rec, ExportKind::Excel, xls).status, ExportStatus::Failed);
    EXPECT_FALSE(std::filesystem::exists(xls));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find(c.message), std::string::npos) << ui.messages.back().text;
  }
}

}  // namespace
}  // namespace quendra::exchange
