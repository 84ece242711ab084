#include "app/viewer/data_viewer_flow.h"

#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/viewer/data_viewer_tabs.h"
#include "app/viewer/data_viewer_window.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "entry/data_viewer_rows.h"

namespace quendra::app {

bool ViewDataCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  if (core::OpenDataFileCount() >= core::kMaxOpenDataFiles) {
    core::ErrorMsg(ui, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return false;
  }
  QString folder, proposed;
  if (!context.recentFiles.empty()) {
    const QFileInfo recent(PathToQt(context.recentFiles.front()));
    folder = recent.absolutePath();
    if (recent.suffix().compare(QStringLiteral("rec"), Qt::CaseInsensitive) == 0) proposed = recent.fileName();
  }
  if (!context.askDataFile) return false;
  const QString chosen = context.askDataFile(Tr(1403).remove(QLatin1Char('&')), folder, proposed);
  if (chosen.isEmpty()) return false;
  const std::string path = PathFromQt(QFileInfo(chosen).absoluteFilePath());
  if (!core::CheckFileCanOpen(ui, path)) return false;
  entry::OpenForViewingResult opened = entry::OpenForViewing(ui, path);
  if (!opened.df) return false;
  if (context.addRecentFile) context.addRecentFile(path);
  auto* window = new DataViewerWindow(ui, std::move(opened.df), context.settings, context.main);
  if (context.addChild) {
    context.addChild(window);
    AttachViewerTab(window);
  } else {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  }
  window->takeKeyboardFocus();
  return true;
}

}  // namespace quendra::app
