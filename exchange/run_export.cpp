/*
 * Runs one export from start to closing message: it picks the writer, applies the check file,
 * walks the selected records and lets the writer finish. A writer that measures first gets two
 * walks over the same selection. The writer and this code share the context, whose counters feed
 * the result and the closing message.
 */
#include "exchange/run_export.h"

#include "checks/apply_checks.h"
#include "core/text/texts.h"
#include "exchange/export_error.h"
#include "exchange/export_writer.h"
#include "exchange/record_walk.h"

namespace quendra::exchange {

std::string ExportClosingMessage(const std::string& dataFile, const std::string& outputFile,
                                 std::int32_t exported, std::int32_t skipped) {
  if (skipped == 0)
    return core::Format(core::GetText(25620), {dataFile, outputFile, std::to_string(exported)});
  return core::Format(core::GetText(25622),
                      {dataFile, outputFile, std::to_string(exported), std::to_string(skipped)});
}

ExportResult RunExport(core::Interaction& ui, core::TDatafileInfo& df, ExportKind kind, const ExportOptions& options) {
  ExportResult result;
  std::unique_ptr<ExportWriter> writer = MakeExportWriter(kind);
  if (!writer) {
    result.status = ExportStatus::NotAvailable;
    return result;
  }

  // Must come before SelectRecords, which grants index order only when the check file has given
  // the data file key fields.
  const checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, df);
  if (!checks.ok) {
    result.status = ExportStatus::CheckFileErrors;
    result.checkFileName = df.ChkFileName;
    result.checkErrorText = checks.errorText;
    return result;
  }
  if (df.NumRecords <= 0) {
    core::ErrorMsg(ui, core::Format(core::GetText(22334), {df.RecFileName}));
    result.status = ExportStatus::Empty;
    return result;
  }

  ExportContext context{ui, df, options, {}, result.counters};
  // Indexes outside the field list and question fields are dropped; the order chosen in the
  // options is kept.
  for (int i : options.fields)
    if (i >= 0 && static_cast<std::size_t>(i) < df.FieldList.size() &&
        df.FieldList[static_cast<std::size_t>(i)]->Felttype != core::ftQuestion)
      context.fields.push_back(df.FieldList[static_cast<std::size_t>(i)].get());

  try {
    if (!writer->Begin(context)) {
      result.status = ExportStatus::Cancelled;
      return result;
    }
    RecordSelection selection = SelectRecords(df, options);
    selection.rangeRule = writer->rangeRule();
    for (bool measuring : {true, false}) {
      if (measuring && !writer->measuresFirst()) continue;
      // Reset to null for the writing walk; otherwise fields outside the measured ones would keep
      // stale values.
      selection.onlyFields = measuring ? writer->measuredFields() : nullptr;
      const WalkResult walk = WalkRecords(ui, df, selection, ExportWalkTexts(), [&] {
        if (measuring)
          writer->MeasureRecord(context);
        else
          writer->WriteRecord(context);
      });
      // WalkRecords has already shown the reason for a failure, so none is shown here, and Finish
      // is not reached.
      if (walk.status != WalkStatus::Completed) {
        result.status = walk.status == WalkStatus::Cancelled ? ExportStatus::Cancelled : ExportStatus::Failed;
        return result;  // the writer's temporary output goes with it
      }
    }
    writer->Finish(context);
  } catch (const ExportError& e) {
    // Shows errors from Begin and Finish; those thrown during a visit are handled inside the walk.
    core::ErrorMsg(ui, e.what());
    result.status = ExportStatus::Failed;
    return result;
  }
  // Counts every record not exported, whether left out by range, filter or deletion: 100 records
  // with 47 exported gives 53.
  result.recordsSkipped = df.NumRecords - result.counters.recordsExported;
  result.status = ExportStatus::Exported;
  std::string closing = ExportClosingMessage(df.RecFileName, options.outputFile, result.counters.recordsExported,
                                             result.recordsSkipped);
  for (const std::string& note : result.counters.notes) closing += "\r\r" + note;
  core::InfoMsg(ui, closing);
  return result;
}

}  // namespace quendra::exchange
