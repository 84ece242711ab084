/*
 * Lets the user choose two data files and appends or merges them. Describe() opens each file for
 * its counts and fields; the fields found in both become the possible keys in the second dialog,
 * whose request goes to AppendMergeFiles(). A cancelled dialog or a failed step ends the command
 * with false.
 */
#include "app/exchange/append_merge_flow.h"

#include <QFileInfo>

#include "app/common/doc_flow_context.h"
#include "app/common/qt_text.h"
#include "app/common/select_files_form.h"
#include "app/exchange/merge_form.h"
#include "checks/apply_checks.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/append_merge/append_merge.h"

namespace quendra::app {
namespace {

// Held in a static, so the next call in the same run proposes the same file; empty at first.
QString& LastFirst() {
  static QString name;
  return name;
}
QString& LastSecond() {
  static QString name;
  return name;
}

// Opens a data file for what the dialog shows of it; its check file must
// read without errors, as the run itself will need it.
bool Describe(core::Interaction& ui, const QString& path, MergeFileInfo& info, std::unique_ptr<core::TDatafileInfo>& df) {
  df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui, "Memory error: the datafiles can not be opened");
    return false;
  }
  df->RecFileName = PathFromQt(path);
  df->IsReadOnly = true;
  df->SkipPassword = true;
  if (!core::OpenDataFile(ui, *df)) return false;
  if (!checks::ApplyCheckFile(ui, *df).ok) {
    core::ErrorMsg(ui, core::Format("The check file %s contains errors and cannot be applied.", {df->ChkFileName}));
    return false;
  }
  info.name = path;
  info.fields = df->NumFields;
  info.records = df->NumRecords;
  return true;
}

}  // namespace

bool AppendMergeCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  // A, B and C are open at once while the run works.
  if (core::DataFileLimitReached(ui, 4)) return false;
  TSelectFilesForm files(ui, context.parent);
  files.setCaption(QStringLiteral("Append / merge data files"));
  files.setFirstLabel(QStringLiteral("Name of first data file"));
  files.setSecondLabel(QStringLiteral("Name of second data file"));
  files.firstExt = files.secondExt = QStringLiteral(".rec");
  files.firstMustExist = files.secondMustExist = true;
  files.setFirstName(LastFirst());
  files.setSecondName(LastSecond());
  if (context.runSelectFiles ? !context.runSelectFiles(files) : files.exec() != QDialog::Accepted) return false;
  const QString first = QFileInfo(files.firstName()).absoluteFilePath();
  const QString second = QFileInfo(files.secondName()).absoluteFilePath();
  // Remembered before the files are checked, so a pair that is refused below is still proposed
  // next time.
  LastFirst() = first;
  LastSecond() = second;

  // These carry what the form needs out of the block below, which frees both file infos before the
  // form is shown and the run starts.
  MergeFileInfo a, b;
  QStringList keyFields;
  {
    std::unique_ptr<core::TDatafileInfo> dfA, dfB;
    if (!Describe(ui, first, a, dfA) || !Describe(ui, second, b, dfB)) return false;
    for (const auto& f : dfA->FieldList) {
      if (f->Felttype == core::ftQuestion) continue;
      // A negative number means that B has no such field. A shared name is offered only when it is
      // no question in either file: with ID and AGE in A, and ID and SEX in B, just ID can be
      // offered.
      const int j = dfB->GetFieldNumber(f->FName);
      if (j >= 0 && dfB->FieldList[static_cast<std::size_t>(j)]->Felttype != core::ftQuestion)
        keyFields << ToQt(core::Trim(f->FName));
    }
  }
  TMergeForm form(ui, a, b, keyFields, context.parent);
  if (!context.run(form)) return false;
  const exchange::AppendMergeRequest request = form.request();
  // Appending goes on with an empty B; only a merge needs records in it.
  if (request.merge && b.records == 0) {
    core::ErrorMsg(ui, "Data file B must contain data.");
    return false;
  }
  const exchange::AppendMergeResult result = exchange::AppendMergeFiles(ui, request);
  if (result.status != exchange::AppendMergeStatus::Done) return false;
  if (context.addRecentFile) {
    context.addRecentFile(result.notesFile);
    context.addRecentFile(request.fileC);
  }
  return true;
}

}  // namespace quendra::app
