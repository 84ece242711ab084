// "Copy datafile structure": the data file to copy, then a small dialog for
// the new name, label and options, then core::CopyDataFileStructure.

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/common/qt_text.h"
#include "app/tools/tools_flows.h"
#include "core/text/texts.h"
#include "core/tools/file_tools.h"
#include "core/tools/make_datafile.h"
#include "core/tools/work_file.h"

namespace quendra::app {

// Asks for the data file, builds a dialog on the stack, and turns its boxes into a
// CopyStructureRequest for core::CopyDataFileStructure. The widgets are children of the dialog, so
// they can still be read after it closes and are freed with it on return. A missing chooser, a
// cancelled step or any status but Done gives false.
bool CopyStructureCommand(DocFlowContext& context) {
  if (!context.askDataFile) return false;
  QString folder;
  // With no recent files the folder stays empty, and the chooser gets no starting place.
  if (!context.recentFiles.empty()) folder = QFileInfo(PathToQt(context.recentFiles.front())).absolutePath();
  QString chosen = context.askDataFile(Tr(21000), folder, QString());
  if (chosen.isEmpty()) return false;
  const QFileInfo old(chosen);
  const std::string oldName = PathFromQt(old.absoluteFilePath());
  const std::string oldLabel = core::ReadDataFileLabel(oldName);
  // An empty result from CompanionFile is taken to mean that there is no .chk file to copy.
  const bool hasChecks = !core::CompanionFile(oldName, ".chk").empty();

  QDialog dialog(context.parent);
  dialog.setWindowTitle(QStringLiteral("Copy datafile structure"));
  // Starts as the old file's folder with a closing slash, so the user only has to add the name.
  auto* newName = new QLineEdit(old.absolutePath() + QLatin1Char('/'), &dialog);
  newName->setObjectName(QStringLiteral("newFileName"));
  auto* newLabel = new QLineEdit(ToQt(oldLabel), &dialog);
  newLabel->setObjectName(QStringLiteral("newLabel"));
  // Qt cuts text already in the box to this length, so an old label over 50 characters is offered
  // shortened.
  newLabel->setMaxLength(50);
  auto* noText = new QCheckBox(QStringLiteral("Don't copy &text fields"), &dialog);
  noText->setObjectName(QStringLiteral("noTextFields"));
  auto* copyChecks = new QCheckBox(QStringLiteral("Copy &checkfile too"), &dialog);
  copyChecks->setObjectName(QStringLiteral("copyCheckFile"));
  copyChecks->setChecked(hasChecks);
  // Without a check file the box is both unticked and disabled, so copyCheckFile is then false.
  copyChecks->setEnabled(hasChecks);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("Data file:"), new QLabel(old.absoluteFilePath(), &dialog));
  form->addRow(QStringLiteral("Label:"), new QLabel(oldLabel.empty() ? Tr(20604) : ToQt(oldLabel), &dialog));
  form->addRow(QStringLiteral("New data file:"), newName);
  form->addRow(QStringLiteral("New label:"), newLabel);
  form->addRow(noText);
  form->addRow(copyChecks);
  form->addRow(buttons);
  if (!context.run(dialog)) return false;

  core::CopyStructureRequest request;
  request.oldFileName = oldName;
  QString target = newName->text().trimmed();
  // A bare folder counts as no name: "/data/" left as offered becomes an empty string, while
  // "/data/new.rec" goes through unchanged.
  request.newFileName = target.isEmpty() || target.endsWith(QLatin1Char('/')) ? std::string() : PathFromQt(target);
  request.newLabel = FromQt(newLabel->text());
  // The box is worded as "Don't copy", so its state is turned round for the request.
  request.copyTextFields = !noText->isChecked();
  request.copyCheckFile = copyChecks->isChecked();
  return core::CopyDataFileStructure(*context.ui, request) == core::ToolStatus::Done;
}

}  // namespace quendra::app
