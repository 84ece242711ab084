// The single-file tools: pack, compress, label, clear checks, rebuild index,
// repair.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/common/qt_text_measure.h"
#include "app/common/settings.h"
#include "app/tools/tools_flows.h"
#include "checks/tool_checks.h"
#include "core/interaction.h"
#include "core/rec/data_file_limit.h"
#include "core/text/texts.h"
#include "core/tools/compress.h"
#include "core/tools/file_tools.h"
#include "core/tools/make_datafile.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/pack.h"
#include "core/tools/repair.h"

namespace quendra::app {

bool PackCommand(DocFlowContext& context) {
  std::string rec = AskDataFile(context, 1514);
  // A false left side skips the rest, so an empty path does not reach the library.
  return !rec.empty() && core::PackDataFile(*context.ui, rec).status == core::ToolStatus::Done;
}

bool CompressCommand(DocFlowContext& context) {
  std::string rec = AskDataFile(context, 1516);
  return !rec.empty() && checks::CompressKeepingCheckValues(*context.ui, rec).status == core::ToolStatus::Done;
}

bool EditLabelCommand(DocFlowContext& context) {
  std::string rec = AskDataFile(context, 20750);
  if (rec.empty()) return false;
  core::TextRequest request;
  request.caption = core::Format(core::GetText(20754), {rec});
  request.prompt = core::GetText(20752);
  request.initial = core::ReadDataFileLabel(rec);
  std::optional<std::string> label = context.ui->askText(request);
  // No value ends the command without touching the file; an empty string is still a value and is
  // passed on.
  if (!label) return false;
  return core::SetDataFileLabel(*context.ui, rec, *label) == core::ToolStatus::Done;
}

bool ClearChecksCommand(DocFlowContext& context) {
  std::string rec = AskDataFile(context, 20506);
  return !rec.empty() && core::ClearAllChecks(*context.ui, rec) == core::ToolStatus::Done;
}

bool RebuildIndexCommand(DocFlowContext& context) {
  // Tested before the file dialog, so at the limit the user is not asked for a file at all.
  if (core::DataFileLimitReached(*context.ui)) return false;
  std::string rec = AskDataFile(context, 21100);
  if (rec.empty()) return false;
  auto df = core::OpenToolDataFile(*context.ui, rec, true);
  // df is tested first because *df on a null result would be undefined; it stays alive until
  // RebuildIndex has returned.
  return df && checks::RebuildIndex(*context.ui, *df);
}

bool RepairCommand(DocFlowContext& context) {
  const std::string damaged = AskDataFile(context, 21200);
  if (damaged.empty()) return false;
  // The new file goes beside the damaged one; the damaged one is only read.
  const QFileInfo source(PathToQt(damaged));
  // completeBaseName() drops the last suffix only: survey.v2.rec is proposed as
  // survey.v2-repaired.rec in the same folder.
  const QString proposed = source.dir().filePath(source.completeBaseName() + QStringLiteral("-repaired.rec"));
  const QString title = Tr(21202);
  const QString chosen = context.askNewDataFile
                             ? context.askNewDataFile(title, proposed)
                             : QFileDialog::getSaveFileName(context.parent, title, proposed, Tr(2104));
  if (chosen.isEmpty()) return false;
  const std::string out = PathFromQt(QFileInfo(chosen).absoluteFilePath());
  core::RepairResult result = core::RepairDataFile(*context.ui, damaged, out);
  // A second try is offered for a broken header line alone, since that is what the donor file
  // supplies. If nothing was written for another reason, the test of result.written below ends the
  // command.
  if (!result.written && result.firstDamage.kind == core::DamageKind::HeaderLine) {
    // An unreadable header: another data file or the questionnaire can give one.
    if (core::ConfirmDlg(*context.ui, core::Format(core::GetText(20197), {damaged}),
                         core::mbYes | core::mbNo) != core::mbYes)
      return false;
    const QString filter = QStringLiteral("%1 (*.qes *.QES *.rec *.REC)").arg(Tr(20199));
    const QString from = context.askOpenFile
                             ? context.askOpenFile(Tr(20199), source.absolutePath(), filter)
                             : QFileDialog::getOpenFileName(context.parent, Tr(20199), source.absolutePath(), filter);
    if (from.isEmpty()) return false;
    // Measured with the data form's font, as making the data file would.
    QFont font(QStringLiteral("Courier New"), 10);
    if (context.settings)
      font = QFont(ToQt(context.settings->dataFormFont.name), context.settings->dataFormFont.size);
    // The donor holds a pointer to measure, so measure has to live until RepairDataFile returns;
    // both are locals of this block.
    const QtTextMeasure measure(font);
    const core::HeaderDonor donor{PathFromQt(QFileInfo(from).absoluteFilePath()), &measure};
    // Overwrites the first result, so the test and the report below speak of the last try.
    result = core::RepairDataFile(*context.ui, damaged, out, donor);
  }
  if (!result.written) return false;
  // Reached only when a file was written, so a failed repair leaves no entry for it in the recent
  // files.
  if (context.addRecentFile) context.addRecentFile(out);
  ShowDocReport(context, ToQt(core::Format(core::GetText(21204), {damaged})), core::RepairReportText(result));
  return true;
}

}  // namespace quendra::app
