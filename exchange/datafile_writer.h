#pragma once
// Export to a new data file: the selected fields with their value labels
// (no other checks), the selected records with their deletion marks, and a
// check file holding the labels beside it.

#include <memory>

#include "core/rec/datafile.h"
#include "core/rec/rec_writer.h"
#include "exchange/export_writer.h"
#include "exchange/output_file.h"

namespace quendra::exchange {

class DataFileWriter : public ExportWriter {
 public:
  DataFileWriter();
  ~DataFileWriter() override;

  // The range counts positions in the walk's order, tested before reading.
  RangeRule rangeRule() const override { return RangeRule::Position; }
  // Asks for the new file's password when encrypted fields are selected;
  // a cancelled password gives false.
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  std::unique_ptr<OutputFile> out_;
  std::unique_ptr<core::TDatafileInfo> target_;
  std::unique_ptr<core::RecWriter> writer_;
  std::vector<core::TeField*> targetFields_;  // parallel to context.fields
};

// The check file name of a data file: its extension replaced by ".chk".
std::string CheckFileNameFor(const std::string& recFileName);

}  // namespace quendra::exchange
