#pragma once
// Running one export: the part of the export command after the dialog (or
// the command line) has produced validated options. The window and the
// command-line program both call RunExport.

#include <cstdint>
#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "exchange/export_options.h"

namespace quendra::exchange {

enum class ExportStatus {
  Exported,        // the output is in place; the closing message was shown
  CheckFileErrors, // the check file has errors: nothing was exported (see checkErrorText)
  Empty,           // the data file has no records (22334 shown)
  Cancelled,       // the user stopped it; no closing message
  Failed,          // a failure was shown; nothing was left under the output name
  NotAvailable,    // this version has no writer for the kind
};

struct ExportResult {
  ExportStatus status = ExportStatus::Failed;
  ExportCounters counters;
  std::int32_t recordsSkipped = 0;  // record count minus records exported
  std::string checkFileName;        // when status is CheckFileErrors
  std::string checkErrorText;
};

// Exports the open data file `df` (opened with its password when it has
// encrypted fields) by `kind` with `options` (validated; ValidateExport).
// Reads the data file's check file first (value labels, missing values and
// keys for index order); when it has errors nothing is exported and the
// caller shows them. Then the writer walks the selected records behind the
// progress window, and the closing message "Data file %s exported to %s..."
// is shown. Every failure is shown through `ui`.
ExportResult RunExport(core::Interaction& ui, core::TDatafileInfo& df, ExportKind kind, const ExportOptions& options);

// The closing message of an export: 25620, or 25622 when records were skipped.
std::string ExportClosingMessage(const std::string& dataFile, const std::string& outputFile,
                                 std::int32_t exported, std::int32_t skipped);

}  // namespace quendra::exchange
