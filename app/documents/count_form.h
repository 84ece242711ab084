#pragma once
// The count dialog: data files typed or browsed into a list of at most ten,
// and the field (common to all of them) to count by.

#include <QDialog>
#include <functional>

#include "core/interaction.h"
#include "reports/count.h"

class QLineEdit;
class QListWidget;

namespace quendra::app {

class TCountForm : public QDialog {
  Q_OBJECT
 public:
  // `browse` asks for data files (a multi-select open dialog) starting in a folder.
  TCountForm(core::Interaction& ui, const QString& startFolder,
             std::function<QStringList(const QString& folder)> browse, QWidget* parent = nullptr);

  const reports::CountFileList& files() const { return files_; }
  QString field() const;  // the field chosen, upper-case

  void addTyped();             // "Add to list": the names in the file name box
  void removeSelected();       // "Remove from list"
  void accept() override;      // the checks before OK

 private:
  void refresh();

  core::Interaction& ui_;
  reports::CountFileList files_;
  QString folder_;
  std::function<QStringList(const QString&)> browse_;
  QLineEdit* names_;
  QListWidget* evalList_;
  QListWidget* fieldList_;
};

}  // namespace quendra::app
