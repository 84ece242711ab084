#include "app/checks/add_checks_flow.h"

#include <QApplication>
#include <QFileInfo>

#include <filesystem>
#include <memory>

#include "app/checks/check_editor_window.h"
#include "app/common/qt_text.h"
#include "app/editor/editor_window.h"
#include "app/form/data_form_window.h"
#include "checks/apply_checks.h"
#include "checks/check_file_data.h"
#include "checks/process_state.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

namespace fs = std::filesystem;

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  void release() {
    if (!released_) QApplication::restoreOverrideCursor();
    released_ = true;
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool released_ = false;
};

// The check file beside the data file, in any letter case; the exact name when absent.
std::string CheckFileOf(const std::string& rec, bool& exists) {
  fs::path chk = fs::path(rec).replace_extension(".chk");
  std::error_code ec;
  exists = fs::is_regular_file(chk, ec);
  if (exists) return chk.string();
  std::string found = core::FindFileIgnoringCase(chk.has_parent_path() ? chk.parent_path().string() : ".",
                                                 chk.filename().string());
  exists = !found.empty();
  return exists ? found : chk.string();
}

void ShowCheckErrors(AddChecksContext& context, const std::string& checkFile, const std::string& report) {
  core::MessageRequest r;
  r.kind = core::MsgKind::Error;
  r.buttons = core::mbYes | core::mbNo;
  r.text = core::GetText(3210) + "\r" + core::GetText(3212) + "\r" + core::GetText(3214) + "\r\r" +
           core::GetText(3216);
  r.checkBoxText = core::GetText(3222);
  bool showFile = context.showCheckFile ? *context.showCheckFile : true;
  r.checkBox = &showFile;
  const core::Button answer = context.ui->showMessage(r);
  if (context.showCheckFile) *context.showCheckFile = showFile;
  if (answer != core::mbYes || !context.newEditor) return;
  if (EditorWindow* list = context.newEditor())
    list->showReport(ToQt(core::Format(core::GetText(20502), {checkFile})), report);
  if (!showFile) return;
  if (EditorWindow* chk = context.newEditor()) {
    if (!chk->openFile(PathToQt(checkFile))) chk->close();
    else if (context.tileVertically) context.tileVertically();
  }
}

}  // namespace

bool AddChecksCommand(AddChecksContext& context) {
  if (core::OpenDataFileCount() >= core::kMaxOpenDataFiles) {
    core::ErrorMsg(*context.ui, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return false;
  }
  QString folder, file;
  if (!context.recentFiles.empty()) {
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
    core::ErrorMsg(ui, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return nullptr;
  }
  const QString full = QFileInfo(recFile).absoluteFilePath();
  df->RecFileName = PathFromQt(full);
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
      if (read.found) ShowCheckErrors(context, df->ChkFileName, read.errorText);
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
  form->setWindowTitle(ToQt(core::Format(core::GetText(20504), {FromQt(QFileInfo(full).fileName())})));
  DataFormWindow* shown = form.release();
  if (context.showForm) {
    context.showForm(shown);
  } else {
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->show();
  }
  shown->start(1);
  auto* editor = new CheckEditorWindow(*shown, ui, context.settings, context.programDir);
  wait.release();
  editor->show();
  return editor;
}

}  // namespace quendra::app
