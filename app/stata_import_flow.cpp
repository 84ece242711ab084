/*
 * Runs the import dialog, copies its choices into a request and hands that to the importer.
 * Cancelling the dialog or any status other than Imported gives false, and only a successful
 * import adds the new data file to the recent files.
 */
#include "app/stata_import_flow.h"

#include <QFileInfo>

#include "app/doc_flow_context.h"
#include "app/import_form.h"
#include "app/qt_text.h"
#include "app/settings.h"
#include "exchange/stata/stata_reader.h"

namespace quendra::app {

bool ImportStataCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  SetCurrentImportKind(ImportKind::Stata);
  TImportForm form(ui, ImportKind::Stata, context.parent);
  if (!context.run(form)) return false;
  const ImportChoices choices = form.choices();

  exchange::StataImportRequest request;
  // Relative names are resolved against the current directory, so the recent list receives a full
  // path.
  request.stataFile = PathFromQt(QFileInfo(choices.importFile).absoluteFilePath());
  request.dataFile = PathFromQt(QFileInfo(choices.dataFile).absoluteFilePath());
  if (context.settings) request.nameCase = context.settings->nameCase;
  const exchange::StataImportResult result = exchange::ImportStataFile(ui, request);
  if (result.status != exchange::StataImportStatus::Imported) return false;
  if (context.addRecentFile) context.addRecentFile(request.dataFile);
  return true;
}

}  // namespace quendra::app
