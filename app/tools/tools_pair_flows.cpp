// The tools that take a pair of files through the two-file dialog:
// questionnaire from a data file, recode, consistency check.

#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/common/select_files_form.h"
#include "app/tools/tools_flows.h"
#include "checks/consistency.h"
#include "checks/recode.h"
#include "core/text/texts.h"
#include "core/tools/file_tools.h"

namespace quendra::app {

namespace {

// The pair entered last in this program run, and the command it was for.
struct RememberedPair {
  int command = 0;
  QString first, second;
};
RememberedPair& LastPair() {
  static RememberedPair pair;
  return pair;
}

// Shows the two-file dialog for `command` (its caption text) with the pair
// used last by the same command, else the most recent data file and the
// same name with `secondExt`. False when cancelled.
bool AskPair(DocFlowContext& context, int command, int first, int second, const QString& secondExt,
             QString& firstName, QString& secondName) {
  TSelectFilesForm form(*context.ui, context.parent);
  form.setCaption(Tr(command));
  form.setFirstLabel(Tr(first));
  form.setSecondLabel(Tr(second));
  form.firstExt = QStringLiteral(".rec");
  form.secondExt = secondExt;
  form.firstMustExist = true;
  form.secondMustExist = secondExt != QStringLiteral(".qes");
  form.anySecondExt = secondExt != QStringLiteral(".qes");
  form.follow = true;
  if (LastPair().command == command) {
    form.setFirstName(LastPair().first);
    form.setSecondName(LastPair().second);
  } else if (!context.recentFiles.empty()) {
    QFileInfo recent(PathToQt(context.recentFiles.front()));
    if (recent.suffix().compare(QStringLiteral("rec"), Qt::CaseInsensitive) == 0) {
      form.setFirstName(recent.absoluteFilePath());
      form.setSecondName(recent.absolutePath() + QLatin1Char('/') + recent.completeBaseName() + secondExt);
    }
  }
  const bool ok = context.runSelectFiles ? context.runSelectFiles(form) : form.exec() == QDialog::Accepted;
  if (!ok) return false;
  firstName = QFileInfo(form.firstName()).absoluteFilePath();
  secondName = QFileInfo(form.secondName()).absoluteFilePath();
  LastPair() = {command, firstName, secondName};
  if (context.addRecentFile) context.addRecentFile(PathFromQt(firstName));
  return true;
}

}  // namespace

bool QesFromDataFileCommand(DocFlowContext& context) {
  QString rec, qes;
  if (!AskPair(context, 22326, 22378, 22380, QStringLiteral(".qes"), rec, qes)) return false;
  if (core::MakeQesFromDataFile(*context.ui, PathFromQt(rec), PathFromQt(qes), false) != core::ToolStatus::Done)
    return false;
  if (context.addRecentFile) context.addRecentFile(PathFromQt(qes));
  return true;
}

bool RecodeCommand(DocFlowContext& context) {
  QString rec, commands;
  if (!AskPair(context, 23504, 23506, 23508, QStringLiteral(".chk"), rec, commands)) return false;
  checks::RecodeResult r = checks::RecodeDataFile(*context.ui, {PathFromQt(rec), PathFromQt(commands)});
  return r.status == checks::RecodeStatus::Recoded;
}

bool ConsistencyCommand(DocFlowContext& context) {
  QString rec, checksFile;
  if (!AskPair(context, 23300, 23302, 23304, QStringLiteral(".chk"), rec, checksFile)) return false;
  checks::ConsistencyResult r = checks::RunConsistencyCheck(*context.ui, {PathFromQt(rec), PathFromQt(checksFile)});
  if (r.status != checks::ConsistencyStatus::Reported) return false;
  ShowDocReport(context, ToQt(core::Format(core::GetText(23322), {PathFromQt(QFileInfo(rec).fileName())})), r.report);
  return true;
}

}  // namespace quendra::app
