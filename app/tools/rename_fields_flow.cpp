// "Rename fields": choose the data file, decide about its check file, edit
// the new names in the grid, then core::RenameFields.

#include <QFileInfo>

#include "app/common/qt_text.h"
#include "app/tools/rename_fields_dialog.h"
#include "app/tools/tools_flows.h"
#include "checks/tool_checks.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/rename_fields.h"

namespace quendra::app {

// False covers a cancel at one of the steps as well as a rename that did not finish with Done.
bool RenameFieldsCommand(DocFlowContext& context) {
  if (!context.askDataFile) return false;
  QString folder;
  // front() on an empty list is undefined, so without recent files the folder stays empty.
  if (!context.recentFiles.empty()) folder = QFileInfo(PathToQt(context.recentFiles.front())).absolutePath();
  QString chosen = context.askDataFile(Tr(1518), folder, QString());
  if (chosen.isEmpty()) return false;
  core::RenameRequest request;
  request.recFileName = PathFromQt(QFileInfo(chosen).absoluteFilePath());
  if (context.addRecentFile) context.addRecentFile(request.recFileName);
  {
    // The dialog keeps a reference to *df, so df must outlive it. The block ends both before
    // core::RenameFields is given the same file by name; only the choices in request go on.
    auto df = core::OpenToolDataFile(*context.ui, request.recFileName, false);
    if (!df) return false;
    checks::RenameCheckChoice choice = checks::ChooseCheckFileForRename(*context.ui, *df);
    if (!choice.proceed) return false;
    request.chkFileName = choice.chkFileName;
    RenameFieldsDialog dialog(*df, context.parent);
    if (!context.run(dialog)) return false;
    request.renames = dialog.renames();
  }
  // OK with no new name typed gives an empty map. Nothing would change, so the command ends as if
  // cancelled.
  if (request.renames.empty()) return false;
  return core::RenameFields(*context.ui, request).status == core::ToolStatus::Done;
}

}  // namespace quendra::app
