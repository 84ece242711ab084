#pragma once
// Delimited text export: an optional line of field names, then one line per
// record, values separated by the chosen character, lines ended by CR LF,
// Windows-1252 bytes as stored.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "exchange/export_writer.h"
#include "exchange/output_file.h"

namespace quendra::exchange {

class TextWriter : public ExportWriter {
 public:
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  std::unique_ptr<OutputFile> out_;
  std::string line_;               // reused for every record
  std::vector<bool> quoteAsText_;  // per selected field: a text type under the qualifier
  // Characters that make a value quoted (the separator, CR, LF) or doubled (").
  static constexpr unsigned char kQuoteValue = 1, kQuoteMark = 2;
  std::array<unsigned char, 256> special_{};
};

// Appends one value to `line` as the text format writes it. Text fields
// (ftText, ftUpperText, ftSoundex, ftCrypt) are enclosed in double quotes
// when `qualifier` is on; any value holding the separator, a double quote or
// a line break is enclosed as well, whatever its type, so a reader gets it
// back whole. Double quotes inside an enclosed value are doubled.
void AppendTextValue(std::string& line, const std::string& value, bool quoteAsText, char separator);

}  // namespace quendra::exchange
