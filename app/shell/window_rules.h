#pragma once
// The main window's rules, kept apart from the window so tests can drive
// them: which buttons are enabled, what a dropped file does, where the
// window goes at start.

#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

#include "app/common/main_window_hooks.h"
#include "app/common/settings.h"

namespace quendra::app {

// What kind of child window is active (by kChildKindProperty; editors are
// recognised by class).
enum class ChildKind { None, Editor, Viewer, DataForm, Other };

struct ButtonStatus {
  bool free = true;     // no child window is open
  bool textual = false; // the active child is an editor or a data viewer
  bool openOk = true;   // free, textual, or a preview form is open
};

// The status for `childCount` open children of which `active` is active.
ButtonStatus ComputeButtonStatus(int childCount, ChildKind active, bool previewOpen);

enum class DropAction { OpenEditor, OpenDataFile, RefuseDataFile };
// A dropped .REC file opens for entry only when no child window is open;
// every other file opens in an editor.
DropAction DecideDrop(const QString& path, bool anyChildOpen);

// The main window's rectangle from the settings, or nullopt to maximize it:
// maximized unless MainWinMax is 0 and all four sides are numbers describing a
// rectangle smaller than the screen in width or height.
std::optional<QRect> MainWindowPlacement(const Settings& settings, QSize screen);

// The Toolbars menu's "Both" entry reads "None" while both toolbars are shown.
int BothToolbarsTextNumber(bool processShown, bool editorShown);

}  // namespace quendra::app
