/*
 * Plain decisions computed from their arguments alone, with no window touched and nothing
 * remembered between calls.
 */
#include "app/shell/window_rules.h"

#include <QFileInfo>

namespace quendra::app {

ButtonStatus ComputeButtonStatus(int childCount, ChildKind active, bool previewOpen) {
  ButtonStatus s;
  s.free = childCount == 0;
  s.textual = !s.free && (active == ChildKind::Editor || active == ChildKind::Viewer);
  s.openOk = s.free || s.textual || previewOpen;
  return s;
}

DropAction DecideDrop(const QString& path, bool anyChildOpen) {
  // Only the part after the last dot counts, so "a.rec.bak" opens in an editor.
  if (QFileInfo(path).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) != 0)
    return DropAction::OpenEditor;
  return anyChildOpen ? DropAction::RefuseDataFile : DropAction::OpenDataFile;
}

std::optional<QRect> MainWindowPlacement(const Settings& settings, QSize screen) {
  if (settings.mainWinMax) return std::nullopt;
  if (!settings.mainWinTop || !settings.mainWinLeft || !settings.mainWinBot || !settings.mainWinRight)
    return std::nullopt;
  // The sides must be present before they are dereferenced here.
  const int width = *settings.mainWinRight - *settings.mainWinLeft;
  const int height = *settings.mainWinBot - *settings.mainWinTop;
  // Both sizes must reach the screen's to maximize: on a 1024 x 768 screen a stored 1024 x 700 is
  // kept, while 1024 x 768 is not.
  if (width >= screen.width() && height >= screen.height()) return std::nullopt;
  if (width <= 0 || height <= 0) return std::nullopt;
  return QRect(*settings.mainWinLeft, *settings.mainWinTop, width, height);
}

int BothToolbarsTextNumber(bool processShown, bool editorShown) {
  return processShown && editorShown ? 2065 : 1616;
}

}  // namespace quendra::app
