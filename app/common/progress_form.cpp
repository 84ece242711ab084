/*
 * Shows how far a long command has come and turns the user's wish to stop into a flag. The command
 * and the window meet only in that flag: Cancel, Escape and closing set it, and the command has to
 * poll it and stop by itself. Clicks are handled while start() or setPosition() lets events run,
 * so a command that rarely moves the bar reacts late.
 */
#include "app/common/progress_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/translate.h"

namespace quendra::app {

namespace {
bool g_cancel = false;
}

bool CancelRequested() { return g_cancel; }
void ClearCancelFlag() { g_cancel = false; }
void SetCancelFlag() { g_cancel = true; }

TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(this)) {
  setObjectName("ProgressForm");
  // This also resets the window modality, so it has to come before the next line, not after it.
  setModal(false);
  setWindowModality(Qt::ApplicationModal);  // the other windows take no input meanwhile
  label_->setObjectName("progressLabel");
  label_->setAlignment(Qt::AlignCenter);
  bar_->setObjectName("progressBar");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  cancel_->setObjectName("cancelButton");
  cancel_->setProperty(kTextNumberProperty, 3116);
  cancel_->setText(QStringLiteral("Cancel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  setMinimumWidth(320);
  connect(cancel_, &QPushButton::clicked, this, &TProgressForm::cancelClicked);
  TranslateForm(this);
}

void TProgressForm::setLabelText(const QString& text) { label_->setText(text); }
QString TProgressForm::labelText() const { return label_->text(); }
// QProgressBar shows a busy animation for the range 0 to 0, so a maximum of zero or less becomes
// 1.
void TProgressForm::setMaximum(int maximum) { bar_->setMaximum(maximum > 0 ? maximum : 1); }
int TProgressForm::maximum() const { return bar_->maximum(); }
int TProgressForm::position() const { return bar_->value(); }

void TProgressForm::setPosition(int position) {
  // QProgressBar ignores values outside its range; clamped, 120 of 100 shows a full bar.
  bar_->setValue(std::min(std::max(position, bar_->minimum()), bar_->maximum()));
  QCoreApplication::processEvents();
}

void TProgressForm::start() {
  // The centring below uses the window's size, which must be settled first.
  adjustSize();
  if (QWidget* p = parentWidget()) {
    QWidget* top = p->window();
    // With the parent's centre at (500, 400) and a window of 320 by 100, the corner goes to (341,
    // 351).
    move(top->geometry().center() - rect().center());
  }
  show();
  raise();
  QCoreApplication::processEvents();
}

void TProgressForm::cancelClicked() {
  QApplication::beep();
  SetCancelFlag();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
  // The first attempt only asks the command to stop; the window goes when the
  // command ends, or on a second attempt.
  QApplication::beep();
  // Read before the flag is set, or the first attempt would look like the second. After a press of
  // Cancel, even the first attempt closes the window.
  const bool wasSet = CancelRequested();
  SetCancelFlag();
  if (wasSet)
    event->accept();
  else
    event->ignore();
}

void TProgressForm::keyPressEvent(QKeyEvent* event) {
  // Escape would close the dialog behind the command's back: treat it as Cancel.
  if (event->key() == Qt::Key_Escape) {
    cancelClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace quendra::app
