/*
 * Takes one data file from the file choice through the limit and opening checks to a viewer
 * window, giving up at the first step that fails or is cancelled.
 */
#include "app/viewer/data_viewer_flow.h"

#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/viewer/data_viewer_tabs.h"
#include "app/viewer/data_viewer_window.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "entry/data_viewer_rows.h"

namespace quendra::app {

bool ViewDataCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  if (core::DataFileLimitReached(ui)) return false;
  const QString chosen = ChooseDataFile(context, 1403);
  if (chosen.isEmpty()) return false;
  const std::string path = PathFromQt(chosen);
  if (!core::CheckFileCanOpen(ui, path)) return false;
  entry::OpenForViewingResult opened = entry::OpenForViewing(ui, path);
  if (!opened.df) return false;
  if (context.addRecentFile) context.addRecentFile(path);
  auto* window = new DataViewerWindow(ui, std::move(opened.df), context.settings, context.main);
  if (context.addChild) {
    // The window has to be under the main window before its tab is attached, since AttachViewerTab
    // finds the main window by walking up the parents.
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
