#include "app/stata_import_flow.h"

#include <QFileInfo>
#include <QString>

#include "app/make_datafile_flow.h"
#include "app/qt_text.h"
#include "app/select_files_form.h"
#include "exchange/stata/stata_reader.h"

namespace quendra::app {
namespace {

QString& LastStataFile() {
  static QString name;
  return name;
}
QString& LastDataFile() {
  static QString name;
  return name;
}

}  // namespace

bool ImportStataCommand(FlowContext& context) {
  core::Interaction& ui = *context.ui;
  TSelectFilesForm form(ui, context.parent);
  form.setCaption(QStringLiteral("Import from Stata"));
  form.setFirstLabel(QStringLiteral("Name of Stata file:"));
  form.setSecondLabel(QStringLiteral("Import to:"));
  form.firstExt = QStringLiteral(".dta");
  form.secondExt = QStringLiteral(".rec");
  form.firstMustExist = true;
  form.secondMustExist = false;
  form.overwriteSecond = true;  // confirmed here, replaced only when the import is complete
  form.follow = true;
  if (!LastStataFile().isEmpty()) {
    form.setFirstName(LastStataFile());
    form.setSecondName(LastDataFile());
  }
  if (context.runSelectFiles ? !context.runSelectFiles(form) : form.exec() != QDialog::Accepted) return false;
  LastStataFile() = form.firstName();
  LastDataFile() = form.secondName();

  exchange::StataImportRequest request;
  request.stataFile = PathFromQt(form.firstName());
  request.dataFile = PathFromQt(QFileInfo(form.secondName()).absoluteFilePath());
  request.nameCase = context.qes.nameCase;
  const exchange::StataImportResult result = exchange::ImportStataFile(ui, request);
  if (result.status != exchange::StataImportStatus::Imported) return false;
  if (context.addRecentFile) context.addRecentFile(request.dataFile);
  return true;
}

}  // namespace quendra::app
