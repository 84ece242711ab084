#pragma once
// Import of an SPSS system file (.sav, .zsav) or a Stata 14+ file (.dta of
// format 117 to 119, and the older ones ReadStat reads) into a new data file
// through ReadStat's library, with a check file holding the value labels and
// missing values.
//
// Variables become fields: texts text fields (at most 80 characters, a strL
// as wide as its longest value), numbers integer or float fields at least as
// wide as their display format and as wide as their values, missing values
// and labelled codes need (decimals from the format, or from the values when
// the format names none, at most 4: the import asks before rounding); a code
// no field can hold is left out of the check file with a warning. Dates
// become date fields in the day order of their format. Names keep ASCII
// letters and digits, cut to 10 characters and made unique. Texts arrive as
// UTF-8 and are converted to Windows-1252, control characters becoming
// blanks; a character Windows-1252 cannot hold stops the import with the
// record and field named, rather than being replaced. SPSS user-missing
// values become the fields' missing values; Stata's .a, .b and .c become the
// codes their value labels name (a number, or the label of one code of the
// set), else 9, 8, 7 patterns of the field's width. The file is read twice:
// once to size the fields, once to write the records.
//
// The new data file is written under a temporary name: a corrupt file, a
// value that does not fit or a cancelled import leaves nothing under its name.

#include <cstdint>
#include <string>

#include "core/interaction.h"
#include "exchange/readstat/native_names.h"

namespace quendra::exchange {

struct NativeImportRequest {
  NativeFormat format = NativeFormat::Sav;  // Sav or Dta118
  std::string sourceFile;
  std::string dataFile;  // the new .rec; an existing file is replaced only when the import succeeds
  int nameCase = 0;      // 0 upper, 1 lower, 2 as is
  // The answer when the check file exists already: mbYes writes it, mbNo
  // writes none; 0 asks.
  unsigned checkFileAnswer = 0;
};

enum class NativeImportStatus { Imported, Cancelled, Failed };

struct NativeImportResult {
  NativeImportStatus status = NativeImportStatus::Failed;
  std::int32_t records = 0;
  std::string checkFile;  // the check file written, empty when none
};

// Imports request.sourceFile into request.dataFile, writes the check file
// (the data file name with ".chk") when there are value labels or missing
// values, adds a line to the notes file and shows the closing message. Every
// failure is shown through `ui` before Failed is returned.
NativeImportResult ImportNativeFile(core::Interaction& ui, const NativeImportRequest& request);

}  // namespace quendra::exchange
