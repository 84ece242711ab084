/*
 * Turns data records into a stream of BIFF2 records, one cell at a time. ExcelWriter checks each
 * value and picks the kind of cell; XlsWriter frames the bytes and passes them to an OutputFile.
 * Open must come first, then the date formats, then the cells, and Close last. The three attribute
 * bytes are shared state: they go into each cell written until a Set call changes them, so a date
 * format has to be put back after use.
 */
#include "exchange/excel/xls_writer.h"

#include <cstring>

#include "core/rec/field.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/excel/excel_values.h"
#include "exchange/export_error.h"
#include "exchange/export_values.h"

namespace quendra::exchange {
namespace {

// Low byte first, and only the low 16 bits are kept: 0x8001 goes out as 01 80.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// The formats every 2.x worksheet starts with, indexes 0 to 20.
const char* const kBuiltinFormats[21] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "\\\"$\\\"#,##0_);\\\\(\\\"$\\\"#,##0\\\\)",
    "\\\"$\\\"#,##0_);[Red]\\\\(\\\"$\\\"#,##0\\\\)",
    "\\\"$\\\"#,##0.00_);\\\\(\\\"$\\\"#,##0.00\\\\)",
    "\\\"$\\\"#,##0.00_);[Red]\\\\(\\\"$\\\"#,##0.00\\\\)",
    "0%",
    "0.00%",
    "0.00E+00",
    "m/d/yy",
    "d\\\\-mmm\\\\-yy",
    "d\\\\-mmm",
    "mmm\\\\-yy",
    "h:mm\\\\ AM/PM",
    "h:mm:ss\\\\ AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy\\\\ h:mm",
};

// The date formats the export adds, indexes 21 to 26.
const char* const kDateFormats[6] = {"mm/dd", "mm/dd/yy", "mm/dd/yyyy", "dd/mm", "dd/mm/yy", "dd/mm/yyyy"};

// The result is a position in the file's format list, the 21 built-in formats followed by
// kDateFormats, so both arrays must keep their order. A day-first field of length 8 gives 24 + 1 =
// 25, "dd/mm/yy". Year-first dates share "dd/mm/yyyy".
int DateFormatIndex(const core::TeField& f) {
  const int t = f.Felttype;
  if (t == core::ftDateYMD || t == core::ftTodayYMD) return 26;
  const int base = (t == core::ftDateDMY || t == core::ftTodayDMY) ? 24 : 21;
  switch (f.FLength) {
    case 5: return base;
    case 8: return base + 1;
    default: return base + 2;
  }
}

}  // namespace

// A record is its number, the length of its body and the body. The length has 16 bits; the longest
// label body is 7 + 1 + 255 = 263 bytes, far below that.
void XlsWriter::Record(std::uint16_t number, const std::string& data) {
  std::string frame;
  Put16(frame, number);
  Put16(frame, static_cast<unsigned>(data.size()));
  out_->Write(frame);
  out_->Write(data);
}

void XlsWriter::Open(const std::string& fileName) {
  out_ = std::make_unique<OutputFile>(fileName);
  std::string bof;
  Put16(bof, 5);
  Put16(bof, 16);
  Record(0x0009, bof);
  // Without it readers take the label bytes as ASCII (or their own code
  // page); 0x8001 is how 2.x worksheets name Windows-1252.
  std::string codepage;
  Put16(codepage, 0x8001);
  Record(0x0042, codepage);
  // A writer opened again must not carry over the attributes of its last file.
  attr1_ = attr2_ = attr3_ = 0;
  std::string count;
  Put16(count, 21);
  Record(0x001F, count);
  for (const char* f : kBuiltinFormats) AddFormat(f);
}

void XlsWriter::AddFormat(const std::string& format) {
  // The length goes out as a single byte, so a longer text would make it wrap and disagree with
  // the bytes that follow.
  const std::string text = format.substr(0, 255);
  std::string data(1, static_cast<char>(text.size()));
  Record(0x001E, data + text);
}

