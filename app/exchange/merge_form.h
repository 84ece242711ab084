#pragma once
// The append / merge dialog: the resulting data file and, on two pages, the
// options of append (which fields of B) and of merge (which records of B,
// where common fields take their data from, the key fields). It only
// collects choices; OK checks them and stays open while one is refused.

#include <QDialog>
#include <QStringList>

#include "exchange/append_merge/append_merge.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

// What the dialog shows of each of the two data files.
struct MergeFileInfo {
  QString name;
  int fields = 0;
  int records = 0;
};

class TMergeForm : public QDialog {
  Q_OBJECT
 public:
  // `keyFields`: the fields of A that B also has, in A's order.
  TMergeForm(core::Interaction& ui, const MergeFileInfo& a, const MergeFileInfo& b, const QStringList& keyFields,
             QWidget* parent = nullptr);

  static constexpr int kMaxKeys = 3;

  void setMergePage(bool merge);
  bool mergePage() const;
  // The request as the controls show it (the result name completed after OK).
  exchange::AppendMergeRequest request() const;

  void accept() override;

 private:
  void pageChanged();
  void keyTicked(QListWidgetItem* item);
  QStringList tickedKeys() const;

  core::Interaction& ui_;
  MergeFileInfo a_, b_;
  QLineEdit* result_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QRadioButton* appendSel_ = nullptr;
  QRadioButton* appendAll_ = nullptr;
  QRadioButton* mergeSel_ = nullptr;
  QRadioButton* mergeAll_ = nullptr;
  QRadioButton* commonA_ = nullptr;
  QRadioButton* commonB_ = nullptr;
  QListWidget* keys_ = nullptr;
  QLabel* explanation_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace quendra::app
