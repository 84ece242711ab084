#pragma once
// dBase III table export (.dbf): a 32-byte header, one 32-byte descriptor per
// field, then fixed-width records; numbers, texts, dates (yyyymmdd) and
// logicals (T, F, or ? when empty). The record count in the header is the
// number actually written.

#include <memory>
#include <string>
#include <vector>

#include "exchange/export_writer.h"
#include "exchange/output_file.h"

namespace quendra::exchange {

class DBaseWriter : public ExportWriter {
 public:
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  struct Column {
    const core::TeField* field;
    char type;  // N, C, D or L
    int width;
  };
  std::unique_ptr<OutputFile> out_;  // records are built in its buffer; the count is patched at the end
  std::vector<Column> columns_;
  std::size_t recordSize_ = 0;
  std::string number_;  // a number rewritten for dBase, reused record after record
  std::int32_t announced_ = 0;
  std::int32_t written_ = 0;
};

}  // namespace quendra::exchange
