/*
 * Runs the count command: the dialog collects the files and the field, the records are counted,
 * and the resulting lines go to an editor window.
 */
#include "app/documents/count_flow.h"

#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/documents/count_form.h"
#include "reports/count.h"
#include "reports/report_text.h"

namespace quendra::app {

bool CountCommand(DocFlowContext& context) {
  QString folder;
  // Browsing starts beside the first recent file; without one the folder stays empty.
  if (!context.recentFiles.empty()) folder = QFileInfo(PathToQt(context.recentFiles.front())).absolutePath();
  TCountForm form(*context.ui, folder, context.askDataFiles, context.parent);
  if (!context.run(form)) return false;
  const reports::CountResult result =
      reports::CountRecordsByField(*context.ui, form.files().files(), FromQt(form.field()));
  if (result.status != reports::CountResult::Status::Done) return false;
  ShowDocReport(context, QStringLiteral("Count values"), reports::JoinLines(result.lines));
  return true;
}

}  // namespace quendra::app
