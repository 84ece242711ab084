#pragma once
// The window side of the export commands and of the two reports that share
// their record selection: "File Structure" and "List Data". Each asks for a
// data file, shows the export dialog in the matching mode, and hands the
// work to exchange::RunExport or to the report builders of reports/; reports
// appear in editor windows.

#include <QList>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "exchange/export_options.h"

class QAction;
class QObject;
class QWidget;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class EditorWindow;
class TExportForm;
struct Settings;

// What the flows need from the main window; tests replace the hooks.
struct ExportFlowContext {
  core::Interaction* ui = nullptr;
  QWidget* parent = nullptr;
  Settings* settings = nullptr;          // NameCase, ldWidth, ldCols, ldLabels, ldSkip, StataVer, StataCase
  std::vector<std::string> recentFiles;  // most recent first
  std::function<void(const std::string&)> addRecentFile;
  // The open dialog for a data file (folder, proposed file); empty when cancelled.
  std::function<QString(const QString& folder, const QString& file)> askDataFile;
  // Makes and shows a new editor window (reports, the check file's errors).
  std::function<EditorWindow*()> newEditor;
  // The check-error dialog of a data file whose check file has errors.
  std::function<void(const std::string& checkFile, const std::string& errors)> showCheckErrors;
  // Shows the export dialog; true after OK. Unset: shown modally.
  std::function<bool(TExportForm&)> runExportForm;
};

// An export menu entry: asks for the data file, shows the dialog for `kind`
// and runs the export. Returns true when the output was written.
bool ExportCommand(ExportFlowContext& context, exchange::ExportKind kind);
// The menu entries that have a writer in this version (text number -> kind);
// false for the others.
bool ExportKindForMenu(int textNumber, exchange::ExportKind& kind);
// The menu entries of the native exports (.sav, .dta 118, .xpt, .xlsx), owned
// by `parent`; each calls `run` with its kind. Their texts have no numbers.
QList<QAction*> NativeExportActions(QObject* parent, const std::function<void(exchange::ExportKind)>& run);

// "File Structure": the structure listing of a chosen data file.
bool StructureCommand(ExportFlowContext& context);
// "List Data": the dialog in list mode, then the list of data.
bool ListDataCommand(ExportFlowContext& context);

// Shows a report in a new editor window in the documentation font;
// `modified` marks it unsaved, so closing asks to save it.
EditorWindow* ShowReportWindow(const std::function<EditorWindow*()>& newEditor, const QString& caption,
                               const std::string& text, bool modified);

}  // namespace quendra::app
