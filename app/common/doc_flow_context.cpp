/*
 * Asks for a data file through the context's hook and makes the answer a full path; a cancelled
 * dialog and an unset hook both end in an empty result.
 */
#include "app/common/doc_flow_context.h"

#include <QFileInfo>

#include "app/common/qt_text.h"

namespace quendra::app {

QString ChooseDataFile(DocFlowContext& context, int title) {
  if (!context.askDataFile) return {};
  QString folder, file;
  if (!context.recentFiles.empty()) {
    QFileInfo recent(PathToQt(context.recentFiles.front()));
    folder = recent.absolutePath();
    // A recent file of another kind still supplies the starting folder, but not a proposed name.
    if (recent.suffix().compare(QStringLiteral("rec"), Qt::CaseInsensitive) == 0) file = recent.fileName();
  }
  // A menu entry's text may serve as the title: without its accelerator mark.
  const QString chosen = context.askDataFile(Tr(title).remove(QLatin1Char('&')), folder, file);
  return chosen.isEmpty() ? QString() : QFileInfo(chosen).absoluteFilePath();
}

std::string AskDataFile(DocFlowContext& context, int title) {
  const QString chosen = ChooseDataFile(context, title);
  if (chosen.isEmpty()) return {};
  std::string path = PathFromQt(chosen);
  // Recorded as soon as it is picked, before it has been opened.
  if (context.addRecentFile) context.addRecentFile(path);
  return path;
}

}  // namespace quendra::app
