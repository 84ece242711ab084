/*
 * Compares two data files and shows the differences as a report. The file names come first, then a
 * session opened on both, then the options form, which is built from that session, and last the
 * comparison. ShowDocReport, which hands a finished report to a new editor window, also serves the
 * codebook and count commands.
 */
#include "app/documents/validate_flow.h"

#include <QDir>
#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/common/select_files_form.h"
#include "app/documents/validate_form.h"
#include "app/editor/editor_window.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/text/texts.h"
#include "reports/report_text.h"
#include "reports/validate.h"
#include "reports/validate_document.h"

namespace quendra::app {

namespace {

// The pair last validated in this run, proposed again.
QString& LastFirst() {
  // Made on the first call and kept until the program ends. Returning a reference lets
  // ValidateCommand assign the new name through the call.
  static QString name;
  return name;
}
QString& LastSecond() {
  static QString name;
  return name;
}

}  // namespace

void ShowDocReport(DocFlowContext& context, const QString& caption, const std::string& text,
                   std::function<bool(core::Interaction&, reports::render::DocumentWriter&)> makeDocument,
                   const QString& documentBase) {
  if (!context.newEditor) return;
  EditorWindow* editor = context.newEditor();
  if (!editor) return;
  editor->showReport(caption, text, EditorKind::Documentation);
  // A report without a maker, such as the count table, is shown as text only.
  if (makeDocument) editor->setDocumentMaker(std::move(makeDocument), documentBase);
}

bool ValidateCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  // Both files stay open while the report is made.
  if (core::DataFileLimitReached(ui, 3)) return false;
  TSelectFilesForm form(ui, context.parent);
  form.setCaption(QStringLiteral("Validate files"));
  form.setFirstLabel(QStringLiteral("Name of first data file"));
  form.setSecondLabel(QStringLiteral("Name of second data file"));
  form.firstExt = form.secondExt = QStringLiteral(".rec");
  form.firstMustExist = form.secondMustExist = true;
  form.setFirstName(LastFirst());
  form.setSecondName(LastSecond());
  // When runSelectFiles is set, it runs the form in place of exec and its result decides.
  const bool ok = context.runSelectFiles ? context.runSelectFiles(form) : form.exec() == QDialog::Accepted;
  if (!ok) return false;
  // Absolute paths keep the remembered names and the later document independent of the current
  // directory.
  const QString first = QFileInfo(form.firstName()).absoluteFilePath();
  const QString second = QFileInfo(form.secondName()).absoluteFilePath();
  // Remembered before the files are opened, so a pair that fails to open is proposed again next
  // time.
  LastFirst() = first;
  LastSecond() = second;
  if (context.addRecentFile) {
    context.addRecentFile(PathFromQt(first));
    context.addRecentFile(PathFromQt(second));
  }

  auto session = reports::ValidateSession::Open(ui, PathFromQt(first), PathFromQt(second));
  if (!session) return false;
  TValDupForm options(ui, *session, context.parent);
  if (!context.run(options)) return false;
  const reports::ValidateOptions chosen = options.options();
  const reports::ValidateResult result = reports::ValidateDuplicateFiles(ui, *session, chosen);
  if (result.status != reports::ValidateResult::Status::Done) return false;
  // The result already holds the report lines, so the session can go before the editor appears.
  // The document maker opens a session of its own.
  session.reset();
  // Saved as a document, the two files are compared again with the same options.
  const std::string file1 = PathFromQt(first), file2 = PathFromQt(second);
  // The document is named after the first file only: /data/a.rec gives /data/a-validation.
  const QFileInfo info(first);
  ShowDocReport(
      context, QStringLiteral("Validation report"), reports::JoinLines(result.lines),
      [file1, file2, chosen](core::Interaction& ui, reports::render::DocumentWriter& out) {
        auto again = reports::ValidateSession::Open(ui, file1, file2);
        return again && reports::MakeValidationDocument(ui, *again, chosen, out);
      },
      info.dir().filePath(info.completeBaseName() + QStringLiteral("-validation")));
  return true;
}

}  // namespace quendra::app
