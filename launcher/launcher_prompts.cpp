/*
 * Puts the launcher's questions to the user in modal Qt boxes and dialogs over parent_, so a call
 * returns only once the user has answered.
 */
#include "launcher/launcher_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kaskader {

void DialogPrompts::warn(const QString& title, const QString& text) {
  QMessageBox::warning(parent_, title, text, QMessageBox::Ok);
}

// Yes is the default button, so Enter confirms.
bool DialogPrompts::askYesNo(const QString& title, const QString& text) {
  return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

QString DialogPrompts::askSaveFileName(const QString& title, const QString& dir,
                                       const QString& filter) {
  QFileDialog dialog(parent_, title, dir, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added only when the typed name has no suffix: "jobs" becomes "jobs.wbt".
  dialog.setDefaultSuffix("wbt");
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// With DontResolveSymlinks a chosen link comes back as its own path, not its target's.
QString DialogPrompts::askInsertFileName(const QString& title, const QString& dir,
                                         const QString& filter) {
  return QFileDialog::getOpenFileName(parent_, title, dir, filter, nullptr,
                                      QFileDialog::DontResolveSymlinks);
}

void DialogPrompts::about(const QString& title, const QString& text) {
  QMessageBox::about(parent_, title, text);
}

}  // namespace kaskader
