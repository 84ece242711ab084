#pragma once
// The "Viewer" tab bar of the main window: one tab per open data viewer,
// named after its file; the bar shows while a viewer is open, and choosing a
// tab brings its viewer to the front.

class QWidget;
class QTabBar;

namespace quendra::app {

// Adds a tab for `viewer`, a child window of the main window, and selects it;
// the tab goes when the viewer closes. Nothing when there is no main window.
void AttachViewerTab(QWidget* viewer);
// The tab bar of the main window holding `anyChild`, or null before the first viewer.
QTabBar* ViewerTabBar(QWidget* anyChild);

}  // namespace quendra::app
