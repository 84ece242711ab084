#pragma once
// "Add/revise checks": asks for a data file, reads its check file in revise
// mode, and opens its data form in check-editing mode with the check editor
// over it. The main window only routes the command here.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/qes/qes_parser.h"

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class CheckEditorWindow;
class DataFormWindow;
class EditorWindow;
struct Settings;

// What the flow needs from the main window. Unset hooks: a test's defaults.
struct AddChecksContext {
  core::Interaction* ui = nullptr;
  Settings* settings = nullptr;  // form font and colours, the editor's rectangle
  QString programDir;            // where a label library may lie
  core::QesSettings layout;
  std::vector<std::string> recentFiles;  // most recent first
  std::function<void(const std::string&)> addRecentFile;
  // The open dialog for a data file (title, folder, file name); empty when cancelled.
  std::function<QString(const QString& title, const QString& folder, const QString& file)> askDataFile;
  // Shows the form as a child of the main window; unset: shown on its own.
  std::function<void(DataFormWindow* form)> showForm;
  // An editor window for the error report and the check file (Yes in the check-error dialog).
  std::function<EditorWindow*()> newEditor;
  std::function<void()> tileVertically;
  // "Show the check file in the editor", remembered between uses.
  bool* showCheckFile = nullptr;
};

// The whole command: the open dialog (title 20500, data files), then
// OpenForCheckEditing. True when the form and editor are open.
bool AddChecksCommand(AddChecksContext& context);

// Opens `recFile` for check editing. Null after every failure has been
// shown (open-files limit, data file, form layout, check file errors).
CheckEditorWindow* OpenForCheckEditing(AddChecksContext& context, const QString& recFile);

}  // namespace quendra::app
