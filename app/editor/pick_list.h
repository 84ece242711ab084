#pragma once
// The floating "Field pick list": builds a field code from a few choices and
// inserts it at the caret of the editor that last had the focus.

#include <QWidget>

#include "app/editor/code_writer.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quendra::app {

class FieldPickList : public QWidget {
  Q_OBJECT
 public:
  // The one pick list of the program (made hidden on first use).
  static FieldPickList& instance();

  explicit FieldPickList(QWidget* parent = nullptr);

  // The code the current page builds (its error texts when it cannot).
  PickResult currentCode() const;

 public slots:
  void showList();  // shows it and turns the code writer off
  void toggle();
  // Inserts the current code into the editor that last had the focus.
  // Returns false when there is no such editor or no usable code.
  bool insertCode();

 signals:
  void visibilityChanged(bool shown);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  QLineEdit* numberBox(const QString& name, const QString& initial);

  QTabWidget* tabs_;
  QLineEdit* before_;
  QLineEdit* after_;
  QButtonGroup* textKind_;
  QLineEdit* textLength_;
  QButtonGroup* dateKind_;
  QButtonGroup* otherKind_;
  QLineEdit* idLength_;
  QLineEdit* soundexLength_;
  QLabel* code_;
  QLabel* length_;
  QLabel* error_;
  QPushButton* insert_;
  bool placed_ = false;
};

// Turns the code writer on or off; turning it on hides the pick list.
void SetCodeWriterOn(bool on);

}  // namespace quendra::app
