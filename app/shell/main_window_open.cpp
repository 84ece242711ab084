// Opening files from the main window: questionnaires and check files in
// editors, data files in data forms (with their related files), from the
// menus, the recent files, a drop or the start-up file.

#include <QApplication>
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
#include "app/editor/make_datafile_flow.h"
#include "app/form/data_form_window.h"
#include "app/form/related_files.h"
#include "app/shell/main_window.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"

namespace quendra::app {

namespace {

// Busy cursor for the length of a scope.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() {
    if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }
};

}  // namespace

void MainWindow::addRecentFile(const QString& path) {
  AddRecentFile(context_.settings.recent, PathFromQt(QDir::toNativeSeparators(path)));
  updateRecentMenu();
}

bool MainWindow::canOpen(const QString& path) { return core::CheckFileCanOpen(ui_, PathFromQt(path)); }

bool MainWindow::DoOpenQesfile(const QString& path) {
  if (!canOpen(path)) return false;
  const QString full = QFileInfo(path).absoluteFilePath();
  addRecentFile(full);
  auto* editor = newEditor();
  if (!editor->openFile(full)) {
    editor->parentWidget()->close();
    return false;
  }
  return true;
}

bool MainWindow::DoOpenDatafile(const QString& path) {
  if (core::OpenDataFileCount() >= core::kMaxOpenDataFiles) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return false;
  }
  const QString full = QFileInfo(path).absoluteFilePath();
  {
    FlowContext flow = makeFlowContext();
    if (!OfferReviseBeforeOpening(flow, PathFromQt(full))) return false;
  }
  addRecentFile(full);
  entry::OpenForEntryResult opened;
  {
    BusyCursor busy;
    opened = entry::OpenForEntry(ui_, PathFromQt(full));
  }
  if (opened.checkErrors) {
    showCheckErrors(opened.checkFileName, opened.checkErrorText);
    return false;
  }
  if (!opened.df) return false;
  opened.df->AutoSave = context_.commandLine.autoSave;
  opened.df->Confirm = context_.commandLine.confirm;
  core::QesSettings layout;
  layout.nameCase = context_.settings.nameCase;
  layout.tabValue = context_.settings.tabValue;
  layout.lineHeight = context_.settings.lineHeight;
  layout.firstId = context_.settings.firstId;
  layout.datesTo10 = false;
  std::unique_ptr<DataFormWindow> form = DataFormWindow::create(std::move(opened.df), ui_, layout,
                                                                entry::FormMode::Entry, nullptr, &context_.settings);
  if (!form) return false;
  RelatedFiles* related = nullptr;
  if (!openRelatedFiles(*form, layout, related)) return false;
  DataFormWindow* shown = form.release();
  adoptDataForm(shown, QFileInfo(full).fileName());
  shown->start(context_.settings.firstId);
  if (related) related->start();
  return true;
}

// A data form as a child window: the toolbars hide while it is open (when so
// set) and its status panels land in the status bar.
void MainWindow::adoptDataForm(DataFormWindow* form, const QString& title) {
  if (context_.settings.hideToolBars) {
    // Related forms open together and close in any order: only the state
    // before the first of them is worth restoring.
    if (entryForms_.isEmpty()) {
      processBarBeforeEntry_ = processBar_->isVisibleTo(this);
      editorBarBeforeEntry_ = editorBar_->isVisibleTo(this);
    }
    entryForms_.append(form);
    processBar_->hide();
    editorBar_->hide();
    updateToolbarMenu();
    connect(form, &QObject::destroyed, this, [this](QObject* gone) {
      if (!entryForms_.removeOne(gone) || !entryForms_.isEmpty()) return;
      processBar_->setVisible(processBarBeforeEntry_);
      editorBar_->setVisible(editorBarBeforeEntry_);
      updateToolbarMenu();
    });
  }
  form->setProperty(kChildKindProperty, QStringLiteral("dataform"));
  form->setWindowTitle(title);
  connect(form, &DataFormWindow::statusPanelChanged, this, [this](int panel, const QString& text) {
    // The form numbers its panels from 1.
    if (QLabel* label = statusPanel(panel - 1)) label->setText(text);
  });
  addChild(form);
}

void MainWindow::showCheckErrors(const std::string& checkFile, const std::string& errors) {
  core::MessageRequest r;
  r.kind = core::MsgKind::Error;
  r.buttons = core::mbYes | core::mbNo;
  r.text = core::GetText(3210) + "\r" + core::GetText(3212) + "\r" + core::GetText(3214) + "\r\r" +
           core::GetText(3216);
  r.checkBoxText = core::GetText(3222);
  bool showFile = checkErrorShowFile_;
  r.checkBox = &showFile;
  const core::Button answer = ui_.showMessage(r);
  checkErrorShowFile_ = showFile;
  if (answer != core::mbYes) return;
  EditorWindow* list = newEditor();
  list->showReport(Tr(20106) + QLatin1Char(' ') + ToQt(checkFile), errors);
  if (showFile && QFileInfo::exists(PathToQt(checkFile))) {
    EditorWindow* chk = newEditor();
    if (!chk->openFile(PathToQt(checkFile)))
      chk->parentWidget()->close();
    else
      tileVertically();
  }
}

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

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (status_.openOk && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  openDroppedFiles(paths);
}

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

void MainWindow::openChosenFile(const QString& path) {
  if (!canOpen(path)) return;
  addRecentFile(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(path).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0) {
    if (childOpen())
      core::ErrorMsg(ui_, core::GetText(20100));
    else
      DoOpenDatafile(path);
    return;
  }
  DoOpenQesfile(path);
}

void MainWindow::fileNew() { newEditor()->newFile(); }

void MainWindow::fileOpen() {
  const OpenStart start = OpenCommandStart(context_.settings.recent, false);
  const QString path = openDialog(QString(), start.filterIndex, PathToQt(start.folder), PathToQt(start.fileName));
  if (!path.isEmpty()) openChosenFile(path);
}

void MainWindow::fileOpenFromDefine() {
  const OpenStart start = OpenCommandStart(context_.settings.recent, true);
  const QString path = openDialog(QString(), start.filterIndex, PathToQt(start.folder), PathToQt(start.fileName));
  if (!path.isEmpty()) openChosenFile(path);
}

void MainWindow::openRecent(int index) {
  const QString path = PathToQt(context_.settings.recent[static_cast<std::size_t>(index)]);
  if (path.isEmpty() || !canOpen(path)) return;
  if (QFileInfo(path).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0)
    DoOpenDatafile(path);
  else
    DoOpenQesfile(path);
}

void MainWindow::enterData() {
  if (core::OpenDataFileCount() >= core::kMaxOpenDataFiles) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return;
  }
  const QString start = PathToQt(EnterDataStart(context_.settings.recent));
  const QString path = openDialog(QString(), 2, PathToQt(RecentFolder(context_.settings.recent)),
                                  QFileInfo(start).fileName());
  if (!path.isEmpty()) DoOpenDatafile(path);
}

}  // namespace quendra::app