void XlsWriter::SetProtection(bool hidden, bool locked) {
  attr1_ = static_cast<std::uint8_t>((hidden ? 128 : 0) + (locked ? 64 : 0));
}

// The format takes the low six bits and the font the top two: font 1 with format 26 gives 64 + 26
// = 90. A format index above 63 would wrap to another format.
void XlsWriter::SetFormat(int fontIndex, int formatIndex) {
  attr2_ = static_cast<std::uint8_t>((formatIndex & 63) + 64 * (fontIndex & 3));
}

// The alignment takes the low three bits and each flag has a bit of its own: alignment 3 with
// shading and a left border gives 3 + 128 + 16 = 147.
void XlsWriter::SetAlignment(int alignment, bool shaded, bool bottom, bool top, bool left, bool right) {
  // Shading is the top bit: "minus 128" of a signed byte.
  attr3_ = static_cast<std::uint8_t>((alignment & 7) | (shaded ? 128 : 0) | (bottom ? 64 : 0) | (top ? 32 : 0) |
                                     (left ? 16 : 0) | (right ? 8 : 0));
}

// The seven bytes that start every cell. The attributes are read at this moment, so a Set call
// works only on cells written after it.
std::string XlsWriter::CellHead(int row, int column) const {
  std::string s;
  Put16(s, static_cast<unsigned>(row));
  Put16(s, static_cast<unsigned>(column));
  s += static_cast<char>(attr1_);
  s += static_cast<char>(attr2_);
  s += static_cast<char>(attr3_);
  return s;
}

void XlsWriter::WriteNumber(int row, int column, double value) {
  record_ = CellHead(row, column);
  char bytes[8];
  static_assert(sizeof(double) == 8);
  std::memcpy(bytes, &value, 8);  // little-endian hosts only, like the file
  record_.append(bytes, 8);
  Record(0x0003, record_);
}

void XlsWriter::WriteLabel(int row, int column, const std::string& text) {
  record_ = CellHead(row, column);
  // The length byte holds 255 at most; the rest of a longer text is dropped without an error.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  record_ += static_cast<char>(n);
  record_.append(text, 0, n);
  Record(0x0004, record_);
}

void XlsWriter::WriteBoolean(int row, int column, bool value) {
  record_ = CellHead(row, column);
  record_ += static_cast<char>(value ? 1 : 0);
  // In this record the second byte tells a Boolean (0) from an error code (1).
  record_ += '\0';
  Record(0x0005, record_);
}

// out_ is null afterwards, so nothing more can be written until Open is called again.
void XlsWriter::Close() {
  Record(0x000A, std::string());
  out_->Commit();
  out_.reset();
}

// The columns are counted before Open, so a selection that is too wide fails before an output file
// is created.
bool ExcelWriter::Begin(ExportContext& context) {
  int columns = 0;
  for (const core::TeField* f : context.fields)
    if (f->Felttype != core::ftQuestion) ++columns;
  if (columns > XlsWriter::kMaxColumn + 1)
    throw ExportError(0, core::WithLineBreaks(core::Format("An Excel 2.x worksheet holds at most %d columns; %d fields are "
                                             "selected.~Export terminates.",
                                             {std::to_string(XlsWriter::kMaxColumn + 1), std::to_string(columns)})));
  xls_.Open(context.options.outputFile);
  // Added straight after the built-in formats, so that they get the indexes 21 to 26 that
  // DateFormatIndex returns.
  for (const char* f : kDateFormats) xls_.AddFormat(f);
  xls_.SetFormat(0, 0);
  int col = 0;
  for (const core::TeField* f : context.fields) {
    if (f->Felttype == core::ftQuestion) continue;
    xls_.WriteLabel(0, col++, FormatExportFieldName(f->FName, context.options.nameCase));
    ++context.counters.fieldsExported;
  }
  row_ = 0;
  asText_ = InexactValueCount();
  return true;
}

