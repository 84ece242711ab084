#pragma once
// A record-by-record writer of Excel 2.x worksheets (BIFF2): cells carry
// their three attribute bytes (protection, number format and font,
// alignment and borders) themselves; there are no style tables.
//
// The file is written under a temporary name and appears under its real
// name only when Close() succeeds; a writer destroyed before that leaves
// nothing behind.

#include <cstdint>
#include <memory>
#include <string>

#include "exchange/export_values.h"
#include "exchange/export_writer.h"
#include "exchange/output_file.h"

namespace quendra::exchange {

class XlsWriter {
 public:
  // The largest row and column numbers a 2.x worksheet takes.
  static constexpr int kMaxRow = 16383;
  static constexpr int kMaxColumn = 255;

  // Creates the file; writes BOF, CODEPAGE (Windows-1252), FORMATCOUNT 21 and
  // the 21 built-in formats.
  // Throws ExportError when the file cannot be created.
  void Open(const std::string& fileName);
  void AddFormat(const std::string& format);
  void SetProtection(bool hidden, bool locked);
  void SetFormat(int fontIndex, int formatIndex);
  void SetAlignment(int alignment, bool shaded, bool bottom, bool top, bool left, bool right);
  void WriteNumber(int row, int column, double value);
  void WriteLabel(int row, int column, const std::string& text);  // at most 255 bytes are kept
  void WriteBoolean(int row, int column, bool value);
  // Writes EOF and puts the file in place.
  void Close();
  // Drops the file (also done by the destructor when Close() was not reached).
  void Discard() { out_.reset(); }

 private:
  void Record(std::uint16_t number, const std::string& data);
  std::string CellHead(int row, int column) const;

  std::unique_ptr<OutputFile> out_;
  std::uint8_t attr1_ = 0, attr2_ = 0, attr3_ = 0;
  std::string record_;  // reused
};

// Export kind 2: a header row of field names, then one row per record;
// numbers and dates as numeric cells (dates with a date format), texts as
// label cells, Booleans as Boolean cells. Numbers of more digits than Excel
// keeps go out as label cells, named in a note of the closing message.
class ExcelWriter : public ExportWriter {
 public:
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  [[noreturn]] static void FailOnValue(const ExportContext& context, const core::TeField& f, const std::string& v,
                                       const char* why);

  XlsWriter xls_;
  int row_ = 0;
  InexactValueCount asText_;  // numbers written as labels, per field
};

}  // namespace quendra::exchange
