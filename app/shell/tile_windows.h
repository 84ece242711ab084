#pragma once
// Window > Tile horizontally / vertically: the child windows in equal rows
// (one above the other) or equal columns (side by side) over the whole area.

#include <Qt>

class QMdiArea;

namespace quendra::app {

void TileSubWindows(QMdiArea& mdi, Qt::Orientation orientation);

}  // namespace quendra::app
