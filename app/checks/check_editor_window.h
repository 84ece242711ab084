#pragma once
// TpCheckForm: the always-on-top tool window of "Add/revise checks". It shows
// the main checks of the data form's focused field and passes every edit to
// checks::CheckEditorSession. It also takes the data form's revise-mode keys
// (Ctrl+E, Ctrl+C, F6, ...) and asks to save when the form closes.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "checks/check_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class DataFormWindow;
struct Settings;

class CheckEditorWindow : public QWidget {
  Q_OBJECT
 public:
  // Opens over `form` (in check-editing mode): fills the lists, loads the
  // label library from the data file's folder or `programDir`, makes the
  // form's entry fields read-only. The window belongs to the form.
  CheckEditorWindow(DataFormWindow& form, core::Interaction& ui, Settings* settings, const QString& programDir);
  ~CheckEditorWindow() override;

  checks::CheckEditorSession& session() { return *session_; }
  DataFormWindow& form() { return form_; }

  // UpDateCheckForm: shows the checks of the session's current field.
  void updateCheckForm();
  // Saves through the check writer; `keepBackup` as on closing with Yes.
  bool saveCheckFile(bool keepBackup = false);
  // E&dit: all checks of the current field as text.
  void editFieldBlock();
  // "+": the value label editor on the selected list entry.
  void editValueLabels();
  // The data form is closing: asks to save when modified. False keeps it open.
  bool closeRequest();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void build();
  void placeWindow();
  void fillLabelList();
  void setModifiedState();
  void focusFormField(int field);
  void followFormField(int field);
  void showFieldPanels();
  bool applyBox(QLineEdit* box, bool leaving = false);
  bool ownWindowKey(const QKeyEvent* key) const;
  bool handleFormKey(QKeyEvent* key);
  void moveField(int step);
  void rememberRect();

  DataFormWindow& form_;
  core::Interaction& ui_;
  Settings* settings_;
  std::unique_ptr<checks::CheckEditorSession> session_;
  QComboBox* fieldNames_ = nullptr;
  QLabel* typeLabel_ = nullptr;
  QLabel* questionLabel_ = nullptr;
  QLineEdit* range_ = nullptr;
  QLineEdit* jumps_ = nullptr;
  QComboBox* mustEnter_ = nullptr;
  QComboBox* repeat_ = nullptr;
  QComboBox* valLabels_ = nullptr;
  QToolButton* plus_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* close_ = nullptr;
  int formField_ = -1;  // the form field last shown
  QString refusedRange_, refusedJumps_;  // the texts last refused, shown once
  bool refocusAgain_ = false;
  bool updating_ = false;
  bool applying_ = false;
  bool closed_ = false;
};

}  // namespace quendra::app
