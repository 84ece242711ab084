#pragma once
// dBase III and IV table import (.dbf) into a new data file: character,
// numeric, float, date and logical columns; deleted rows stay deleted.
//
// The header, the column descriptors and the file's size are checked before
// anything is written, and the new data file is built under a temporary
// name: a bad or truncated table, a value that does not fit or a cancelled
// import leaves nothing under the data file's name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/interaction.h"

namespace quendra::exchange {

// How "D" columns become date fields.
enum class DBaseDateStyle { European, American, Reverse };  // dd/mm/yyyy, mm/dd/yyyy, yyyy/mm/dd

struct DBaseColumn {
  std::string name;  // the field name (unique, cased)
  char type = 'C';   // as in the table
  int width = 0;     // bytes in a record
  int decimals = 0;
  std::uint8_t fieldType = 0;
  int length = 0;    // of the new field
  int fieldDecimals = 0;
};

struct DBaseTable {
  std::int32_t records = 0;
  std::uint32_t headerSize = 0;
  std::uint32_t recordSize = 0;
  std::vector<DBaseColumn> columns;
};

// Reads and checks the header and column descriptors of a table whose first
// bytes are `head` and whose size is `fileSize`; field names are cased by
// `nameCase` (0 upper, 1 lower, 2 as is). Throws ExportError with the
// message to show: not a dBase III/IV table, header or record sizes that
// contradict the columns, a table shorter than its records, a text column
// over 80 characters, a column type that has no field type.
DBaseTable ParseDBaseHeader(std::string_view head, std::uint64_t fileSize, DBaseDateStyle dates, int nameCase);

struct DBaseImportRequest {
  std::string dbaseFile;
  std::string dataFile;  // the new .rec; an existing file is replaced only when the import succeeds
  DBaseDateStyle dates = DBaseDateStyle::European;
  int nameCase = 0;      // the NameCase setting
};

enum class DBaseImportStatus { Imported, Cancelled, Failed };

struct DBaseImportResult {
  DBaseImportStatus status = DBaseImportStatus::Failed;
  std::int32_t records = 0;
};

// Imports request.dbaseFile into request.dataFile, adds a line to the notes
// file and shows the closing message. Every failure is shown through `ui`
// before Failed is returned.
DBaseImportResult ImportDBaseFile(core::Interaction& ui, const DBaseImportRequest& request);

}  // namespace quendra::exchange
