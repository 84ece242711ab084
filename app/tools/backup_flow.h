#pragma once
// The Backup command of the Data in/out menu: a dialog asks for the data
// file and the destination folder, then archive::BackupDatafile copies the
// data file and its companion files there, asking before it replaces a copy.

#include <QDialog>
#include <functional>

#include "app/common/doc_flow_context.h"
#include "core/interaction.h"

class QLineEdit;
class QToolButton;
class QTreeView;
class QFileSystemModel;

namespace quendra::app {

// The Backup dialog. OK is taken only when the request can run (the first
// problem is shown as an error and the dialog stays open).
class BackupForm : public QDialog {
  Q_OBJECT
 public:
  BackupForm(core::Interaction& ui, QWidget* parent = nullptr);

  QString dataFile() const;
  QString destination() const;
  void setDataFile(const QString& path);
  void setDestination(const QString& folder);
  // The folder tree under the destination box: shown or hidden by the button beside it.
  bool treeShown() const;
  void toggleTree();
  // Opens the file chooser from the data-file box (tests replace it).
  std::function<QString(const QString& folder, const QString& file)> askDataFile;

 public slots:
  void accept() override;

 private:
  void browse();

  core::Interaction& ui_;
  QLineEdit* dataFile_ = nullptr;
  QLineEdit* destination_ = nullptr;
  QToolButton* treeButton_ = nullptr;
  QTreeView* tree_ = nullptr;
  QFileSystemModel* folders_ = nullptr;
};

// The whole command. True when the backup ran to its end (every file copied
// or deliberately kept); every failure was shown. Remembers the destination
// as the Backupdir setting.
bool BackupCommand(DocFlowContext& context);

}  // namespace quendra::app
