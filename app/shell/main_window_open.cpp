// Opening files from the main window: questionnaires and check files in
// editors, data files in data forms (with their related files), from the
// menus, the recent files, a drop or the start-up file.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>

#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "app/editor/editor_window.h"
#include "app/form/data_form_window.h"
#include "app/form/open_data_form_flow.h"
#include "app/shell/main_window.h"
#include "app/shell/recent_files.h"
#include "app/shell/toolbar_visibility.h"
#include "core/interaction.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::app {

// The path is stored with native separators and the menu is rebuilt at once, so list and menu stay
// in step.
void MainWindow::addRecentFile(const QString& path) {
  AddRecentFile(context_.settings.recent, PathFromQt(QDir::toNativeSeparators(path)));
  updateRecentMenu();
}

bool MainWindow::canOpen(const QString& path) { return core::CheckFileCanOpen(ui_, PathFromQt(path)); }

// The file goes on the recent list before it is read, so it stays listed even if the editor then
// fails to open it. The absolute path keeps the entry valid when the working directory changes.
bool MainWindow::DoOpenQesfile(const QString& path) {
  if (!canOpen(path)) return false;
  const QString full = QFileInfo(path).absoluteFilePath();
  addRecentFile(full);
  auto* editor = newEditor();
  if (!editor->openFile(full)) {
    // The editor is created before its file is read, so a failed read has to close the window
    // around it, or an empty editor would be left behind.
    editor->parentWidget()->close();
    return false;
  }
  return true;
}

// A fresh context is made for each opening. The recent list is not touched here, unlike in
// DoOpenQesfile.
bool MainWindow::DoOpenDatafile(const QString& path) {
  DataFormOpenContext flow = makeDataFormContext();
  return OpenDataFormCommand(flow, path);
}

void MainWindow::openByKind(const QString& path) {
  if (IsRecFile(PathFromQt(path)))
    DoOpenDatafile(path);
  else
    DoOpenQesfile(path);
}

// A data form as a child window: the toolbars hide while it is open (when so
// set) and its status panels land in the status bar.
void MainWindow::adoptDataForm(DataFormWindow* form, const QString& title) {
  toolbars_->formOpened(*form);
  form->setProperty(kChildKindProperty, QStringLiteral("dataform"));
  form->setWindowTitle(title);
  // Panel 1 of the form goes to statusPanel(0). A number without a label is ignored.
  connect(form, &DataFormWindow::statusPanelChanged, this, [this](int panel, const QString& text) {
    // The form numbers its panels from 1.
    if (QLabel* label = statusPanel(panel - 1)) label->setText(text);
  });
  addChild(form);
}

// childOpen() is asked again for each path, because a file opened earlier in the same drop can
// change the answer for the next one.
void MainWindow::openDroppedFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    switch (DecideDrop(path, childOpen())) {
      case DropAction::OpenEditor:
        DoOpenQesfile(path);
        break;
      case DropAction::OpenDataFile:
        DoOpenDatafile(path);
        break;
      case DropAction::RefuseDataFile:
        core::ErrorMsg(ui_, core::GetText(20100));
        break;
    }
  }
}

// Without acceptance here Qt delivers no dropEvent, so this is where drops are blocked while
// openOk is false.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (status_.openOk && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Paths are collected before anything opens. URLs that are not local files are skipped.
void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  openDroppedFiles(paths);
}

// filterIndex counts from 1, so 2 selects filters_[1]; a number outside the list leaves the
// dialog's own choice. Cancelling gives an empty string, which the callers test for.
QString MainWindow::openDialog(const QString& title, int filterIndex, const QString& folder,
                               const QString& fileName) {
  QFileDialog dialog(this, title);
  dialog.setNameFilters(filters_);
  if (filterIndex >= 1 && filterIndex <= filters_.size()) dialog.selectNameFilter(filters_[filterIndex - 1]);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// The file is listed as recent before its kind is looked at, so a data file refused because a
// child window is open can still be picked from the menu later.
void MainWindow::openChosenFile(const QString& path) {
  if (!canOpen(path)) return;
  addRecentFile(QFileInfo(path).absoluteFilePath());
  if (IsRecFile(PathFromQt(path))) {
    if (childOpen())
      core::ErrorMsg(ui_, core::GetText(20100));
    else
      DoOpenDatafile(path);
    return;
  }
  DoOpenQesfile(path);
}

void MainWindow::fileNew() { newEditor()->newFile(); }

void MainWindow::fileOpen(bool fromDefine) {
  const OpenStart start = OpenCommandStart(context_.settings.recent, fromDefine);
  const QString path = openDialog(QString(), start.filterIndex, PathToQt(start.folder), PathToQt(start.fileName));
  if (!path.isEmpty()) openChosenFile(path);
}

// index subscripts the list directly and must lie inside it. An empty entry does nothing.
void MainWindow::openRecent(int index) {
  const QString path = PathToQt(context_.settings.recent[static_cast<std::size_t>(index)]);
  if (!path.isEmpty() && canOpen(path)) openByKind(path);
}

void MainWindow::enterData() {
  // The limit is tested first, so nobody picks a file that could not be opened anyway.
  if (core::DataFileLimitReached(ui_)) return;
  const QString start = PathToQt(EnterDataStart(context_.settings.recent));
  const QString path = openDialog(QString(), 2, PathToQt(RecentFolder(context_.settings.recent)),
                                  QFileInfo(start).fileName());
  if (!path.isEmpty()) DoOpenDatafile(path);
}

}  // namespace quendra::app
