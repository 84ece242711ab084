#pragma once
// What the program keeps of a session when its main window closes: the
// window's place and size, the place of confirmation boxes, the editor's
// auto indent, written to the settings file.

#include <QRect>
#include <QString>

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

struct Settings;

// Takes the window's `frame` and `maximized` state into `settings` and
// writes them to `settingsPath` (or quendra.ini in `programDir` when it is
// empty). A file that cannot be written is reported (20201).
void SaveSettingsAtExit(core::Interaction& ui, Settings& settings, const QRect& frame, bool maximized,
                        const QString& settingsPath, const QString& programDir);

}  // namespace quendra::app
