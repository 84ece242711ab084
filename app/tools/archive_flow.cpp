/*
 * Runs the create and restore commands: open the archive form, take the checked request from it,
 * then call the archive library with a flag set. The flag goes up only after the form has been
 * accepted, so ArchiveOperationRunning stays false while the user is still filling it in. Both
 * commands return false when the form is cancelled.
 */
#include "app/tools/archive_flow.h"

#include <QFileInfo>

#include "app/common/flow_context.h"
#include "app/common/qt_text.h"
#include "app/tools/archive_form.h"
#include "archive/archive_commands.h"

namespace quendra::app {

namespace {

// A single on/off value, not a counter: the end of any RunningFlag clears it, so the scopes must
// not nest.
bool g_running = false;

// The archive operation flag for the length of a scope; the main window
// refuses to close while it is on.
class RunningFlag {
 public:
  RunningFlag() { g_running = true; }
  ~RunningFlag() { g_running = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
};

bool RunForm(const ArchiveHooks& hooks, ArchiveForm& form) {
  if (hooks.runForm) return hooks.runForm(form);
  return form.exec() == QDialog::Accepted;
}

void PrepareForm(const FlowContext& context, ArchiveForm& form) {
  if (!context.recentFiles.empty())
    form.setFallbackFolder(QFileInfo(PathToQt(context.recentFiles.front())).absolutePath());
}

}  // namespace

bool ArchiveOperationRunning() {
  return g_running;
}

bool CreateArchiveCommand(FlowContext& context, const ArchiveHooks& hooks) {
  ArchiveForm form(*context.ui, ArchiveForm::Page::Create, context.parent);
  PrepareForm(context, form);
  if (!RunForm(hooks, form)) return false;
  const archive::CreateArchiveRequest request = form.takeCreateRequest();
  RunningFlag running;
  return archive::CreateArchive(*context.ui, request).status == archive::ArchiveStatus::Done;
}

bool RestoreArchiveCommand(FlowContext& context, const ArchiveHooks& hooks) {
  ArchiveForm form(*context.ui, ArchiveForm::Page::Restore, context.parent);
  PrepareForm(context, form);
  if (!RunForm(hooks, form)) return false;
  const archive::RestoreArchiveRequest request = form.takeRestoreRequest();
  archive::RestoreArchiveResult result;
  {
    // This scope ends before the report is shown, so the flag is already off while the kept-files
    // window is open.
    RunningFlag running;
    result = archive::RestoreArchive(*context.ui, request);
  }
  const std::string report = archive::KeptFilesReport(result);
  if (!report.empty()) {
    // Carriage returns in the report become newlines for display.
    const QString text = ToQt(report).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (hooks.showKeptFiles)
      hooks.showKeptFiles(text);
    else
      ShowKeptFilesWindow(context.parent, text);
  }
  return result.status == archive::ArchiveStatus::Done;
}

}  // namespace quendra::app
