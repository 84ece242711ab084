/*
 * Takes the user from an open dialog to a check editor standing over the data form.
 * AddChecksCommand gets a file name and hands it to OpenForCheckEditing, which opens the data,
 * reads the check file beside it, builds the form and then the editor. The order matters: revise
 * mode must be on before the check file is read, and the form must be running before the editor is
 * built on it. A failure on the way gives a null editor.
 */
#include "app/checks/add_checks_flow.h"

#include <QApplication>
#include <QFileInfo>

#include <filesystem>
#include <memory>

#include "app/checks/check_editor_window.h"
#include "app/common/qt_text.h"
#include "app/common/wait_cursor.h"
#include "app/editor/editor_window.h"
#include "app/form/data_form_window.h"
#include "app/form/open_data_form_flow.h"
#include "checks/apply_checks.h"
#include "checks/check_file_data.h"
#include "checks/process_state.h"
#include "core/interaction.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

namespace fs = std::filesystem;

// The check file beside the data file, in any letter case; the exact name when absent.
std::string CheckFileOf(const std::string& rec, bool& exists) {
  // For data/a.rec the name tried first is data/a.chk; a file stored as a.CHK is picked up by the
  // search below.
  fs::path chk = fs::path(rec).replace_extension(".chk");
  std::error_code ec;
  exists = fs::is_regular_file(chk, ec);
  if (exists) return chk.string();
  std::string found = core::FindFileIgnoringCase(chk.has_parent_path() ? chk.parent_path().string() : ".",
                                                 chk.filename().string());
  exists = !found.empty();
  return exists ? found : chk.string();
}

}  // namespace

bool AddChecksCommand(AddChecksContext& context) {
  if (core::DataFileLimitReached(*context.ui)) return false;
  QString folder, file;
  if (!context.recentFiles.empty()) {
    // The latest file gives the folder to start in. Its name is proposed too when it ends in .rec,
    // so notes.txt gives a folder and no name.
    const QFileInfo last(PathToQt(context.recentFiles.front()));
    folder = last.absolutePath();
    if (last.suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0) file = last.fileName();
  }
  if (!context.askDataFile) return false;
  const QString chosen = context.askDataFile(Tr(20500), folder, file);
  if (chosen.isEmpty()) return false;
  return OpenForCheckEditing(context, chosen) != nullptr;
}

CheckEditorWindow* OpenForCheckEditing(AddChecksContext& context, const QString& recFile) {
  core::Interaction& ui = *context.ui;
  auto df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui, core::TooManyDataFilesMessage());
    return nullptr;
  }
  const QString full = QFileInfo(recFile).absoluteFilePath();
  df->RecFileName = PathFromQt(full);
  // Reported as recent before the open is tried, so this also happens for a file that then fails
  // to open.
  if (context.addRecentFile) context.addRecentFile(df->RecFileName);
  WaitCursor wait;
  if (!core::OpenDataFile(ui, *df)) return nullptr;

  bool exists = false;
  df->ChkFileName = CheckFileOf(df->RecFileName, exists);
  df->HasCheckFile = exists;
  // Revise mode keeps comments and unknown parts so they can be written back.
  checks::SetProcessReviseMode(true);
  checks::EnsureCheckData(*df).TopComments.emplace();
  if (exists) {
    checks::CheckLoadResult read = checks::LoadCheckFile(ui, *df);
    if (!read.ok) {
      wait.release();
      if (read.found)
        ShowCheckErrors(*context.ui, context.showCheckFile, ToQt(core::Format(core::GetText(20502), {df->ChkFileName})),
                        df->ChkFileName, read.errorText, context.newEditor, context.tileVertically);
      // Revise mode is not tied to this data file, so both failing exits after it was set turn it
      // off; on success closeRequest does.
      checks::SetProcessReviseMode(false);
      return nullptr;
    }
  }

  std::unique_ptr<DataFormWindow> form = DataFormWindow::create(std::move(df), ui, context.layout,
                                                                entry::FormMode::CheckEditing, nullptr, context.settings);
  if (!form) {
    checks::SetProcessReviseMode(false);
    return nullptr;
  }
  // df was moved into the form above, so the title takes the file name from full.
  form->setWindowTitle(ToQt(core::Format(core::GetText(20504), {FromQt(QFileInfo(full).fileName())})));
  DataFormWindow* shown = form.release();
  if (context.showForm) {
    context.showForm(shown);
  } else {
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->show();
  }
  shown->start(1);
  // The constructor reads the form's current field, hence the start first. The form is the
  // editor's Qt parent and deletes it.
  auto* editor = new CheckEditorWindow(*shown, ui, context.settings, context.programDir);
  wait.release();
  editor->show();
  return editor;
}

}  // namespace quendra::app