void ExcelWriter::WriteRecord(ExportContext& context) {
  // row_ is the last row written and row 0 holds the names, so records fill rows 1 to 16383 and
  // the 16384th fails.
  if (row_ >= XlsWriter::kMaxRow)
    throw ExportError(0, core::WithLineBreaks(core::Format("An Excel 2.x worksheet holds at most %d records below its row of "
                                             "names; record # %d does not fit.~Export terminates.",
                                             {std::to_string(XlsWriter::kMaxRow), std::to_string(context.df.CurRecord)})));
  ++row_;
  int col = -1;
  for (const core::TeField* f : context.fields) {
    if (f->Felttype == core::ftQuestion) continue;
    // Counted for empty values too: the cell stays blank and later values remain under their own
    // names.
    ++col;
    const std::string& raw = f->FFieldText;
    const bool padded = !raw.empty() && (raw.front() == ' ' || raw.back() == ' ');
    const std::string trimmed = padded ? core::Trim(raw) : std::string();
    // A reference, to spare a copy of values that need no trimming; trimmed has to live as long as
    // v.
    const std::string& v = padded ? trimmed : raw;
    switch (f->Felttype) {
      case core::ftInteger:
      case core::ftIdNum:
      case core::ftFloat: {
        if (v.empty()) break;
        double x = 0;
        if (!ReadExportNumber(v, x)) FailOnValue(context, *f, v, "is not a number.");
        // Judged by the text, because x has already been rounded to a double. The number check
        // comes first, so a long value that is no number still fails.
        if (ExceedsExcelDigits(v)) {
          xls_.WriteLabel(row_, col, v);
          asText_.Add(core::Trim(f->FName));
        } else {
          xls_.WriteNumber(row_, col, x);
        }
        break;
      }
      case core::ftBoolean: {
        // Empty stays a blank cell: a missing answer is not a no.
        if (v.empty()) break;
        bool yes = false;
        if (!ReadExportBoolean(v, yes)) FailOnValue(context, *f, v, "is not a yes/no value (Y, N, 1 or 0).");
        xls_.WriteBoolean(row_, col, yes);
        break;
      }
      default:
        if (core::IsDateType(f->Felttype)) {
          if (v.empty()) break;
          ExportDate date;
          if (!ReadExportDate(v, f->Felttype, date))
            throw ExportError(0, core::WithLineBreaks(core::Format("Illegal date found in record # %d, field %s~Export terminates.",
                                                     {std::to_string(context.df.CurRecord), core::Trim(f->FName)})));
          double serial = 0;
          if (!ExcelSerialDate(date, serial))
            FailOnValue(context, *f, v, "is before 1 January 1900, which Excel cannot show as a date.");
          xls_.SetFormat(0, DateFormatIndex(*f));
          xls_.WriteNumber(row_, col, serial);
          // Without this the next cells would be shown with the date format.
          xls_.SetFormat(0, 0);
        } else {
          // Unlike the other types, an empty text still gets a label cell.
          xls_.WriteLabel(row_, col, v);
        }
    }
  }
  ++context.counters.recordsExported;
}

void ExcelWriter::Finish(ExportContext& context) {
  xls_.Close();
  // Comes after Close, so an export that fails there adds no note.
  if (!asText_.empty()) context.counters.notes.push_back(asText_.Note(kExcelDigitsNote));
}

// The text in why becomes part of the format string, so it must hold no placeholder; it also
// brings its own full stop.
void ExcelWriter::FailOnValue(const ExportContext& context, const core::TeField& f, const std::string& v,
                              const char* why) {
  throw ExportError(0, core::WithLineBreaks(core::Format(std::string("Value %s in record # %d, field %s ") + why +
                                                             "~Export terminates.",
                                                         {v, std::to_string(context.df.CurRecord), core::Trim(f.FName)})));
}

}  // namespace quendra::exchange
