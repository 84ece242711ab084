/*
 * Takes a dBase import from its dialog to the recent-file list. The form's choices become a
 * request with absolute paths, and only a result of Imported puts the new data file on the list
 * and returns true. A cancelled dialog ends the command before a request is built.
 */
#include "app/exchange/dbase_import_flow.h"

#include <QFileInfo>

#include "app/common/doc_flow_context.h"
#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/exchange/import_form.h"
#include "exchange/dbase/dbase_reader.h"

namespace quendra::app {

bool ImportDBaseCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  SetCurrentImportKind(ImportKind::DBase);
  TImportForm form(ui, ImportKind::DBase, context.parent);
  if (!context.run(form)) return false;
  const ImportChoices choices = form.choices();

  exchange::DBaseImportRequest request;
  request.dbaseFile = PathFromQt(QFileInfo(choices.importFile).absoluteFilePath());
  request.dataFile = PathFromQt(QFileInfo(choices.dataFile).absoluteFilePath());
  request.dates = choices.dates;
  // Without settings the request keeps the name case it was made with.
  if (context.settings) request.nameCase = context.settings->nameCase;
  const exchange::DBaseImportResult result = exchange::ImportDBaseFile(ui, request);
  if (result.status != exchange::DBaseImportStatus::Imported) return false;
  if (context.addRecentFile) context.addRecentFile(request.dataFile);
  return true;
}

}  // namespace quendra::app
