/*
 * Carries a chosen data file through to an export or a report window. The three commands start
 * alike: the limit check comes before the question for the file, and an empty path ends the
 * command. An export and a data list then open the file read-only, let the dialog turn the
 * starting options into the final ones and pass both on, while the structure report has no dialog
 * and is built from the path alone. Report windows get a document maker that can run after the
 * command has returned, so it holds copies, not references.
 */
#include "app/exchange/export_flow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/editor/editor_text_edit.h"
#include "app/editor/editor_window.h"
#include "app/exchange/export_form.h"
#include "core/interaction.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "exchange/run_export.h"
#include "reports/list_data.h"
#include "reports/render/document.h"
#include "reports/structure_report.h"

namespace quendra::app {
namespace {

using exchange::ExportKind;

bool LimitReached(core::Interaction& ui) {
  return core::DataFileLimitReached(ui);
}

// The data file to work on: the open dialog in the folder of the most
// recent file, proposing that file when it is a data file. Empty: cancelled.
QString AskDataFile(ExportFlowContext& context) {
  QString folder, file;
  if (!context.recentFiles.empty()) {
    const QFileInfo recent(PathToQt(context.recentFiles.front()));
    // The folder is taken from the recent file whatever its type, the name only from a .rec file
    // in either letter case. So /data/survey.REC proposes survey.REC in /data, and /data/notes.txt
    // proposes just the folder.
    folder = recent.absolutePath();
    if (recent.suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0) file = recent.fileName();
  }
  // An unset hook counts as a cancelled dialog.
  if (!context.askDataFile) return {};
  const QString chosen = context.askDataFile(folder, file);
  return chosen.isEmpty() ? QString() : QFileInfo(chosen).absoluteFilePath();
}

void AddRecent(ExportFlowContext& context, const QString& path) {
  if (context.addRecentFile) context.addRecentFile(PathFromQt(path));
}

// Opens the chosen data file for reading (asking for its password when it has
// encrypted fields); null after the reason was shown.
std::unique_ptr<core::TDatafileInfo> OpenChosen(ExportFlowContext& context, const QString& path) {
  core::Interaction& ui = *context.ui;
  if (!core::CheckFileCanOpen(ui, PathFromQt(path))) return nullptr;
  auto df = core::NewDataFileInfo();
  if (!df) {
    LimitReached(ui);
    return nullptr;
  }
  // Path and read-only flag must be in place before OpenDataFile, which gets nothing but this
  // object to work from.
  df->RecFileName = PathFromQt(path);
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) return nullptr;
  // Reached only after a successful open, so a file that fails to open is not put on the list
  // here.
  AddRecent(context, path);
  return df;
}

// The proposed name of a report document about `path`: beside it, named
// after it and the report ("survey-structure").
QString DocumentBase(const QString& path, const QString& report) {
  const QFileInfo info(path);
  // Only the last extension is dropped: /data/survey.v2.rec with "list" gives
  // /data/survey.v2-list.
  return info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + report);
}

bool RunForm(ExportFlowContext& context, TExportForm& form) {
  if (context.runExportForm) return context.runExportForm(form);
  return form.exec() == QDialog::Accepted;
}

exchange::ExportOptions InitialOptions(const ExportFlowContext& context, const core::TDatafileInfo& df,
                                       ExportKind kind) {
  // The defaults for this file and kind come first and the user's settings are laid over them;
  // without settings the defaults stand.
  exchange::ExportOptions o = exchange::DefaultExportOptions(df, kind);
  if (const Settings* s = context.settings) {
    o.nameCase = s->nameCase;
    o.stataVersion = s->stataVer;
    o.stataNameCase = s->stataCase;
    o.listWidth = s->ldWidth;
    o.listColumns = s->ldCols;
    o.listLabels = s->ldLabels;
    // The remembered choice belongs to the data list. Other kinds keep the default, so a list
    // setting can't change which records an export writes.
    if (kind == ExportKind::ListData) o.skipDeleted = s->ldSkip;
    o.codebookAllChecks = s->showAllChecks;
  }
  return o;
}

}  // namespace

EditorWindow* ShowReportWindow(const std::function<EditorWindow*()>& newEditor, const QString& caption,
                               const std::string& text, bool modified) {
  if (!newEditor) return nullptr;
  EditorWindow* editor = newEditor();
  if (!editor) return nullptr;
  editor->showReport(caption, text, EditorKind::Documentation);
  // Set after the text is in place, so that the caller's choice is the state that stands.
  editor->textEdit()->document()->setModified(modified);
  return editor;
}

bool ExportKindForMenu(int textNumber, ExportKind& kind) {
  switch (textNumber) {
    case 1306: kind = ExportKind::Text; return true;
    case 1313: kind = ExportKind::DataFile; return true;
    case 1312: kind = ExportKind::Stata; return true;
    case 1308: kind = ExportKind::DBase; return true;
    case 1310: kind = ExportKind::Excel; return true;
    case 1309: kind = ExportKind::Spss; return true;
    case 1311: kind = ExportKind::Sas; return true;
    // The caller's kind is left as it was, so it may be read only after a true result.
    default: return false;
  }
}

