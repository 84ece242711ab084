#pragma once
// dBase III table export (.dbf): a 32-byte header, one 32-byte descriptor per
// field, then fixed-width records; numbers, texts, dates (yyyymmdd) and
// logicals. The record count in the header is the number actually written.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "exchange/export_writer.h"
#include "exchange/output_file.h"

namespace quendra::exchange {

class DBaseWriter : public ExportWriter {
 public:
  ~DBaseWriter() override;
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  struct Column {
    const core::TeField* field;
    char type;  // N, C, D or L
    int width;
  };
  void Put(const char* bytes, std::size_t n);
  void CloseStream();

  std::unique_ptr<OutputFile> out_;  // the temporary name and the final rename
  std::FILE* stream_ = nullptr;      // the bytes go through this handle (the header is patched at the end)
  std::vector<Column> columns_;
  std::string record_;
  std::int32_t announced_ = 0;
  std::int32_t written_ = 0;
};

}  // namespace quendra::exchange
