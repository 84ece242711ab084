/*
 * Collects a data file and a destination folder in a dialog, then hands both to
 * archive::BackupDatafile. BackupCommand fills the boxes from the recent files and the remembered
 * folder, runs the form and reads the boxes back once it is accepted. The boxes show native
 * separators, and the paths are turned back to forward slashes before the archive library or the
 * settings get them. The destination box and the folder tree feed each other: opening the tree
 * selects the typed folder, and selecting a folder rewrites the box.
 */
#include "app/tools/backup_flow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "archive/backup.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

// Looks only at what follows the last dot, in any case: "a.REC" passes, "a.rec.bak" does not.
bool IsRecName(const QString& path) { return QFileInfo(path).suffix().compare("rec", Qt::CaseInsensitive) == 0; }

// The folder a backup starts from: the remembered one when it is there (a
// setting from Windows names a drive that does not exist here), else home.
QString StartFolder(const Settings* settings) {
  // Without settings, or with an empty remembered folder, the result is home as well.
  if (settings != nullptr) {
    const QString remembered = PathToQt(settings->backupDir);
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
  }
  return QDir::homePath();
}

}  // namespace

BackupForm::BackupForm(core::Interaction& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("backupForm");
  setWindowTitle(Tr(3100));
  auto* grid = new QGridLayout(this);

  auto* fileLabel = new QLabel(Tr(3110), this);
  dataFile_ = new QLineEdit(this);
  dataFile_->setObjectName("backupDataFile");
  fileLabel->setBuddy(dataFile_);
  auto* browse = new QToolButton(this);
  browse->setObjectName("backupBrowse");
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, &BackupForm::browse);
  grid->addWidget(fileLabel, 0, 0, 1, 2);
  grid->addWidget(dataFile_, 1, 0);
  grid->addWidget(browse, 1, 1);

  auto* destLabel = new QLabel(Tr(3112), this);
  destination_ = new QLineEdit(this);
  destination_->setObjectName("backupDestination");
  destLabel->setBuddy(destination_);
  treeButton_ = new QToolButton(this);
  treeButton_->setObjectName("backupTreeButton");
  treeButton_->setText(QStringLiteral("..."));
  connect(treeButton_, &QToolButton::clicked, this, &BackupForm::toggleTree);
  grid->addWidget(destLabel, 2, 0, 1, 2);
  grid->addWidget(destination_, 3, 0);
  grid->addWidget(treeButton_, 3, 1);

  // Folders only, from the root: mounted volumes take the place of drives.
  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setRootPath(QDir::rootPath());
  tree_ = new QTreeView(this);
  tree_->setObjectName("backupFolderTree");
  tree_->setModel(folders_);
  // Column 0, the folder name, is the one left showing.
  for (int c = 1; c < folders_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->header()->hide();
  tree_->setVisible(false);
  // This must come after setModel, which gives the view a new selection model; a connection made
  // earlier would stay on the old one.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) {
            if (index.isValid()) destination_->setText(QDir::toNativeSeparators(folders_->filePath(index)));
          });
  grid->addWidget(tree_, 4, 0, 1, 2);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Tr(3114), QDialogButtonBox::AcceptRole);
  ok->setObjectName("backupOk");
  ok->setDefault(true);
  buttons->addButton(Tr(3116), QDialogButtonBox::RejectRole)->setObjectName("backupCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &BackupForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &BackupForm::reject);
  grid->addWidget(buttons, 5, 0, 1, 2);
  // Extra height goes to the tree's row, so the boxes and buttons keep their size when the dialog
  // grows.
  grid->setRowStretch(4, 1);
  resize(460, sizeHint().height());
}

QString BackupForm::dataFile() const { return dataFile_->text().trimmed(); }
QString BackupForm::destination() const { return destination_->text().trimmed(); }
void BackupForm::setDataFile(const QString& path) { dataFile_->setText(path); }
void BackupForm::setDestination(const QString& folder) { destination_->setText(folder); }
// isHidden tells whether the tree itself was hidden, so the answer also holds before the dialog is
// on screen, when isVisible would be false either way.
bool BackupForm::treeShown() const { return !tree_->isHidden(); }

