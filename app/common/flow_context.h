#pragma once
// What the flows that work on questionnaires and data files (make datafile,
// revise, archive) are handed by the window that starts them: the dialogs'
// parent, the settings they read and the hooks back to the editors and the
// recent-files list. A flow reaches its opener only through this.

#include <QFont>
#include <QList>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/qes/qes_parser.h"

class QWidget;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class EditorWindow;
class TSelectFilesForm;

struct FlowContext {
  core::Interaction* ui = nullptr;
  QWidget* parent = nullptr;             // parents the dialogs
  EditorWindow* activeEditor = nullptr;  // the active child window, when it is an editor
  std::vector<std::string> recentFiles;  // most recent first
  bool autoFieldNames = true;            // "FieldNaming"
  bool updFieldNameInQuest = true;       // "UpdFName"
  core::QesSettings qes;                 // "NameCase", "TabValue", "LineHeight", "FirstID"
  QFont dataFormFont{QStringLiteral("Courier New"), 10};
  // Makes and shows a new editor window (for the error log).
  std::function<EditorWindow*()> newEditor;
  // Every open editor window.
  std::function<QList<EditorWindow*>()> editors;
  std::function<void(const std::string&)> addRecentFile;
  // Shows the two-file dialog and returns true after OK. Unset: shown modally.
  std::function<bool(TSelectFilesForm&)> runSelectFiles;
};

}  // namespace quendra::app
