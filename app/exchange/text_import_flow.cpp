/*
 * Runs the import dialog, then gathers its choices and the program settings into one request for
 * the importer. A dialog that is not confirmed ends the command before a request is built. The
 * status that comes back decides what follows: questionnaire errors go to an editor window as a
 * report, and a finished import puts the new data file on the recent list.
 */
#include "app/exchange/text_import_flow.h"

#include <QFileInfo>
#include <QFont>

#include "app/common/doc_flow_context.h"
#include "app/common/qt_text.h"
#include "app/common/qt_text_measure.h"
#include "app/common/settings.h"
#include "app/editor/editor_window.h"
#include "app/exchange/import_form.h"
#include "exchange/text_import/text_import.h"

namespace quendra::app {

bool ImportTextCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  SetCurrentImportKind(ImportKind::Text);
  TImportForm form(ui, ImportKind::Text, context.parent);
  if (!context.run(form)) return false;
  const ImportChoices choices = form.choices();

  exchange::TextImportRequest request;
  request.qesFile = PathFromQt(QFileInfo(choices.qesFile).absoluteFilePath());
  request.textFile = PathFromQt(QFileInfo(choices.importFile).absoluteFilePath());
  request.dataFile = PathFromQt(QFileInfo(choices.dataFile).absoluteFilePath());
  request.options = choices.text;
  // This font holds only while the context carries no settings; otherwise the data form font
  // replaces it below. The choice has to be made before the measurer is built from it.
  QFont font(QStringLiteral("Courier New"), 10);
  if (const Settings* s = context.settings) {
    request.autoFieldNames = s->fieldNaming;
    request.updFieldNameInQuest = s->updFName;
    request.qesSettings.nameCase = s->nameCase;
    request.qesSettings.tabValue = s->tabValue;
    request.qesSettings.lineHeight = s->lineHeight;
    request.qesSettings.firstId = s->firstId;
    font = QFont(ToQt(s->dataFormFont.name), s->dataFormFont.size);
  }
  const QtTextMeasure measure(font);
  const exchange::TextImportResult result = exchange::ImportTextFile(ui, request, measure);
  if (result.status == exchange::TextImportStatus::QesErrors) {
    if (context.newEditor)
      if (EditorWindow* log = context.newEditor()) log->showReport(Tr(20412), result.errorReport);
    return false;
  }
  if (result.status != exchange::TextImportStatus::Imported) return false;
  if (context.addRecentFile) context.addRecentFile(request.dataFile);
  return true;
}

}  // namespace quendra::app
