#pragma once
// The validate dialog: the two files with their labels and record counts,
// the key field list (at most three ticked) and the options.

#include <QDialog>
#include <vector>

#include "core/interaction.h"
#include "reports/validate.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace quendra::app {

class TValDupForm : public QDialog {
  Q_OBJECT
 public:
  TValDupForm(core::Interaction& ui, const reports::ValidateSession& session, QWidget* parent = nullptr);
  // The options as ticked, keys in the order they were ticked.
  reports::ValidateOptions options() const;

 private:
  void itemChanged(QListWidgetItem* item);
  void showField(QListWidgetItem* item);

  core::Interaction& ui_;
  std::vector<reports::KeyCandidate> candidates_;
  std::vector<int> tickOrder_;
  QListWidget* keys_;
  QLabel* hint_;
  QCheckBox *ignoreDeleted_, *ignoreText_, *ignoreCase_, *typeDifferences_, *ignoreMissing2_;
};

}  // namespace quendra::app
