#pragma once
// Delimited text export: an optional line of field names, then one line per
// record, values separated by the chosen character, lines ended by CR LF,
// Windows-1252 bytes as stored or UTF-8 (with or without a byte-order mark).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "exchange/export_values.h"
#include "exchange/export_writer.h"
#include "exchange/output_file.h"

namespace quendra::exchange {

class TextWriter : public ExportWriter {
 public:
  bool Begin(ExportContext& context) override;
  void WriteRecord(ExportContext& context) override;
  void Finish(ExportContext& context) override;

 private:
  // Writes the record's line (Windows-1252, CR LF) from `p` on; returns its end.
  char* PutRecord(ExportContext& context, char* p);
  void WriteLine(ExportContext& context, std::string& line);

  std::unique_ptr<OutputFile> out_;
  std::string line_;               // reused for every record
  std::string utf8_;               // line_ in UTF-8, when that is the encoding
  std::vector<bool> quoteAsText_;  // per selected field: a text type under the qualifier
  // Characters that make a value quoted (the separator, CR, LF); a double
  // quote is doubled inside a quoted value and written as it is elsewhere.
  static constexpr unsigned char kQuoteValue = 1, kQuoteMark = 2;
  std::array<unsigned char, 256> special_{};
  InexactValueCount quotedAnyway_;  // without the qualifier: values quoted all the same
};

// Appends one value to `line` as the text format writes it. Text fields
// (ftText, ftUpperText, ftSoundex, ftCrypt) are enclosed in double quotes
// when `quoteAsText` is on; any value holding the separator or a line break
// is enclosed as well, whatever its type, so a reader gets it back whole.
// Double quotes inside an enclosed value are doubled; in a value that is not
// enclosed they are written as they are. Returns true when the value was
// enclosed.
bool AppendTextValue(std::string& line, const std::string& value, bool quoteAsText, char separator);

}  // namespace quendra::exchange
