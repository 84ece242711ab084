/*
 * Answers the core's requests for messages, passwords, text and progress with Qt dialogs. A
 * message request becomes a box in BuildMessageBox(), showMessage() runs it, and ClickedButton()
 * turns the click back into a core button through the same table that made the buttons. The
 * position of the last confirmation and the entry-form flag are shared by the whole process.
 * Progress runs as begin, steps and end: begin clears the cancel flag, and each step lets events
 * run so that the flag can be set.
 */
#include "app/common/qt_interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <array>

#include "app/common/caption_fit.h"
#include "app/common/password_dialog.h"
#include "app/common/progress_form.h"
#include "app/common/qt_text.h"

namespace quendra::app {

namespace {

bool g_entryFormOpen = false;
// Negative coordinates mean that no position is remembered, and the next confirmation is centred
// instead.
QPoint g_confirmPosition(-1, -1);

struct ButtonInfo {
  core::Button button;
  QMessageBox::StandardButton standard;
  int textNumber;  // 0: keep the platform caption
};

// In the order the buttons appear in a box.
constexpr std::array<ButtonInfo, 9> kButtons = {{
    {core::mbYes, QMessageBox::Yes, 20210},
    {core::mbNo, QMessageBox::No, 20212},
    {core::mbOK, QMessageBox::Ok, 3114},
    {core::mbCancel, QMessageBox::Cancel, 3116},
    {core::mbAbort, QMessageBox::Abort, 50006},
    {core::mbRetry, QMessageBox::Retry, 0},
    {core::mbIgnore, QMessageBox::Ignore, 50002},
    {core::mbAll, QMessageBox::YesToAll, 50008},
    {core::mbHelp, QMessageBox::Help, 50004},
}};

// The answer when a box is closed without a click. Yes, No and Cancel give Cancel; Yes and No give
// No; with neither Cancel nor No it is OK.
core::Button SafeDefault(core::Buttons buttons) {
  if (buttons & core::mbCancel) return core::mbCancel;
  if (buttons & core::mbNo) return core::mbNo;
  return core::mbOK;
}

QString Title(core::MsgKind kind) {
  switch (kind) {
    case core::MsgKind::Warning: return Tr(4900);
    case core::MsgKind::Error: return Tr(3200);
    case core::MsgKind::Information: return Tr(50010);
    case core::MsgKind::Confirmation: return Tr(50000);
    case core::MsgKind::Custom: break;
  }
  return QApplication::applicationName();
}

QMessageBox::Icon IconOf(core::MsgKind kind) {
  switch (kind) {
    case core::MsgKind::Warning: return QMessageBox::Warning;
    case core::MsgKind::Error: return QMessageBox::Critical;
    case core::MsgKind::Information: return QMessageBox::Information;
    case core::MsgKind::Confirmation: return QMessageBox::Question;
    case core::MsgKind::Custom: break;
  }
  return QMessageBox::NoIcon;
}

QString LibraryText(const std::string& text) {
  QString t = ToQt(text);
  // The pair has to go first: replacing single carriage returns before it would turn one line end
  // into two.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

// Keeps a window of `size` at `pos` inside the screen that holds `pos`.
QPoint KeepOnScreen(QPoint pos, QSize size) {
  QScreen* screen = QGuiApplication::screenAt(pos);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return pos;
  const QRect area = screen->availableGeometry();
  // On an area from 0 to 1919, a box 400 wide at x = 1700 moves to 1519. The left and top limits
  // are applied last, so a box larger than the screen keeps its top left corner in view.
  int x = std::min(pos.x(), area.right() - size.width());
  int y = std::min(pos.y(), area.bottom() - size.height());
  return QPoint(std::max(x, area.left()), std::max(y, area.top()));
}

}  // namespace

void SetEntryFormOpen(bool open) { g_entryFormOpen = open; }
bool EntryFormOpen() { return g_entryFormOpen; }
QPoint ConfirmPosition() { return g_confirmPosition; }
void SetConfirmPosition(QPoint position) { g_confirmPosition = position; }

std::unique_ptr<QMessageBox> BuildMessageBox(const core::MessageRequest& request, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(IconOf(request.kind));
  box->setWindowTitle(Title(request.kind));
  box->setText(LibraryText(request.text));
  // Otherwise Qt guesses the format, and a text with angle brackets could be shown as markup.
  box->setTextFormat(Qt::PlainText);
  // A request without buttons gets OK. ClickedButton() repeats this rule, and the two have to
  // agree.
  const core::Buttons wanted = request.buttons != core::mbNone ? request.buttons : core::mbOK;
  for (const ButtonInfo& info : kButtons) {
    if (!(wanted & info.button)) continue;
    QPushButton* b = box->addButton(info.standard);
    if (info.textNumber != 0) b->setText(Tr(info.textNumber));
    // If the requested focus is not among the buttons shown, the choice of default is left to Qt.
    if (info.button == request.focus) {
      box->setDefaultButton(b);
      b->setFocus();
    }
  }
  // Makes Escape act as the same button that ClickedButton() reports when nothing was clicked.
  const core::Button safe = SafeDefault(wanted);
  for (const ButtonInfo& info : kButtons)
    if (info.button == safe) box->setEscapeButton(box->button(info.standard));
  if (request.checkBox != nullptr) {
    auto* check = new QCheckBox(LibraryText(request.checkBoxText), box.get());
    check->setObjectName("messageCheckBox");
    // This reads the starting state; showMessage() writes the final one back through the same
    // pointer, which must stay valid until then.
    check->setChecked(*request.checkBox);
    box->setCheckBox(check);
  }
  FitCaption(box.get());  // last: a check box or an icon lays the box out anew
  return box;
}

core::Button ClickedButton(const QMessageBox& box, const core::MessageRequest& request) {
  const core::Buttons wanted = request.buttons != core::mbNone ? request.buttons : core::mbOK;
  QAbstractButton* clicked = box.clickedButton();
  if (clicked != nullptr) {
    // Matched by Qt's button value and not by caption, since the captions are translated.
    const QMessageBox::StandardButton standard = box.standardButton(clicked);
    for (const ButtonInfo& info : kButtons)
      if (info.standard == standard && (wanted & info.button)) return info.button;
  }
  return SafeDefault(wanted);
}

QtInteraction::QtInteraction(QWidget* mainWindow) : mainWindow_(mainWindow) {}

QtInteraction::~QtInteraction() { delete progress_.data(); }

void QtInteraction::setMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

QWidget* QtInteraction::parentWidget() const {
  // The progress window stays on top, so a dialog belonging to another window could end up hidden
  // behind it.
  if (progress_ && progress_->isVisible()) return progress_.data();
  if (QWidget* active = QApplication::activeWindow()) return active;
  return mainWindow_.data();
}

core::Button QtInteraction::showMessage(const core::MessageRequest& request) {
  if (request.kind == core::MsgKind::Error) {
    // A busy cursor left by the failing command would hide that the program waits.
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }
  QWidget* parent = parentWidget();
  std::unique_ptr<QMessageBox> box = BuildMessageBox(request, parent);
  const bool confirm = request.kind == core::MsgKind::Confirmation;
  if (confirm) {
    // Centring and KeepOnScreen() both need the box's size, which is not settled before it is
    // shown.
    box->adjustSize();
    QPoint pos = g_confirmPosition;
    // Nothing remembered: centre over the main window, or over the parent without one. With
    // neither, the position stays negative and Qt places the box.
    if (pos.x() < 0 || pos.y() < 0) {
      QWidget* anchor = mainWindow_ ? mainWindow_.data() : parent;
      if (anchor != nullptr)
        pos = anchor->window()->frameGeometry().center() - box->rect().center();
      else
        pos = QPoint(-1, -1);
    }
    if (pos.x() >= 0 && pos.y() >= 0) box->move(KeepOnScreen(pos, box->size()));
  }
  if (EntryFormOpen() && request.kind != core::MsgKind::Custom) QApplication::beep();
  box->exec();
  // The next confirmation opens where the user left this one.
  if (confirm) g_confirmPosition = box->pos();
  // Written back whichever button closed the box, Cancel included.
  if (request.checkBox != nullptr && box->checkBox() != nullptr)
    *request.checkBox = box->checkBox()->isChecked();
  return ClickedButton(*box, request);
}

std::optional<core::SecretString> QtInteraction::askPassword(const core::PasswordRequest& request) {
  PasswordDialog dialog(*this, ToQt(request.fileName),
                        request.mode == core::PasswordRequest::Mode::New ? PasswordDialog::Mode::New
                                                                         : PasswordDialog::Mode::Existing,
                        parentWidget());
  // No value means cancelled, which differs from an accepted but empty password.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.takePassword();
}

std::optional<std::string> QtInteraction::askText(const core::TextRequest& request) {
  QInputDialog dialog(parentWidget());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(LibraryText(request.caption));
  dialog.setLabelText(LibraryText(request.prompt));
  // Goes in with its line ends as they are, unlike the caption and the prompt.
  dialog.setTextValue(ToQt(request.initial));
  dialog.setOkButtonText(Tr(3114));
  dialog.setCancelButtonText(Tr(3116));
  FitCaption(&dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(dialog.textValue());
}

void QtInteraction::progressBegin(const std::string& caption, long long maximum) {
  // Removes a window left by a command that did not reach progressEnd(); deleting null does
  // nothing.
  delete progress_.data();
  // A cancel left over from an earlier command would otherwise stop this one at its first test.
  ClearCancelFlag();
  progressMaximum_ = maximum > 0 ? maximum : 1;
  progress_ = new TProgressForm(mainWindow_.data());
  progress_->setWindowTitle(LibraryText(caption));
  // The bar counts in int, so a maximum above 1,000,000,000 is shown in thousandths.
  // progressStep() has to use the same threshold.
  progress_->setMaximum(progressMaximum_ > 1000000000 ? 1000 : static_cast<int>(progressMaximum_));
  progress_->start();
}

void QtInteraction::progressStep(long long position, const std::string& text) {
  if (!progress_) return;
  if (!text.empty()) progress_->setLabelText(LibraryText(text));
  const long long clamped = std::clamp(position, 0LL, progressMaximum_);
  // At 1,000,000,000 of 4,000,000,000 the bar stands at 250 of 1000. The product fits in long long
  // for positions up to about 9.2e15.
  const int value = progressMaximum_ > 1000000000
                        ? static_cast<int>(clamped * 1000 / progressMaximum_)
                        : static_cast<int>(clamped);
  // Waiting clicks are handled in this call, so cancelRequested() can already be true when the
  // step returns.
  progress_->setPosition(value);
}

void QtInteraction::progressEnd() {
  // hide, not close: closing is the user's way to cancel.
  if (progress_) progress_->hide();
  delete progress_.data();
}

bool QtInteraction::cancelRequested() { return CancelRequested(); }

}  // namespace quendra::app
