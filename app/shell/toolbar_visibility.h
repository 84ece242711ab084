#pragma once
// Which of the main window's two toolbars show: the Toolbars menu's
// commands, remembered in the settings, and the hiding while data is entered
// (when so set), undone when the last data form closes.

#include <QList>
#include <QObject>
#include <functional>

class QToolBar;
class QWidget;

namespace quendra::app {

struct Settings;

class ToolbarVisibility {
 public:
  // `changed` runs after every change (the Toolbars menu shows the state).
  ToolbarVisibility(Settings& settings, QWidget& window, QToolBar& process, QToolBar& editor,
                    std::function<void()> changed);

  void toggleProcess();
  void toggleEditor();
  // Shows both unless both show; then hides both.
  void toggleBoth();
  void toggleHideDuringEntry();
  // A data form opened: the toolbars hide while it is open (when so set).
  void formOpened(QObject& form);

 private:
  bool shown(QToolBar& bar) const;
  Settings& settings_;
  QWidget& window_;
  QToolBar& process_;
  QToolBar& editor_;
  std::function<void()> changed_;
  // The data forms open while the toolbars are hidden for entry, and what
  // the toolbars showed before the first of them: the last to close restores it.
  QList<QObject*> entryForms_;
  bool processBeforeEntry_ = false;
  bool editorBeforeEntry_ = false;
};

}  // namespace quendra::app
