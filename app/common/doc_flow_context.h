#pragma once
// What the Document-menu report flows (validate, count, codebook) need from
// the main window. Unset hooks get plain defaults, so a test can replace
// exactly the dialogs it drives.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "app/common/main_window_hooks.h"

namespace quendra::core {
class Interaction;
}
namespace quendra::reports::render {
class DocumentWriter;
}

namespace quendra::app {

class EditorWindow;
class TSelectFilesForm;
struct Settings;

struct DocFlowContext {
  core::Interaction* ui = nullptr;
  QWidget* parent = nullptr;
  Settings* settings = nullptr;          // ShowAllChecks; may be null
  std::vector<std::string> recentFiles;  // most recent first
  std::function<void(const std::string&)> addRecentFile;
  // The open dialog for one data file (title, folder, file name); empty when cancelled.
  std::function<QString(const QString& title, const QString& folder, const QString& file)> askDataFile;
  // The save dialog for a new data file (title, proposed path); empty when
  // cancelled. Unset: the standard save dialog.
  std::function<QString(const QString& title, const QString& proposed)> askNewDataFile;
  // The open dialog for a file of the kinds `filter` names; empty when
  // cancelled. Unset: the standard open dialog.
  std::function<QString(const QString& title, const QString& folder, const QString& filter)> askOpenFile;
  // A multi-select open dialog for data files; empty when cancelled.
  std::function<QStringList(const QString& folder)> askDataFiles;
  // Makes and shows a new editor window for the report.
  std::function<EditorWindow*()> newEditor;
  // Shows a new child window of the main window (the data viewer); unset: a window of its own.
  std::function<void(QWidget*)> addChild;
  // What such a child window may ask of the main window.
  MainWindowHooks main;
  // Shows the two-file dialog; true after OK. Unset: shown modally.
  std::function<bool(TSelectFilesForm&)> runSelectFiles;
  // Shows one of the flows' own dialogs; true after OK. Unset: shown modally.
  std::function<bool(QDialog&)> runDialog;

  bool run(QDialog& dialog) const { return runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted; }
};

// The data file (its full path) the user picks in the open dialog titled
// with text `title`, starting from the most recent file; "" when cancelled.
// The caller adds it to the recent files once it has opened it.
QString ChooseDataFile(DocFlowContext& context, int title);

// The data file the user picks in the open dialog titled with text `title`,
// starting from the most recent file (its name proposed when it is a data
// file), added to the recent files; "" when cancelled.
std::string AskDataFile(DocFlowContext& context, int title);

// Shows a finished report in a new editor window under `caption`. With
// `makeDocument`, the window can also save the report as a web page or a PDF
// (proposed as `documentBase` + .html or .pdf).
void ShowDocReport(DocFlowContext& context, const QString& caption, const std::string& text,
                   std::function<bool(core::Interaction&, reports::render::DocumentWriter&)> makeDocument = {},
                   const QString& documentBase = {});

}  // namespace quendra::app
