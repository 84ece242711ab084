// The batch files of the window: list, load, save, new, duplicate, delete,
// insert.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include "launcher/batch_editor.h"
#include "launcher/cp1252.h"
#include "launcher/launcher_window.h"

namespace kaskader {
namespace {

// Converts a path to the 8-bit file name encoding that Qt uses on this system, as the batch file
// functions take a std::string.
std::string FsName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

// Rebuilds the list from the folder, sorted without regard to case. Clearing drops the selection
// and destroys the old items, so pointers to them must not be kept across this call. Signals are
// blocked because the changes do not come from the user.
void LauncherWindow::refreshFileList(const QString& select) {
  const QStringList names =
      QDir(options_.folder)
          .entryList({"*.wbt"}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  const QSignalBlocker block(file_list_);
  file_list_->clear();
  file_list_->addItems(names);
  if (!select.isEmpty()) {
    const auto found = file_list_->findItems(select, Qt::MatchExactly);
    if (!found.isEmpty()) file_list_->setCurrentItem(found.first());
  }
}

// A failed read returns before anything is changed: the editor, current_file_ and the selection
// stay as they were. On success the text is converted from cp1252 and the modified flag is
// cleared.
bool LauncherWindow::loadFile(const QString& path) {
  std::vector<std::string> lines;
  std::string error;
  if (!ReadBatchFile(FsName(path), lines, error)) {
    prompts_->warn(
        text(Txt::Title),
        text(Txt::CannotRead).arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
    return false;
  }
  QStringList texts;
  for (const auto& line : lines) texts << QString::fromStdString(Cp1252ToUtf8(line));
  editor_->setPlainText(texts.join(QChar('\n')));
  editor_->document()->setModified(false);
  const QFileInfo info(path);
  current_file_ = info.absoluteFilePath();
  const QSignalBlocker block(file_list_);
  // Only a file directly in the launcher's folder can be selected. One from another folder clears
  // the selection, even if the list holds a file of the same name.
  if (info.absolutePath() == QDir(options_.folder).absolutePath()) {
    const auto found = file_list_->findItems(info.fileName(), Qt::MatchExactly);
    file_list_->setCurrentItem(found.isEmpty() ? nullptr : found.first());
  } else {
    file_list_->setCurrentItem(nullptr);
  }
  showLineOptions();
  updateCommands();
  return true;
}

void LauncherWindow::fileClicked(QListWidgetItem* item) {
  if (!item || isRunning()) return;
  // The name is copied first because saveChanges can rebuild the list, which deletes item.
  const QString name = item->text();
  if (!saveChanges(SaveFrom::Other)) {
    // The click is undone: the unsaved batch stays where it was.
    const QSignalBlocker block(file_list_);
    const auto found = file_list_->findItems(QFileInfo(current_file_).fileName(), Qt::MatchExactly);
    file_list_->setCurrentItem(current_file_.isEmpty() || found.isEmpty() ? nullptr
                                                                          : found.first());
    return;
  }
  loadFile(QDir(options_.folder).filePath(name));
}

// As in fileClicked, the path is taken before the save may delete item. The batch runs only if
// both the save and the load succeed.
void LauncherWindow::fileDoubleClicked(QListWidgetItem* item) {
  if (!item || isRunning()) return;
  const QString path = QDir(options_.folder).filePath(item->text());
  if (!saveChanges(SaveFrom::Other)) return;
  if (loadFile(path)) executeFromWindow();
}

void LauncherWindow::newOrSave() {
  if (isModified()) {
    saveChanges(SaveFrom::Command);
    return;
  }
  setEditorShown(true);
  editor_->clear();
  editor_->document()->setModified(false);
  current_file_.clear();
  file_list_->setCurrentItem(nullptr);
  updateCommands();
}

// Keeps the lines but drops the path and marks them modified, so the next save asks for a name.
// Nothing is written here; unsaved edits go into the copy, and the file on disk stays as it is.
void LauncherWindow::duplicateBatch() {
  setEditorShown(true);
  current_file_.clear();
  file_list_->setCurrentItem(nullptr);
  editor_->document()->setModified(true);
  updateCommands();
}

void LauncherWindow::deleteBatch() {
  if (current_file_.isEmpty()) return;
  const QString shown = QDir::toNativeSeparators(current_file_);
  if (!prompts_->askYesNo(text(Txt::Title), text(Txt::AskDelete) + shown)) return;
  QFile file(current_file_);
  if (!file.remove()) {
    prompts_->warn(text(Txt::Title), text(Txt::CannotDelete).arg(shown, file.errorString()));
    return;
  }
  // The row is read before the refresh clears it. Deleting the last of three files gives row 2,
  // then min(2, 1) selects row 1. With no selection, currentRow is -1 and becomes 0.
  const int row = std::max(0, file_list_->currentRow());
  refreshFileList();
  current_file_.clear();
  if (file_list_->count() > 0) {
    const int next = std::min(row, file_list_->count() - 1);
    loadFile(QDir(options_.folder).filePath(file_list_->item(next)->text()));
  } else {
    editor_->clear();
    editor_->document()->setModified(false);
    updateCommands();
  }
}

// Clearing the path and setting the modified flag makes saveChanges go past its early return and
// ask for a name. If that is cancelled or fails, both are put back.
void LauncherWindow::saveAs() {
  const QString old_name = current_file_;
  const bool was_modified = isModified();
  current_file_.clear();
  editor_->document()->setModified(true);
  if (!saveChanges(SaveFrom::SaveAs)) {
    current_file_ = old_name;
    editor_->document()->setModified(was_modified);
    updateCommands();
  }
}

void LauncherWindow::insertOrder() {
  const QString path =
      prompts_->askInsertFileName(text(Txt::InsertTitle), options_.folder, text(Txt::InsertFilter));
  if (path.isEmpty()) return;
  setEditorShown(true);
  editor_->appendLine(QDir::toNativeSeparators(path));
}

void LauncherWindow::reloadCurrent() {
  if (!current_file_.isEmpty() && QFileInfo::exists(current_file_)) {
    loadFile(current_file_);
    return;
  }
  editor_->clear();
  editor_->document()->setModified(false);
  updateCommands();
}

QString LauncherWindow::askSaveName() {
  QString path =
      prompts_->askSaveFileName(text(Txt::SaveTitle), options_.folder, text(Txt::SaveFilter));
  // A name without a suffix gets one: "run" becomes "run.wbt", while "run.txt" is kept. An empty
  // path means the dialog was cancelled and is passed on unchanged.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".wbt";
  return path;
}

// True means the caller may go on, not that something was saved: answering no to the question
// drops the edits through reloadCurrent and also returns true. Command and SaveAs skip that
// question, since the user has already asked to save.
bool LauncherWindow::saveChanges(SaveFrom from) {
  if (!isModified()) return true;
  const QString title = text(Txt::Title);
  if (!current_file_.isEmpty()) {
    if (from == SaveFrom::Other &&
        !prompts_->askYesNo(
            title, text(Txt::AskSaveTo) + QDir::toNativeSeparators(current_file_) + " ?")) {
      reloadCurrent();
      return true;
    }
    return writeTo(current_file_);
  }
  if (from == SaveFrom::Other && !prompts_->askYesNo(title, text(Txt::AskSave))) {
    reloadCurrent();
    return true;
  }
  const QString path = askSaveName();
  if (path.isEmpty()) return false;  // the lines stay in the editor
  return writeTo(path);
}

bool LauncherWindow::writeTo(const QString& path) {
  const QStringList lines = editor_->lines();
  std::vector<std::string> bytes(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!Utf8ToCp1252(lines[i].toStdString(), bytes[i])) {
      prompts_->warn(text(Txt::Title), text(Txt::BadCharacter).arg(i + 1));
      return false;
    }
  }
  std::string error;
  if (!WriteBatchFile(FsName(path), bytes, error)) {
    prompts_->warn(
        text(Txt::Title),
        text(Txt::CannotSave).arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
    return false;
  }
  // The list is refreshed first so that loadFile can find and select a newly created file.
  refreshFileList();
  loadFile(path);
  return true;
}

}  // namespace kaskader
