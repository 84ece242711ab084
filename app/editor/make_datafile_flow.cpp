/*
 * Holds three commands that join a questionnaire (.qes) to its data file (.rec): making the data
 * file, revising it, and offering a revise before it is opened. The first two check the data file
 * limit, let the user pick the pair in a form, and pass a request to core; its status becomes the
 * returned bool. Settings and links to the program come in through FlowContext, where the optional
 * callbacks are tested before use. When the questionnaire has errors, the report opens in a new
 * editor window.
 */
#include "app/editor/make_datafile_flow.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMdiSubWindow>

#include "app/common/qt_text.h"
#include "app/common/qt_text_measure.h"
#include "app/common/select_files_form.h"
#include "app/editor/editor_text_edit.h"
#include "app/editor/editor_window.h"
#include "core/interaction.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "core/tools/revise.h"

namespace quendra::app {
namespace {

// Letter case is ignored, so "A.QES" counts as ".qes".
bool HasExtension(const QString& path, const char* ext) {
  return TSelectFilesForm::ExtensionOf(path).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

// For "survey.qes" and ".rec", 10 - 4 = 6 characters stay, which gives "survey.rec". A path
// without an extension just gets the new one added.
QString WithExtension(const QString& path, const char* ext) {
  const QString old = TSelectFilesForm::ExtensionOf(path);
  return path.left(path.size() - old.size()) + QLatin1String(ext);
}

// A relative and an absolute spelling of one file match. Links are not followed, and letter case
// counts.
bool SamePath(const QString& a, const QString& b) {
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Takes the first match in list order; an empty result means there is nothing to propose.
QString FirstRecentWith(const FlowContext& context, const char* ext) {
  for (const std::string& f : context.recentFiles) {
    const QString path = PathToQt(f);
    if (HasExtension(path, ext)) return path;
  }
  return {};
}

bool RunSelectFiles(FlowContext& context, TSelectFilesForm& form) {
  // A set callback stands in for the modal dialog. Either way the chosen names are read from the
  // form afterwards.
  if (context.runSelectFiles) return context.runSelectFiles(form);
  return form.exec() == QDialog::Accepted;
}

// The program's report of questionnaire errors, in an editor of its own.
void ShowErrorLog(FlowContext& context, const std::string& report) {
  if (!context.newEditor) return;
  if (EditorWindow* log = context.newEditor()) log->showReport(Tr(20412), report);
}

// Closes the editors that show `path`; false when one of them must stay open.
bool CloseEditorsOf(FlowContext& context, const QString& path) {
  if (!context.editors) return true;
  for (EditorWindow* editor : context.editors()) {
    // An untitled window has a title instead of a path, so it cannot stand for the file.
    if (editor->isUntitled() || !SamePath(editor->fileName(), path)) continue;
    // Inside the main window the frame closes, not just the editor in it.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
    if (!frame) frame = editor;
    // Closing may ask the user about unsaved changes. A refusal stops the loop, but editors closed
    // before it stay closed.
    if (!frame->close()) return false;
  }
  return true;
}

bool LimitReached(FlowContext& context, int needed) {
  return core::DataFileLimitReached(*context.ui, needed);
}

// The pair of files chosen last by the revise command in this run.
QString& LastReviseQes() {
  static QString name;
  return name;
}
QString& LastReviseRec() {
  static QString name;
  return name;
}

// Shared by the revise command and the offer before opening. Only a finished revise gives true;
// questionnaire errors also open their report.
bool Revise(FlowContext& context, const QString& qes, const QString& rec) {
  core::ReviseRequest request;
  request.qesFileName = PathFromQt(qes);
  request.recFileName = PathFromQt(rec);
  request.autoFieldNamesSetting = context.autoFieldNames;
  request.updFieldNameInQuest = context.updFieldNameInQuest;
  request.settings = context.qes;
  const QtTextMeasure measure(context.dataFormFont);
  const core::ReviseResult result = core::ReviseDataFile(*context.ui, request, measure);
  if (result.status == core::ReviseStatus::ParseErrors) ShowErrorLog(context, result.errorReport);
  return result.status == core::ReviseStatus::Revised;
}

}  // namespace

bool MakeDatafileCommand(FlowContext& context) {
  core::Interaction& ui = *context.ui;
  // Checked first, so the user does not answer questions for a command that cannot run.
  if (LimitReached(context, 1)) return false;

  QString proposed;
  if (EditorWindow* editor = context.activeEditor) {
    if (editor->isModified()) {
      const core::Button answer =
          core::ConfirmDlg(ui, core::Format(core::GetText(20300), {FromQt(editor->fileName())}),
                           core::mbYes | core::mbNo | core::mbCancel);
      if (answer == core::mbCancel) return false;
      // A cancelled or failed save ends the command; going on would build the data file from an
      // older questionnaire on disk.
      if (answer == core::mbYes && !editor->save()) return false;
    }
    // Tested after the save, because Save As may just have given the window its name and
    // extension.
    if (editor->isUntitled() || !HasExtension(editor->fileName(), ".qes")) {
      core::ErrorMsg(ui, core::GetText(20400));
      return false;
    }
    proposed = editor->fileName();
  } else {
    // With no active editor the most recent questionnaire is only a proposal; the form still lets
    // the user choose another.
    proposed = FirstRecentWith(context, ".qes");
  }

  TSelectFilesForm form(ui, context.parent);
  form.setCaption(Tr(20402));
  form.setFirstLabel(Tr(4710));
  form.setSecondLabel(Tr(4712));
  form.firstExt = QStringLiteral(".qes");
  form.secondExt = QStringLiteral(".rec");
  form.firstMustExist = true;
  form.secondMustExist = false;
  // An existing data file is confirmed and replaced by core::MakeDataFile, and
  // only after the new one has been written, so the dialog must not delete it.
  form.overwriteSecond = false;
  form.follow = true;
  form.setFirstName(proposed);
  if (!proposed.isEmpty()) form.setSecondName(WithExtension(proposed, ".rec"));
  if (!RunSelectFiles(context, form)) return false;
  const QString qes = form.firstName();
  const QString rec = form.secondName();

  // The questionnaire's editor closes; changes the user declined to save are dropped.
  if (EditorWindow* editor = context.activeEditor;
      editor && editor->isModified() && SamePath(editor->fileName(), qes))
    editor->textEdit()->document()->setModified(false);
  // Only the active editor had its flag cleared, and only if it shows the chosen file. Another
  // editor with changes to it may still ask, and a refusal ends the command before any data file
  // is made.
  if (!CloseEditorsOf(context, qes)) return false;

  core::MakeDataFileRequest request;
  request.qesFileName = PathFromQt(qes);
  request.recFileName = PathFromQt(rec);
  request.autoFieldNames = context.autoFieldNames;
  request.updFieldNameInQuest = context.updFieldNameInQuest;
  request.settings = context.qes;
  const QtTextMeasure measure(context.dataFormFont);
  const core::MakeDataFileResult result = core::MakeDataFile(ui, request, measure);
  // Only Created counts as success and enters the recent files. Cancelled and Failed add no
  // message here.
  switch (result.status) {
    case core::MakeStatus::Created:
      if (context.addRecentFile) context.addRecentFile(PathFromQt(QFileInfo(rec).absoluteFilePath()));
      return true;
    case core::MakeStatus::ParseErrors:
      ShowErrorLog(context, result.errorReport);
      return false;
    case core::MakeStatus::Cancelled:
    case core::MakeStatus::Failed:
      return false;
  }
  return false;
}

bool ReviseDatafileCommand(FlowContext& context) {
  core::Interaction& ui = *context.ui;
  // The revise holds the old and the new structure at once.
  if (LimitReached(context, 2)) return false;

  TSelectFilesForm form(ui, context.parent);
  form.setCaption(Tr(20900));
  form.setFirstLabel(Tr(20902));
  form.setSecondLabel(Tr(20904));
  form.firstExt = QStringLiteral(".qes");
  form.secondExt = QStringLiteral(".rec");
  form.firstMustExist = true;
  form.secondMustExist = true;
  // The last pair chosen in this run wins over the recent files, whose first questionnaire is
  // proposed with a data file of the same name.
  if (!LastReviseQes().isEmpty()) {
    form.setFirstName(LastReviseQes());
    form.setSecondName(LastReviseRec());
  } else if (const QString qes = FirstRecentWith(context, ".qes"); !qes.isEmpty()) {
    form.setFirstName(qes);
    form.setSecondName(WithExtension(qes, ".rec"));
  }
  if (!RunSelectFiles(context, form)) return false;
  // Stored before the revise runs, so the same pair is proposed again after a failed try, for
  // example when the questionnaire had errors.
  LastReviseQes() = form.firstName();
  LastReviseRec() = form.secondName();
  if (context.addRecentFile)
    context.addRecentFile(PathFromQt(QFileInfo(form.secondName()).absoluteFilePath()));
  return Revise(context, form.firstName(), form.secondName());
}

// True tells the caller to go on and open the data file. That covers no questionnaire, an older
// one, and a user who declines; only an accepted revise that does not finish gives false.
bool OfferReviseBeforeOpening(FlowContext& context, const std::string& recFileName) {
  const QString rec = PathToQt(recFileName);
  const QFileInfo recInfo(rec);
  // "data/a.rec" is looked up as "data/a.qes", in the same directory.
  QFileInfo qesInfo(WithExtension(rec, ".qes"));
  if (!qesInfo.isFile()) {
    // A questionnaire that came from Windows may differ in letter case.
    const std::string found =
        core::FindFileIgnoringCase(PathFromQt(recInfo.absolutePath()), PathFromQt(qesInfo.fileName()));
    if (found.empty()) return true;
    qesInfo = QFileInfo(PathToQt(found));
  }
  // Equal times count as up to date, so the question comes only when the questionnaire is strictly
  // newer.
  if (!recInfo.isFile() || qesInfo.lastModified() <= recInfo.lastModified()) return true;

  const QLocale locale;
  // Both files are stamped the same way, so the user can compare the two times in the question.
  auto stamp = [&locale](const QFileInfo& info) {
    return FromQt(locale.toString(info.lastModified(), QStringLiteral("d. MMM yyyy hh:mm")));
  };
  const std::string question = core::GetText(20811) + "  " + FromQt(recInfo.filePath()) + "    " +
                               stamp(recInfo) + "\r" + "Qes-file:  " + FromQt(qesInfo.filePath()) +
                               "    " + stamp(qesInfo) + "\r\r" + core::GetText(20900) + "?";
  // Any answer but Yes opens the data file as it is.
  if (core::WarningYesNo(*context.ui, question) != core::mbYes) return true;
  return Revise(context, qesInfo.filePath(), recInfo.filePath());
}

}  // namespace quendra::app
