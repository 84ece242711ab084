#pragma once
// The checks made when the export dialog's OK is pressed (and before a
// command-line export runs), in the order the user meets them.

#include <string>

#include "core/interaction.h"
#include "exchange/export_options.h"

namespace quendra::exchange {

// The control a refused validation points at.
enum class InvalidPart { None, Filter, Fields, ListDimensions, OutputFile };

// The dialog demands the kind's extension; the command line names its
// output freely where the format has no companion file named after it.
enum class OutputNaming { KindExtension, AnyExtension };

// True for the kinds whose output may carry any extension under AnyExtension
// (not the data file with its check file, not the command files with their
// data file).
bool OutputNameIsFree(ExportKind kind);

struct ValidationResult {
  bool ok = false;
  InvalidPart part = InvalidPart::None;
};

// Width of a data column of the list of data:
// (width - 4 x (columns - 1)) div columns - 10; below 2 is too narrow.
int ListDataColumnWidth(int width, int columns);

// Validates `options` for `kind`, showing each refusal through `ui`:
//  1. a filter with AND or OR (anywhere) lacking "(" or ")" (25630);
//  2. no field selected (25632), a field selected twice (its name given);
//  3. list of data: columns too narrow (25814); the report modes stop here;
//  4. no output name (25634);
//  5. an output name without extension gets the kind's (".TXT", ...);
//  6. another extension (25636), unless `naming` is AnyExtension;
//  7. the data file itself as output (refused), an existing output
//     (25638, Yes/No: No refuses; Yes keeps the file until the new one is
//     complete and renamed over it);
//  8. a folder that takes no new file (22348 + 25640).
// `dataFile` is the data file being exported. May change options.outputFile (step 5).
ValidationResult ValidateExport(core::Interaction& ui, ExportKind kind, const std::string& dataFile,
                                ExportOptions& options, OutputNaming naming = OutputNaming::KindExtension);
// The same for the open data file `df`, naming a field selected twice.
ValidationResult ValidateExport(core::Interaction& ui, ExportKind kind, const core::TDatafileInfo& df,
                                ExportOptions& options, OutputNaming naming = OutputNaming::KindExtension);

}  // namespace quendra::exchange
