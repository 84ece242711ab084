/*
 * Lays out the child windows of an MDI area edge to edge in list order, each with an equal share
 * of the viewport's height or width.
 */
#include "app/shell/tile_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace quendra::app {

void TileSubWindows(QMdiArea& mdi, Qt::Orientation orientation) {
  const auto subs = mdi.subWindowList();
  if (subs.isEmpty()) return;
  const QRect area = mdi.viewport()->rect();
  const int count = static_cast<int>(subs.size());
  const bool rows = orientation == Qt::Horizontal;
  // Rounds down: three rows in 500 pixels get 166 each, leaving 2 pixels unused. The empty check
  // above prevents a division by zero.
  const int step = (rows ? area.height() : area.width()) / count;
  for (int i = 0; i < count; ++i) {
    subs[i]->showNormal();
    if (rows)
      subs[i]->setGeometry(0, i * step, area.width(), step);
    else
      subs[i]->setGeometry(i * step, 0, step, area.height());
  }
}

}  // namespace quendra::app
