/*
 * Runs the codebook command from the choice of a data file to the report in an editor window. The
 * file is opened read-only, the export dialog supplies the options, and the report is made while
 * the file is still open. A step that fails or is cancelled ends the command with false.
 */
#include "app/documents/codebook_flow.h"

#include <QDir>
#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/exchange/export_form.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "reports/codebook.h"
#include "reports/codebook_document.h"

namespace quendra::app {

bool CodebookCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  if (core::DataFileLimitReached(ui)) return false;
  const QString full = ChooseDataFile(context, 1406);
  if (full.isEmpty()) return false;
  if (!core::CheckFileCanOpen(ui, PathFromQt(full))) return false;
  auto df = core::NewDataFileInfo();
  if (!df) return false;
  df->RecFileName = PathFromQt(full);
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) return false;
  if (context.addRecentFile) context.addRecentFile(df->RecFileName);

  exchange::ExportOptions initial = exchange::DefaultExportOptions(*df, exchange::ExportKind::Codebook);
  initial.codebookAllChecks = context.settings ? context.settings->showAllChecks : false;
  TExportForm form(ui, exchange::ExportKind::Codebook, *df, initial, context.parent);
  if (!context.run(form)) return false;
  const exchange::ExportOptions options = form.options();
  // Stored once the dialog is accepted, even if the codebook then fails; cancelling leaves the
  // setting unchanged.
  if (context.settings) context.settings->showAllChecks = options.codebookAllChecks;
  const reports::Report report = reports::MakeCodebook(ui, *df, options);
  if (!report.ok) return false;
  // Saved as a document, the codebook is counted again from the data file
  // with the same choices.
  const std::string rec = df->RecFileName;
  // For /data/survey.rec the document base becomes /data/survey-codebook, without an extension.
  const QFileInfo info(full);
  ShowDocReport(
      context, ToQt(report.caption), report.text,
      [rec, options](core::Interaction& ui, reports::render::DocumentWriter& out) {
        // This can run after the command has returned and df is gone, so it works from its own
        // copies of the path and options.
        auto again = core::NewDataFileInfo();
        if (!again) return false;
        again->RecFileName = rec;
        again->IsReadOnly = true;
        return core::OpenDataFile(ui, *again) && reports::MakeCodebookDocument(ui, *again, options, out);
      },
      info.dir().filePath(info.completeBaseName() + QStringLiteral("-codebook")));
  return true;
}

}  // namespace quendra::app
