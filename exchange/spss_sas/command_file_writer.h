#pragma once
// SPSS and SAS export: a fixed-column raw data file (the output name with
// ".txt") plus a command file (".sps" or ".sas") that reads it and declares
// names, columns, input formats, variable labels and value labels.
//
// The data file is written first; the command file is assembled in memory
// and saved after it. Both appear under their names only when complete.
// Booleans are written Y or N whatever spelling was stored; in the SPSS
// command file a name SPSS cannot take (a word of its syntax such as BY or
// TO) is renamed as in the .sav export, and the closing message says so.

#include <memory>
#include <string>
#include <vector>

#include "exchange/export_writer.h"
#include "exchange/output_file.h"

namespace quendra::exchange {

// Names as the statistics packages take them: every exportable field whose
// trimmed name is longer than 8 characters gets its first 8 characters, made
// unique among the other fields' names by numbering (LONGNAME taken gives
// LONGNAM1, then LONGNAM2; NAME9 taken gives NAME10). Returns, for each
// field of df.FieldList, its name (ftQuestion fields keep their own).
std::vector<std::string> ShortVariableNames(const core::TDatafileInfo& df);

// The raw data file of a command file: its extension replaced by ".txt".
std::string RawDataFileName(const std::string& commandFile);

class CommandFileWriter : public ExportWriter {
 public:
  enum class Package { Spss, Sas };
  explicit CommandFileWriter(Package package) : package_(package) {}

  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  struct Column {
    const core::TeField* field;
    std::string name;  // the short name, upper-cased
    int width;         // in the layout: the field length, at most 80
    bool newLine;      // starts a new line of the record
  };

  std::vector<std::string> SpssCommands(const ExportContext& context, int records) const;
  std::vector<std::string> SasCommands(const ExportContext& context) const;
  void TakeSpssNames(ExportContext& context);
  void PlanSpssLines();
  void PlanSasLines();

  Package package_;
  std::string rawName_;
  std::unique_ptr<OutputFile> raw_;
  std::vector<Column> columns_;
  std::string line_;  // reused for every record
};

}  // namespace quendra::exchange