QList<QAction*> NativeExportActions(QObject* parent, const std::function<void(ExportKind)>& run) {
  QList<QAction*> actions;
  for (const NativeExportTexts& native : NativeExports()) {
    auto* action = new QAction(QString::fromUtf8(native.menu), parent);
    action->setObjectName(QStringLiteral("nativeExport%1").arg(static_cast<int>(native.kind)));
    const ExportKind kind = native.kind;
    // The lambda copies run and kind because it is called long after this function and its loop
    // variables are gone. With parent as the context object, the connection ends when parent is
    // destroyed.
    QObject::connect(action, &QAction::triggered, parent, [run, kind] { run(kind); });
    actions << action;
  }
  return actions;
}

bool ExportCommand(ExportFlowContext& context, ExportKind kind) {
  core::Interaction& ui = *context.ui;
  if (LimitReached(ui)) return false;
  const QString path = AskDataFile(context);
  if (path.isEmpty()) return false;
  auto df = OpenChosen(context, path);
  if (!df) return false;

  TExportForm form(ui, kind, *df, InitialOptions(context, *df, kind), context.parent);
  if (!RunForm(context, form)) return false;
  AddRecent(context, path);
  const exchange::ExportOptions options = form.options();
  // Stored before the export runs, so the choice is kept even when the export fails.
  if (kind == ExportKind::Stata && context.settings) {  // remembered when the export starts
    context.settings->stataVer = options.stataVersion;
    context.settings->stataCase = options.stataNameCase;
  }
  const exchange::ExportResult result = exchange::RunExport(ui, *df, kind, options);
  if (result.status == exchange::ExportStatus::CheckFileErrors && context.showCheckErrors)
    context.showCheckErrors(result.checkFileName, result.checkErrorText);
  // A check file with errors ends here too, after its dialog, and counts as no output.
  if (result.status != exchange::ExportStatus::Exported) return false;
  // Only a new data file can serve as input for a later command; other outputs stay off the list.
  if (kind == ExportKind::DataFile) AddRecent(context, PathToQt(options.outputFile));
  return true;
}

bool StructureCommand(ExportFlowContext& context) {
  core::Interaction& ui = *context.ui;
  if (LimitReached(ui)) return false;
  const QString path = AskDataFile(context);
  if (path.isEmpty()) return false;
  // Added before the report is built, so the file stays on the list even if the report fails.
  AddRecent(context, path);
  const std::string rec = PathFromQt(path);
  const reports::Report report = reports::DataFileStructure(ui, rec);
  if (!report.ok) return false;
  EditorWindow* editor = ShowReportWindow(context.newEditor, ToQt(report.caption), report.text, false);
  if (editor)
    editor->setDocumentMaker([rec](core::Interaction& ui, reports::render::DocumentWriter& out) {
      return reports::DataFileStructureDocument(ui, rec, out);
    }, DocumentBase(path, QStringLiteral("structure")));
  return editor != nullptr;
}

bool ListDataCommand(ExportFlowContext& context) {
  core::Interaction& ui = *context.ui;
  if (LimitReached(ui)) return false;
  const QString path = AskDataFile(context);
  if (path.isEmpty()) return false;
  auto df = OpenChosen(context, path);
  if (!df) return false;

  TExportForm form(ui, ExportKind::ListData, *df, InitialOptions(context, *df, ExportKind::ListData),
                   context.parent);
  if (!RunForm(context, form)) return false;
  const exchange::ExportOptions options = form.options();
  // Remembered as soon as the dialog is accepted, whether or not the list can be made afterwards.
  if (Settings* s = context.settings) {
    s->ldWidth = options.listWidth;
    s->ldCols = options.listColumns;
    s->ldLabels = options.listLabels;
    s->ldSkip = options.skipDeleted;
  }
  const reports::Report report = reports::ListData(ui, *df, options);
  if (!report.ok) return false;
  EditorWindow* editor = ShowReportWindow(context.newEditor, ToQt(report.caption), report.text, true);
  if (editor) {
    // The data file is read again, with the same choices, when the list is
    // saved as a document.
    const std::string rec = PathFromQt(path);
    // The file object opened above is destroyed when the command returns, so the maker keeps the
    // path and the options by value and opens a file object of its own. That can fail at the limit
    // again, which is why it is checked here as well.
    editor->setDocumentMaker([rec, options](core::Interaction& ui, reports::render::DocumentWriter& out) {
      auto again = core::NewDataFileInfo();
      if (!again) {
        LimitReached(ui);
        return false;
      }
      again->RecFileName = rec;
      again->IsReadOnly = true;
      return core::OpenDataFile(ui, *again) && reports::ListDataDocument(ui, *again, options, out);
    }, DocumentBase(path, QStringLiteral("list")));
  }
  return editor != nullptr;
}

}  // namespace quendra::app