// Showing the tree raises the dialog to at least 300 pixels high and keeps a taller one as it is;
// hiding it shrinks the dialog to its size hint. The width stays as the user left it.
void BackupForm::toggleTree() {
  const bool show = !treeShown();
  tree_->setVisible(show);
  if (show) {
    resize(width(), std::max(height(), 300));
    // A destination that is not an existing folder leaves the tree's selection alone, so the typed
    // text is not overwritten. Otherwise setCurrentIndex may fire currentChanged, which writes the
    // same folder back to the box.
    if (QFileInfo(destination()).isDir()) {
      const QModelIndex at = folders_->index(destination());
      tree_->setCurrentIndex(at);
      tree_->scrollTo(at);
    }
  } else {
    resize(width(), sizeHint().height());
  }
}

void BackupForm::browse() {
  QString folder, name;
  // The chooser starts at the box's file only when it has the .rec ending; otherwise folder and
  // name both stay empty and the chooser picks its own start.
  if (IsRecName(dataFile())) {
    const QFileInfo info(dataFile());
    folder = info.absolutePath();
    name = info.fileName();
  }
  const QString chosen = askDataFile ? askDataFile(folder, name)
                                     : QFileDialog::getOpenFileName(
                                           this, QString(), folder.isEmpty() ? folder : folder + "/" + name,
                                           Tr(2104) + QStringLiteral(";;") + Tr(2112));
  // A cancelled chooser returns an empty text, and the box keeps what it had.
  if (!chosen.isEmpty()) dataFile_->setText(QDir::toNativeSeparators(chosen));
}

// Overrides QDialog::accept, so the OK button passes through this check before the dialog can
// close. BackupRequestError returns the problem as text, and an empty text means there is none.
void BackupForm::accept() {
  const std::string why = archive::BackupRequestError(PathFromQt(QDir::fromNativeSeparators(dataFile())),
                                                      PathFromQt(QDir::fromNativeSeparators(destination())));
  if (!why.empty()) {
    core::ErrorMsg(ui_, why);
    return;  // the dialog stays open
  }
  QDialog::accept();
}

bool BackupCommand(DocFlowContext& context) {
  core::Interaction& ui = *context.ui;
  BackupForm form(ui, context.parent);
  // The first recent file with the .rec ending fills the box; if there is none, the box starts
  // empty.
  for (const std::string& recent : context.recentFiles) {
    const QString path = PathToQt(recent);
    if (IsRecName(path)) {
      form.setDataFile(QDir::toNativeSeparators(path));
      break;
    }
  }
  form.setDestination(QDir::toNativeSeparators(StartFolder(context.settings)));
  // The form's chooser takes two arguments and the context's takes three, so an empty text goes
  // first. Capturing context by reference works because the form is local and ends before it does.
  if (context.askDataFile)
    form.askDataFile = [&context](const QString& folder, const QString& file) {
      return context.askDataFile(QString(), folder, file);
    };
  if (!context.run(form)) return false;

  const std::string rec = PathFromQt(QDir::fromNativeSeparators(form.dataFile()));
  std::string dest = PathFromQt(QDir::fromNativeSeparators(form.destination()));
  // The folder is passed on and remembered with a closing slash: "/data/copy" becomes
  // "/data/copy/", and "/" stays as it is.
  if (dest.back() != '/') dest += '/';
  // Stored before the copying starts, so the folder is remembered even when the backup then fails;
  // a cancelled dialog has already returned and changes nothing.
  if (context.settings != nullptr) context.settings->backupDir = dest;
  return archive::BackupDatafile(ui, rec, dest, archive::Overwrite::Ask).done;
}

}  // namespace quendra::app
