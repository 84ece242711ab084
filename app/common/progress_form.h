#pragma once
// The progress window of long-running commands and the process-wide cancel
// flag that its Cancel button sets.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quendra::app {

// The process-wide cancel flag. Each command clears it before it starts and
// tests it after each record; the progress window sets it.
bool CancelRequested();
void ClearCancelFlag();
void SetCancelFlag();

// A small tool window that stays on top: one centred line of text, a bar and
// a Cancel button. While it is shown, input to every other window is blocked.
class TProgressForm : public QDialog {
  Q_OBJECT
 public:
  explicit TProgressForm(QWidget* parent = nullptr);

  void setLabelText(const QString& text);
  QString labelText() const;
  void setMaximum(int maximum);
  int maximum() const;
  // Moves the bar and lets waiting window events run (so Cancel can be pressed).
  void setPosition(int position);
  int position() const;

  // Shows the window centred on its parent without waiting for it.
  void start();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void cancelClicked();

  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

}  // namespace quendra::app
