#pragma once
// "Enter data" on a chosen data file: the offer to revise it from a newer
// questionnaire, the opening with its check file and index
// (entry::OpenForEntry), the data form and the forms of its related files.
// Also the box that reports a check file with errors, which offers the error
// list and the check file in editor windows.

#include <QString>
#include <functional>
#include <string>

#include "app/common/flow_context.h"

class QAction;
class QMainWindow;
class QMdiArea;

namespace quendra::app {

class DataFormWindow;
class EditorWindow;
struct Settings;

// What the flow is handed by the window that starts it.
struct DataFormOpenContext {
  core::Interaction* ui = nullptr;
  Settings* settings = nullptr;
  FlowContext revise;  // for the offer to revise from a newer questionnaire
  QMainWindow* mainWindow = nullptr;
  QMdiArea* mdi = nullptr;
  QAction* relateTreeAction = nullptr;  // F11, shown while related files are open
  bool autoSave = false, confirm = false;  // "/AUTOSAVE", "/CONFIRM"
  // Adds a data form as a child window under `title`.
  std::function<void(DataFormWindow*, const QString& title)> adopt;
  // Makes and shows a new editor window; lays the child windows side by side.
  std::function<EditorWindow*()> newEditor;
  std::function<void()> tileVertically;
  // "Also show the check file", remembered between data files.
  bool* showCheckFile = nullptr;
};

// Opens `path` (made absolute) for entry. False when it was not opened; every
// reason has been shown.
bool OpenDataFormCommand(DataFormOpenContext& context, const QString& path);

// The box for a check file with errors: on Yes the error list under
// `listCaption` in a new editor window, and when so ticked (remembered in
// *showCheckFile when given) the check file beside it.
void ShowCheckErrors(core::Interaction& ui, bool* showCheckFile, const QString& listCaption,
                     const std::string& checkFile, const std::string& errors,
                     const std::function<EditorWindow*()>& newEditor, const std::function<void()>& tileVertically);
// The same for a data file being opened, the list captioned "Errors in" the check file.
void ShowCheckErrors(DataFormOpenContext& context, const std::string& checkFile, const std::string& errors);

}  // namespace quendra::app
