#pragma once
// What a child window may ask of the main window it lives in, handed to it as
// callbacks so that it never includes the main window. Unset hooks do nothing.

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QAction;

namespace quendra::app {

// The property a child window carries to say what it is ("editor", "viewer",
// "dataform"); the main window enables its commands by it.
inline constexpr const char* kChildKindProperty = "childKind";

struct MainWindowHooks {
  // The main window's menu entry or menu carrying a text number; null if none.
  std::function<QAction*(int textNumber)> action;
  // Clicks a work-process toolbar button when the toolbar is shown.
  std::function<void(int textNumber)> clickProcessButton;
  // Opens a file in a new editor window.
  std::function<void(const QString& path)> openInEditor;
  // Closes every child window.
  std::function<void()> closeAll;
  // The recent files, most recent first.
  std::function<std::vector<std::string>()> recentFiles;
};

}  // namespace quendra::app
