#pragma once
// Windows as wide as their captions: a window manager cuts a title that does
// not fit its title bar ("Confir…ation"), and a narrow dialog with a long
// caption (a file name, a German text) is cut at once.

#include <QString>

class QMessageBox;
class QWidget;

namespace quendra::app {

// The width a top-level window needs to show `caption` whole in its title
// bar: the caption in a bold title font, with room for the window's icon and
// buttons. At most `limit` pixels.
int CaptionWidth(const QString& caption, int limit);

// Makes `window` at least as wide as its caption needs, within the width of
// its screen. Call after the caption is set.
void FitCaption(QWidget* window);

// The same for a message box, which fixes its own size from its layout each
// time it is shown: the caption's width goes into that layout.
void FitCaption(QMessageBox* box);

}  // namespace quendra::app
