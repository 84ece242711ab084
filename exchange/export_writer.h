#pragma once
// The contract between the export flow and the writer of one output format.
//
// RunExport (run_export.h) opens nothing itself: it takes an open data file
// with its check file applied, validated options and a writer, and then
//   1. calls Begin()     - the writer creates its output under a temporary
//                          name (OutputFile) and writes any header;
//   2. walks the records - WalkRecords with the writer's RangeRule, calling
//                          WriteRecord() for each included record (a writer
//                          that must know its rows first is handed each of
//                          them by MeasureRecord() in a walk before this one);
//   3. calls Finish()    - after a complete walk only: the writer writes its
//                          trailer and renames the output into place.
// A writer that is destroyed without Finish() having succeeded must leave
// nothing under the output name that was not there before (the OutputFile
// destructor removes the temporary file). Writers report failures by
// throwing ExportError; the flow shows the message and stops.
//
// Adding a format: one writer class in its own files under exchange/ (or a
// folder of its own when it needs more than a reader and a writer), and one
// line in MakeExportWriter().

#include <memory>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/rec/field.h"
#include "exchange/export_options.h"
#include "exchange/record_walk.h"

namespace quendra::exchange {

// Everything a writer works with during one export.
struct ExportContext {
  core::Interaction& ui;
  core::TDatafileInfo& df;                 // the source; the walk fills its fields' FFieldText
  const ExportOptions& options;            // validated: outputFile carries the right extension
  std::vector<const core::TeField*> fields;  // the selected fields, in export order
  ExportCounters& counters;                // the writer counts what it writes
};

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;

  // How the walk applies the record range for this format.
  virtual RangeRule rangeRule() const { return RangeRule::RecordNumber; }
  // Creates the output (under a temporary name) and writes what comes before
  // the records. Returns false when the user declined a question it asked
  // (nothing is shown then); throws ExportError on failure.
  virtual bool Begin(ExportContext& context) = 0;
  // True for a writer that must know its rows before it writes the first
  // (their count, the widest text): RunExport then walks the records once
  // more before the walk that writes, calling MeasureRecord() for each
  // included record with the fields holding its values.
  virtual bool measuresFirst() const { return false; }
  virtual void MeasureRecord(ExportContext& context) { (void)context; }
  // The fields MeasureRecord looks at (null: every field); the walk that
  // measures reads only these unless a filter needs the others.
  virtual const std::vector<const core::TeField*>* measuredFields() const { return nullptr; }
  // Writes the current record: the selected fields' FFieldText hold its
  // values (trimmed; encrypted fields decrypted when the password was given),
  // context.df.CurRecord its number and CurRecDeleted its deletion mark.
  virtual void WriteRecord(ExportContext& context) = 0;
  // After a complete walk: writes the rest and puts the output in place
  // under context.options.outputFile. Throws ExportError on failure.
  virtual void Finish(ExportContext& context) = 0;
};

// The writer of `kind`, or null when this version has none for it.
std::unique_ptr<ExportWriter> MakeExportWriter(ExportKind kind);

}  // namespace quendra::exchange
