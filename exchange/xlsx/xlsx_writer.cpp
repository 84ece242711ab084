/*
 * Writes the selected records to one Excel worksheet through libxlsxwriter, under a header row of
 * field names. Begin decides for each field how its values are to be stored, and WriteRecord
 * follows that decision cell by cell, stopping the export with an ExportError on a value that does
 * not fit. Finish closes the workbook before committing the output file, since libxlsxwriter
 * assembles the .xlsx on closing. If the export stops earlier, the destructor closes the workbook
 * instead.
 */
#include "exchange/xlsx/xlsx_writer.h"

#include <xlsxwriter.h>

#include <cmath>

#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/excel/excel_values.h"
#include "exchange/export_error.h"
#include "exchange/export_values.h"

namespace quendra::exchange {
namespace {

// Plain ASCII reads the same in UTF-8: no conversion needed.
bool IsAscii(const std::string& v) {
  // The cast matters where char is signed: accented bytes would be negative there and pass as
  // ASCII.
  for (char c : v)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

XlsxWriter::XlsxWriter() = default;
// The body runs before the members are destroyed, so the workbook is closed while out_ still
// exists.
XlsxWriter::~XlsxWriter() { Close(); }

void XlsxWriter::Close() {
  if (book_) workbook_close(book_);  // frees it; a file left by a stopped export is removed with out_
  book_ = nullptr;
  sheet_ = nullptr;
}

bool XlsxWriter::Begin(ExportContext& context) {
  if (context.df.NumRecords > kMaxRecords) {
    // Records outside the selection do not count: only refuse when the range itself is too large.
    const RecordSelection sel = SelectRecords(context.df, context.options);
    // With a filter the number of matching records is not known here, so the export starts and
    // WriteRecord enforces the limit. Without one, records 1 to 1048576 are refused, while a file
    // of 2000000 records limited to 1 to 1000000 passes.
    if (sel.to - sel.from + 1 > kMaxRecords && !sel.filterActive)
      throw ExportError(0, core::WithLineBreaks(core::Format("An Excel worksheet holds at most %d records; the selection has %d.~"
                                               "Choose a record range.",
                                               {std::to_string(kMaxRecords), std::to_string(sel.to - sel.from + 1)})));
  }
  out_ = std::make_unique<OutputFile>(context.options.outputFile);
  lxw_workbook_options options{};
  // In this mode libxlsxwriter flushes a row once a later one is begun, so cells have to be
  // written in row order: the header first, then the records downwards.
  options.constant_memory = LXW_TRUE;
  book_ = workbook_new_opt(out_->tempPath().c_str(), &options);
  if (!book_) throw ExportError(0, CannotCreateText(context.options.outputFile));
  sheet_ = workbook_add_worksheet(book_, nullptr);
  if (!sheet_) throw ExportError(0, CannotCreateText(context.options.outputFile));

  lxw_format* bold = workbook_add_format(book_);
  format_set_bold(bold);
  columns_.clear();
  std::vector<std::pair<std::string, lxw_format*>> made;  // number formats by pattern
  // Fields with the same pattern share one format. The workbook owns the formats and frees them
  // when it is closed.
  auto formatFor = [&](const std::string& pattern) {
    for (const auto& [p, f] : made)
      if (p == pattern) return f;
    lxw_format* f = workbook_add_format(book_);
    format_set_num_format(f, pattern.c_str());
    made.emplace_back(pattern, f);
    return f;
  };
  for (const core::TeField* f : context.fields) {
    Column c{f, Rule::Text};
    const int type = f->Felttype;
    if (type == core::ftInteger || type == core::ftIdNum || type == core::ftFloat) {
      c.rule = Rule::Number;
      // Two decimals give the pattern 0.00, none gives 0.
      c.format = formatFor(f->FNumDecimals > 0 ? "0." + std::string(f->FNumDecimals, '0') : "0");
    } else if (type == core::ftBoolean) {
      c.rule = Rule::Boolean;
    } else if (core::IsDateType(type) && f->FLength != 5) {
      // Date fields of length 5 do not get here: they keep Rule::Text and are written as stored.
      c.rule = Rule::Date;
      const bool dmy = type == core::ftDateDMY || type == core::ftTodayDMY;
      const bool ymd = type == core::ftDateYMD || type == core::ftTodayYMD;
      c.format = formatFor(dmy ? "dd/mm/yyyy" : ymd ? "yyyy/mm/dd" : "mm/dd/yyyy");
    }
    columns_.push_back(c);
  }
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i >= LXW_COL_MAX) throw ExportError(0, "An Excel worksheet holds at most 16384 columns.");
    const std::string name = core::Cp1252ToUtf8(FormatExportFieldName(columns_[i].field->FName, context.options.nameCase));
    worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(i), name.c_str(), bold);
    ++context.counters.fieldsExported;
  }
  row_ = 0;
  asText_ = InexactValueCount();
  return true;
}

