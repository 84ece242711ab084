#pragma once
// The legal-value pick list of a data form field: the field's legal values,
// value labels and missing values in a small list with an edit box above it.
// It opens without blocking the caller and reports the chosen item through
// the chosen() signal; while it is open it blocks the rest of the program.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

namespace quendra::app {

struct Settings;

class LegalPickList : public QDialog {
  Q_OBJECT
 public:
  // `items` as the entry rules list them ("code  -  label"). With
  // `acceptOnMatch`, a typed text that matches an item chooses it at once.
  // The window takes its size and position from `settings` and writes them
  // back there when it closes; `settings` must outlive the window.
  LegalPickList(const QString& fieldName, const QStringList& items, bool acceptOnMatch,
                Settings& settings, QWidget* parent = nullptr);

  QLineEdit* editBox() const { return edit_; }
  QListWidget* list() const { return list_; }
  // The text of the selected item, or an empty string when none is selected.
  QString selectedItem() const;

 signals:
  // The user accepted `item` (Enter or a double click).
  void chosen(const QString& item);

 public slots:
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void select(int row, bool copyToEdit);
  void typed(const QString& text);
  void acceptSelection();

  QLineEdit* edit_;
  QListWidget* list_;
  Settings& settings_;
  bool acceptOnMatch_;
  bool chosenSent_ = false;
};

}  // namespace quendra::app
