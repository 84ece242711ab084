#pragma once
// The checks made when the export dialog's OK is pressed (and before a
// command-line export runs), in the order the user meets them.

#include <string>

#include "core/interaction.h"
#include "exchange/export_options.h"

namespace quendra::exchange {

// The control a refused validation points at.
enum class InvalidPart { None, Filter, Fields, ListDimensions, OutputFile };

struct ValidationResult {
  bool ok = false;
  InvalidPart part = InvalidPart::None;
};

// Width of a data column of the list of data:
// (width - 4 x (columns - 1)) div columns - 10; below 2 is too narrow.
int ListDataColumnWidth(int width, int columns);

// Validates `options` for `kind`, showing each refusal through `ui`:
//  1. a filter with AND or OR (anywhere) lacking "(" or ")" (25630);
//  2. no field selected (25632);
//  3. list of data: columns too narrow (25814); the report modes stop here;
//  4. no output name (25634);
//  5. an output name without extension gets the kind's (".TXT", ...);
//  6. another extension (25636);
//  7. the data file itself as output (refused), an existing output
//     (25638, Yes/No: No refuses; Yes keeps the file until the new one is
//     complete and renamed over it);
//  8. a folder that takes no new file (22348 + 25640).
// `dataFile` is the data file being exported. May change options.outputFile (step 5).
ValidationResult ValidateExport(core::Interaction& ui, ExportKind kind, const std::string& dataFile,
                                ExportOptions& options);

}  // namespace quendra::exchange