void XlsxWriter::WriteRecord(ExportContext& context) {
  // Tested before the increment: row 0 is the header, so record 1048575 lands on the last row,
  // index 1048575, and the next one is refused.
  if (row_ >= static_cast<std::uint32_t>(kMaxRecords))
    throw ExportError(0, core::Format("An Excel worksheet holds at most %d records; choose a record range.",
                                      {std::to_string(kMaxRecords)}));
  ++row_;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    const std::string& v = c.field->FFieldText;
    // Skipped before the rules are applied, so an empty number, date or Boolean is a blank cell
    // and not an error.
    if (v.empty()) continue;
    const auto col = static_cast<lxw_col_t>(i);
    lxw_error e = LXW_NO_ERROR;
    auto fail = [&](const std::string& why) {
      throw ExportError(0, core::WithLineBreaks(core::Format("Value %s in record # %d, field %s " + why + "~Export terminates.",
                                               {v, std::to_string(context.df.CurRecord), core::Trim(c.field->FName)})));
    };
    switch (c.rule) {
      case Rule::Number: {
        double x = 0;
        // Comes before the digit check, so a value that is no number stops the export instead of
        // slipping in as text.
        if (!ReadExportNumber(v, x)) fail("is not a number.");
        if (ExceedsExcelDigits(v)) {
          e = worksheet_write_string(sheet_, row_, col, v.c_str(), nullptr);
          asText_.Add(core::Trim(c.field->FName));
        } else {
          e = worksheet_write_number(sheet_, row_, col, x, c.format);
        }
        break;
      }
      case Rule::Date: {
        ExportDate date;
        if (!ReadExportDate(v, c.field->Felttype, date)) fail("is not a valid date.");
        double serial = 0;
        // The date itself has been read by now; this refuses those that have no Excel serial
        // number.
        if (!ExcelSerialDate(date, serial)) fail("is before 1 January 1900, which Excel cannot show as a date.");
        e = worksheet_write_number(sheet_, row_, col, serial, c.format);
        break;
      }
      case Rule::Boolean: {
        bool yes = false;
        if (!ReadExportBoolean(v, yes)) fail("is not a yes/no value (Y, N, 1 or 0).");
        e = worksheet_write_boolean(sheet_, row_, col, yes ? 1 : 0, nullptr);
        break;
      }
      case Rule::Text:
        // The library expects UTF-8. cell_ holds the converted text while the call reads it.
        e = worksheet_write_string(sheet_, row_, col, IsAscii(v) ? v.c_str() : (cell_ = core::Cp1252ToUtf8(v)).c_str(),
                                   nullptr);
        break;
    }
    // Catches what the library refuses, such as a text longer than the 32767 characters a cell can
    // hold.
    if (e != LXW_NO_ERROR) fail(std::string("could not be written: ") + lxw_strerror(e));
  }
  ++context.counters.recordsExported;
}

void XlsxWriter::Finish(ExportContext& context) {
  // Cleared before closing, because workbook_close frees the workbook even when it fails;
  // otherwise the throw below would lead the destructor to close it a second time.
  lxw_workbook* book = book_;
  book_ = nullptr;
  sheet_ = nullptr;
  const lxw_error e = workbook_close(book);
  if (e != LXW_NO_ERROR)
    throw ExportError(0, CannotCreateText(context.options.outputFile) + " (" + lxw_strerror(e) + ")");
  // Reached only after a successful close, so an incomplete workbook is not committed.
  out_->Commit();
  out_.reset();
  if (!asText_.empty()) context.counters.notes.push_back(asText_.Note(kExcelDigitsNote));
}

}  // namespace quendra::exchange
