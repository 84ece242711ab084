#pragma once
// Stata binary data import (.dta of versions 4/5, 6, 7 and 8, either byte
// order) into a new data file, plus a check file with the value labels.
//
// The whole file is checked (header, variables, the data's size, the value
// label tables) before anything is written, and the new data file is built
// under a temporary name: a bad or truncated file, a value that does not fit
// or a cancelled import leaves nothing under the data file's name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/interaction.h"
#include "exchange/stata/stata_format.h"

namespace quendra::exchange {

// One variable of a .dta file and the field it becomes.
struct StataVariable {
  stata::StorageType type = stata::StorageType::Byte;
  int width = 1;             // bytes per value
  std::string name;          // the field name (cleaned, unique, cased)
  std::string labelName;     // the value label set it names, as in the file
  std::string label;         // the variable label as it becomes the field's label
  std::uint8_t fieldType = 0;
  int length = 0;
  int decimals = 0;
  bool roundTo4 = false;     // the file's format asks for more than 4 decimals
};

struct StataValueLabels {
  std::string name;
  std::vector<std::pair<std::int32_t, std::string>> entries;  // as stored
};

// Everything of a .dta file except the data, which stays in the bytes.
struct StataFile {
  const stata::Dialect* dialect = nullptr;
  bool bigEndian = false;
  std::int32_t nobs = 0;
  std::string dataLabel;  // cut to 50 characters
  std::vector<StataVariable> variables;
  std::size_t dataOffset = 0;
  std::size_t rowWidth = 0;
  std::vector<StataValueLabels> labelSets;
};

// Reads and checks the structure of a .dta file held in `bytes`; field names
// are cased by `nameCase` (0 upper, 1 lower, 2 as is). Throws ExportError
// with the message to show for an unknown version, a bad header, too many
// variables, an unknown type or format, a text wider than 80 characters,
// data or label tables that run past the end of the file, and a label set
// name met twice.
StataFile ParseStataFile(std::string_view bytes, int nameCase);

struct StataImportRequest {
  std::string stataFile;
  std::string dataFile;     // the new .rec; an existing file is replaced only when the import succeeds
  int nameCase = 1;         // the NameCase setting
  // The answer when the check file exists already: mbYes writes it, mbNo
  // writes none, mbCancel ends the import before the check file; mbNone asks.
  unsigned checkFileAnswer = 0;
};

enum class StataImportStatus { Imported, Cancelled, Failed };

struct StataImportResult {
  StataImportStatus status = StataImportStatus::Failed;
  std::int32_t records = 0;
  std::string checkFile;  // the check file written, empty when none
};

// Imports request.stataFile into request.dataFile, then writes the check file
// (the data file name with ".chk") with the value labels and missing values,
// adds a line to the notes file and shows the closing message. Every failure
// is shown through `ui` before Failed is returned.
StataImportResult ImportStataFile(core::Interaction& ui, const StataImportRequest& request);

// The check file name of a data file: its extension replaced by ".chk".
std::string StataCheckFileName(const std::string& dataFile);

}  // namespace quendra::exchange
