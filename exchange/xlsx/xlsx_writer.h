#pragma once
// Excel workbook export (.xlsx) through libxlsxwriter: one worksheet, one
// header row of field names (FormatExportFieldName with the name case), then
// one row per record: numbers as numbers with the field's decimals, dates as
// dates with a date format in the field's day order, Booleans as Booleans,
// everything else as text (UTF-8). Empty values are empty cells. Numbers of
// more digits than Excel keeps are written as text, named in a note of the
// closing message.
//
// A worksheet holds 1,048,576 rows: an export of more records than fit under
// the header is refused with a message instead of being cut. Rows are
// streamed (constant memory); the workbook is written under a temporary name
// and renamed when complete.

#include <memory>
#include <string>
#include <vector>

#include "exchange/export_values.h"
#include "exchange/export_writer.h"
#include "exchange/output_file.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace quendra::exchange {

class XlsxWriter : public ExportWriter {
 public:
  XlsxWriter();
  ~XlsxWriter() override;
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

  // The most records one worksheet takes under its header row.
  static constexpr long kMaxRecords = 1048575;

 private:
  enum class Rule { Number, Date, Boolean, Text };
  struct Column {
    const core::TeField* field;
    Rule rule;
    lxw_format* format = nullptr;
  };
  void Close();

  std::unique_ptr<OutputFile> out_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::vector<Column> columns_;
  std::uint32_t row_ = 0;
  std::string cell_;
  InexactValueCount asText_;  // numbers written as text, per field
};

}  // namespace quendra::exchange
