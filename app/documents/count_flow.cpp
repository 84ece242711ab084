#include "app/documents/count_flow.h"

#include <QFileInfo>

#include "app/documents/count_form.h"
#include "app/common/qt_text.h"
#include "reports/count.h"
#include "reports/report_text.h"

namespace quendra::app {

bool CountCommand(DocFlowContext& context) {
  QString folder;
  if (!context.recentFiles.empty()) folder = QFileInfo(PathToQt(context.recentFiles.front())).absolutePath();
  TCountForm form(*context.ui, folder, context.askDataFiles, context.parent);
  if (!context.run(form)) return false;
  const docs::CountResult result =
      docs::CountRecordsByField(*context.ui, form.files().files(), FromQt(form.field()));
  if (result.status != docs::CountResult::Status::Done) return false;
  ShowDocReport(context, QStringLiteral("Count values"), docs::JoinLines(result.lines));
  return true;
}

}  // namespace quendra::app
