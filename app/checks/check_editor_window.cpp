/*
 * Shows and edits the checks of one form field at a time in a tool window floating over the data
 * form. The checks live in a CheckEditorSession: edits go to the session, and updateCheckForm
 * copies its state back into the widgets under the updating_ flag. The current field may change
 * from either side, and followFormField keeps the two in step. Key presses come through
 * eventFilter from this window's widgets and from the form's entry fields, and end in
 * keyPressEvent or handleFormKey. Closing starts at the form, whose close event runs closeRequest;
 * after that closed_ makes the event handling stand aside.
 */
#include "app/checks/check_editor_window.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/common/value_label_editor.h"
#include "app/common/wait_cursor.h"
#include "app/form/data_form_window.h"
#include "checks/check_file_data.h"
#include "checks/process_state.h"
#include "core/interaction.h"
#include "core/text/texts.h"
#include "entry/field_rules.h"

namespace quendra::app {

namespace {

constexpr int kWindowHeight = 290;
constexpr int kMinWidth = 215;

QLabel* BuddyLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(buddy);
  return label;
}

QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

// Modifiers must match exactly, apart from the keypad bit, which Qt can set on arrow keys too:
// Ctrl+Shift+C is not Ctrl+C, while Ctrl+Up from the keypad is Ctrl+Up.
bool Is(const QKeyEvent* key, Qt::KeyboardModifiers mods, int k) {
  return key->key() == k && (key->modifiers() & ~Qt::KeypadModifier) == mods;
}

}  // namespace

CheckEditorWindow::CheckEditorWindow(DataFormWindow& form, core::Interaction& ui, Settings* settings,
                                     const QString& programDir)
    : QWidget(&form, Qt::Tool | Qt::WindowStaysOnTopHint), form_(form), ui_(ui), settings_(settings) {
  setObjectName("checkEditor");
  // The mnemonic marks go first, so that the three characters cut off are counted in the visible
  // caption.
  setWindowTitle(Plain(Tr(1012)).mid(3));
  session_ = std::make_unique<checks::CheckEditorSession>(form.datafile(), ui);
  session_->loadLabelLibrary(PathFromQt(programDir));
  build();
  form_.setReadOnly(true);
  for (std::size_t i = 0; i < form_.datafile().FieldList.size(); ++i)
    if (QLineEdit* edit = form_.entryField(static_cast<int>(i))) edit->installEventFilter(this);
  form_.installEventFilter(this);
  // The form's Fields menu reaches the editor's commands.
  auto rewire = [this](int number, std::function<void()> handler) {
    if (QAction* action = form_.menuAction(number)) {
      // The action's earlier receivers are cut off first; otherwise one choice in the menu would
      // run both the old handler and the editor's.
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, this, std::move(handler));
    }
  };
  rewire(3450, [this] { editFieldBlock(); });
  rewire(3434, [this] { moveField(-100000); });
  rewire(3436, [this] { moveField(100000); });
  // The form may move its focus while another window is active (this one,
  // or a message box): then no focus event reaches its fields.
  connect(&form_, &DataFormWindow::fieldFocused, this, [this](int field) { followFormField(field); });
  // The form is already on a field when this window is built, so the first field is read from its
  // session instead of waiting for a signal.
  formField_ = form_.session().currentField();
  session_->showField(formField_);
  updateCheckForm();
  setModifiedState();
  placeWindow();
}

CheckEditorWindow::~CheckEditorWindow() {
  closed_ = true;
  // The children are deleted by the QWidget destructor, when this class's own members are gone, so
  // they must no longer report here.
  for (QObject* child : children()) child->removeEventFilter(this);
}

// Signals are connected after the Yes/No lists are filled: adding the first item to a combo box
// changes its index, which would otherwise reach the session as an edit.
void CheckEditorWindow::build() {
  fieldNames_ = new QComboBox(this);
  fieldNames_->setObjectName("FieldNamesCombo");
  for (const auto& name : session_->selectorNames()) fieldNames_->addItem(ToQt(name));
  typeLabel_ = new QLabel(this);
  typeLabel_->setObjectName("typeLabel");
  questionLabel_ = new QLabel(this);
  questionLabel_->setObjectName("questionLabel");
  questionLabel_->setWordWrap(true);
  range_ = new QLineEdit(this);
  range_->setObjectName("RangeEdit");
  jumps_ = new QLineEdit(this);
  jumps_->setObjectName("JumpsEdit");
  mustEnter_ = new QComboBox(this);
  mustEnter_->setObjectName("MustEnterCombo");
  repeat_ = new QComboBox(this);
  repeat_->setObjectName("RepeatCombo");
  for (QComboBox* box : {mustEnter_, repeat_}) box->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
  valLabels_ = new QComboBox(this);
  valLabels_->setObjectName("ValLabelCombo");
  plus_ = new QToolButton(this);
  plus_->setObjectName("valueLabelPlus");
  plus_->setText(QStringLiteral("+"));
  save_ = new QPushButton(Tr(4500), this);
  save_->setObjectName("saveButton");
  edit_ = new QPushButton(Tr(4510), this);
  edit_->setObjectName("editButton");
  close_ = new QPushButton(Tr(4512), this);
  close_->setObjectName("closeButton");
  for (QWidget* w : std::initializer_list<QWidget*>{save_, edit_, close_, plus_}) w->setFocusPolicy(Qt::TabFocus);

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(QStringLiteral(" Range, &Legal"), range_, this), 0, 0);
  grid->addWidget(range_, 0, 1, 1, 2);
  grid->addWidget(BuddyLabel(QStringLiteral(" &Jumps"), jumps_, this), 1, 0);
  grid->addWidget(jumps_, 1, 1, 1, 2);
  grid->addWidget(BuddyLabel(QStringLiteral(" Must &enter"), mustEnter_, this), 2, 0);
  grid->addWidget(mustEnter_, 2, 1, 1, 2);
  grid->addWidget(BuddyLabel(QStringLiteral(" &Repeat"), repeat_, this), 3, 0);
  grid->addWidget(repeat_, 3, 1, 1, 2);
  grid->addWidget(BuddyLabel(QStringLiteral(" V&alue label"), valLabels_, this), 4, 0);
  grid->addWidget(valLabels_, 4, 1);
  grid->addWidget(plus_, 4, 2);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(edit_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(fieldNames_);
  layout->addWidget(typeLabel_);
  layout->addWidget(questionLabel_);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Lists and buttons would take the letter of Alt+C as a search or leave it.
  for (QWidget* w : std::initializer_list<QWidget*>{fieldNames_, range_, jumps_, mustEnter_, repeat_, valLabels_,
                                                   plus_, save_, edit_, close_})
    w->installEventFilter(this);
  // activated comes from the user's choice, not from setCurrentIndex. The row is turned into a
  // field number through selectorFields.
  connect(fieldNames_, &QComboBox::activated, this, [this](int index) {
    if (updating_ || index < 0) return;
    focusFormField(session_->selectorFields()[static_cast<std::size_t>(index)]);
  });
  // currentIndexChanged also comes from the setCurrentIndex calls in updateCheckForm, so updating_
  // must stop it, or showing a field would count as editing it.
  connect(mustEnter_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (updating_) return;
    session_->setMustEnter(index == 1);
    setModifiedState();
  });
  connect(repeat_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (updating_) return;
    session_->setRepeat(index == 1);
    setModifiedState();
  });
  connect(valLabels_, &QComboBox::activated, this, [this](int index) {
    if (updating_ || index < 0) return;
    session_->chooseValueLabel(FromQt(valLabels_->itemData(index).toString()));
    updateCheckForm();
    setModifiedState();
  });
  connect(plus_, &QToolButton::clicked, this, [this] { editValueLabels(); });
  connect(save_, &QPushButton::clicked, this, [this] { saveCheckFile(false); });
  connect(edit_, &QPushButton::clicked, this, [this] { editFieldBlock(); });
  connect(close_, &QPushButton::clicked, this, [this] { form_.closeForm(); });
}

// clear also drops the selection, so the caller has to set the current row afterwards, as
// updateCheckForm does. Entries marked own are shown in bold.
void CheckEditorWindow::fillLabelList() {
  valLabels_->clear();
  for (const auto& entry : session_->labelList()) {
    valLabels_->addItem(ToQt(entry.shown), ToQt(entry.text));
    if (entry.own) {
      QFont bold = valLabels_->font();
      bold.setBold(true);
      valLabels_->setItemData(valLabels_->count() - 1, bold, Qt::FontRole);
    }
  }
}

// Overwrites whatever stands in the boxes with the session's state. updating_ keeps the resulting
// signals from going back to the session as edits; an early return between its two assignments
// would leave the lists deaf to the user.
void CheckEditorWindow::updateCheckForm() {
  if (closed_) return;
  updating_ = true;
  const int field = session_->currentField();
  const auto& selector = session_->selectorFields();
  auto at = std::find(selector.begin(), selector.end(), field);
  // Rows follow selectorFields: with fields 2, 0, 5 in the list and field 0 current, row 1 is
  // selected. A field not in the list gives -1, no row.
  fieldNames_->setCurrentIndex(at == selector.end() ? -1 : static_cast<int>(at - selector.begin()));
  const bool any = field >= 0;
  for (QWidget* w : std::initializer_list<QWidget*>{range_, jumps_, mustEnter_, repeat_, valLabels_, plus_, edit_})
    w->setEnabled(any);
  typeLabel_->setText(ToQt(session_->typeName()));
  questionLabel_->setText(ToQt(session_->questionText()));
  range_->setText(ToQt(session_->rangeText()));
  range_->setToolTip(ToQt(session_->rangeHint()));
  jumps_->setText(ToQt(session_->jumpsText()));
  jumps_->setToolTip(ToQt(session_->jumpsHint()));
  mustEnter_->setCurrentIndex(session_->mustEnter() ? 1 : 0);
  repeat_->setCurrentIndex(session_->repeat() ? 1 : 0);
  fillLabelList();
  valLabels_->setCurrentIndex(session_->labelListIndex());
  edit_->setStyleSheet(session_->hasChecks() ? QStringLiteral("color: blue;") : QString());
  refusedRange_ = refusedJumps_ = QString();
  updating_ = false;
}

// Besides the Save button this renews the status panels, whose hint and "Must enter" come from the
// checks that may just have changed.
void CheckEditorWindow::setModifiedState() {
  save_->setEnabled(session_->modified());
  showFieldPanels();
}

// requestFocus may already have led to followFormField through the focus signal; the second call
// then finds the field known and does nothing.
void CheckEditorWindow::focusFormField(int field) {
  form_.session().requestFocus(field);
  followFormField(field);
}

void CheckEditorWindow::followFormField(int field) {
  // Coming back to the same field must not undo what is being typed in a box.
  if (closed_ || field == formField_) return;
  formField_ = field;
  session_->showField(field);
  updateCheckForm();
}

// The main window's status bar describes the form's field from its checks.
void CheckEditorWindow::showFieldPanels() {
  const int field = form_.session().currentField();
  const auto& fields = form_.datafile().FieldList;
  if (field < 0 || field >= static_cast<int>(fields.size())) return;
  const core::TeField& f = *fields[static_cast<std::size_t>(field)];
  const std::string hint = entry::TypeHint(f);
  form_.setStatusPanel(2, hint.empty() ? std::string() : " " + hint);
  form_.setStatusPanel(3, f.FMustEnter ? "Must enter" : "");
}

// With 12 fields and row 4 current, a step of 100000 gives 100004, clamped to row 11, and -100000
// gives row 0. A current field missing from the list leads to row 0 whatever the step.
void CheckEditorWindow::moveField(int step) {
  const auto& selector = session_->selectorFields();
  if (selector.empty()) return;
  auto at = std::find(selector.begin(), selector.end(), session_->currentField());
  long index = at == selector.end() ? 0 : static_cast<long>(at - selector.begin()) + step;
  index = std::clamp(index, 0L, static_cast<long>(selector.size()) - 1);
  focusFormField(selector[static_cast<std::size_t>(index)]);
}

// Hands a box's text to the session; true means the focus may move on. leaving is set when the
// focus went to another window or a popup, not to a neighbouring control. While the session checks
// the text, a message box can take the focus and bring a second call here, which applying_ turns
// into a plain true.
bool CheckEditorWindow::applyBox(QLineEdit* box, bool leaving) {
  if (applying_ || closed_) return true;
  QString& refused = box == range_ ? refusedRange_ : refusedJumps_;
  // The message box and its closing take the focus from the box; that is no
  // reason to refuse the same text again (it would come back at once).
  auto refocus = [box] {
    // The model kept its values; the box keeps the typed text for mending.
    QTimer::singleShot(0, box, [box] {
      // Runs from the event loop, after the focus change under way; the timer is dropped if the
      // box is gone by then. The selection is cleared so that the next key adds to the text
      // instead of replacing it.
      box->window()->activateWindow();
      box->setFocus(Qt::OtherFocusReason);
      box->deselect();
      box->end(false);
    });
  };
  // Trace for a refused "abc": the first call stores it, sets refocusAgain_ and queues a refocus.
  // If the window then loses activation, this branch refocuses once and clears the flag; the next
  // loss just returns false. Enter or Tab comes with leaving false, so the text is checked again.
  if (leaving && !refused.isNull() && box->text() == refused) {
    // Once more only: the window manager may hand the activation on after
    // the box has it back, but a user leaving on purpose is let go.
    if (std::exchange(refocusAgain_, false)) refocus();
    return false;
  }
  applying_ = true;
  const std::string text = FromQt(box->text());
  const bool ok = box == range_ ? session_->applyRange(text) : session_->applyJumps(text);
  applying_ = false;
  if (!ok) {
    refused = box->text();
    refocusAgain_ = true;
    refocus();
    return false;
  }
  refused = QString();
  // The box takes over the session's version of the text. The Edit button is recoloured because
  // the field may have gained its first check or lost its last.
  box->setText(ToQt(box == range_ ? session_->rangeText() : session_->jumpsText()));
  edit_->setStyleSheet(session_->hasChecks() ? QStringLiteral("color: blue;") : QString());
  setModifiedState();
  return true;
}

bool CheckEditorWindow::saveCheckFile(bool keepBackup) {
  bool ok;
  {
    WaitCursor wait;
    ok = session_->save(keepBackup);
  }
  setModifiedState();
  return ok;
}

void CheckEditorWindow::editFieldBlock() {
  if (session_->currentField() < 0) return;
  const std::string text = session_->fieldBlockText();
  TLabelEditForm dialog(TLabelEditForm::Mode::CheckText, Tr(22818), text, ui_, this);
  dialog.setObjectName("editChecksDialog");
  const std::size_t firstBreak = text.find("\r\n");
  dialog.setCaret(firstBreak == std::string::npos ? 0 : static_cast<int>(firstBreak) + 1 + 2);
  // This callback applies the text to the session itself, so after acceptance just the modified
  // mark is left to set.
  dialog.setCheck([this](const std::string& t, std::string& report) {
    return session_->applyFieldBlockText(t, report);
  });
  if (dialog.exec() == QDialog::Accepted) session_->markModified();
  updateCheckForm();
  setModifiedState();
}

void CheckEditorWindow::editValueLabels() {
  if (session_->currentField() < 0) return;
  const std::string entry = FromQt(valLabels_->currentData().toString());
  TLabelEditForm::EditValueLabels(*session_, entry, ui_, this);
  updateCheckForm();
  setModifiedState();
}

// Answers true at once when already closed, so a repeated close event does not ask again. Cancel,
// or Yes with a failed save, returns false; No goes on to close without saving.
bool CheckEditorWindow::closeRequest() {
  if (closed_) return true;
  if (session_->modified()) {
    const core::Button answer =
        core::ConfirmDlg(ui_, core::Format(core::GetText(22108), {form_.datafile().ChkFileName}),
                         core::mbYes | core::mbNo | core::mbCancel);
    if (answer == core::mbCancel) return false;
    // A save that fails keeps the form open, so the edits are not lost.
    if (answer == core::mbYes && !saveCheckFile(true)) return false;
  }
  // Set before hide, because hiding can move the focus, and a FocusOut must not apply or refuse a
  // box's text any more.
  closed_ = true;
  rememberRect();
  for (std::size_t i = 0; i < form_.datafile().FieldList.size(); ++i)
    if (QLineEdit* edit = form_.entryField(static_cast<int>(i))) edit->removeEventFilter(this);
  // Takes back what OpenForCheckEditing set up before loading: the TopComments holder and revise
  // mode.
  if (form_.datafile().CheckData) form_.datafile().CheckData->TopComments.reset();
  checks::SetProcessReviseMode(false);
  hide();
  return true;
}

void CheckEditorWindow::rememberRect() {
  if (!settings_) return;
  // QRect's right edge is left + width - 1: left 100 and width 250 are kept as right 349, and 349
  // - 100 + 1 in placeWindow gives 250 again.
  const QRect r = frameGeometry();
  settings_->checkWinTop = r.top();
  settings_->checkWinLeft = r.left();
  settings_->checkWinBot = r.bottom();
  settings_->checkWinRight = r.right();
}

void CheckEditorWindow::placeWindow() {
  // A larger font or longer captions (German) need more than the usual size;
  // a minimum set here would stop the layout from asking for it.
  const QSize needed = layout()->totalMinimumSize();
  setMinimumSize(std::max(kMinWidth, needed.width()), std::max(kWindowHeight, needed.height()));
  QRect r;
  // Right beyond left is the sign of a remembered rectangle, whose height is not used. Without one
  // the window goes near the form's upper right corner: x 540, y 30 for a form 800 wide.
  if (settings_ && settings_->checkWinRight > settings_->checkWinLeft)
    r = QRect(QPoint(settings_->checkWinLeft, settings_->checkWinTop), QSize(settings_->checkWinRight - settings_->checkWinLeft + 1, kWindowHeight));
  else
    r = QRect(form_.mapToGlobal(QPoint(std::max(form_.width() - 260, 0), 30)), QSize(250, kWindowHeight));
  r.setWidth(std::max(r.width(), minimumWidth()));
  r.setHeight(minimumHeight());
  // Inside the screen it is on, or the primary one.
  const QScreen* screen = QGuiApplication::screenAt(r.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    // On a screen from 0 to 1919 a 250 wide window at 1900 moves to 1669. The inner max matters
    // when the window is larger than the screen: std::clamp needs a lower bound not above the
    // upper, and the window then sticks to the left or top edge.
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
  }
  setGeometry(r);
}

// The order of the branches matters. This window's own keys come first, ahead of the boxes and
// lists that would use them; then the form, the two text boxes, and last the form's entry fields.
// Returning true stops the event.
bool CheckEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (closed_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && watched != &form_ && static_cast<QWidget*>(watched)->window() == this &&
      ownWindowKey(static_cast<QKeyEvent*>(event))) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  if (watched == &form_) {
    if (event->type() == QEvent::Close && !closeRequest()) {
      event->ignore();
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == range_ || watched == jumps_) {
    auto* box = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusOut) {
      auto reason = static_cast<QFocusEvent*>(event)->reason();
      const bool windowChange = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
      // A jump being typed ("1>") is not checked when the window merely loses focus.
      if (!(box == jumps_ && windowChange && box->text().endsWith(QLatin1Char('>'))))
        applyBox(box, windowChange);
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Enter and Down go from range to jumps to must enter; Up goes from jumps to range and from
      // range round to the value labels. A refused text keeps the focus, and the key is consumed
      // either way.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || Is(key, Qt::NoModifier, Qt::Key_Down)) {
        if (applyBox(box)) (box == range_ ? static_cast<QWidget*>(jumps_) : mustEnter_)->setFocus();
        return true;
      }
      if (Is(key, Qt::NoModifier, Qt::Key_Up)) {
        if (applyBox(box)) (box == range_ ? static_cast<QWidget*>(valLabels_) : range_)->setFocus();
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }
  // With range_ and jumps_ dealt with, a line edit here is one of the form's entry fields; this
  // window's lists and buttons leave at the next line.
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    for (std::size_t i = 0; i < form_.datafile().FieldList.size(); ++i)
      if (form_.entryField(static_cast<int>(i)) == edit) followFormField(static_cast<int>(i));
    return false;
  }
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt sends ShortcutOverride before it looks up shortcuts; accepting it makes the key come as a
    // normal KeyPress, which goes to handleFormKey. A key listed here therefore needs a branch
    // there.
    if (event->type() == QEvent::ShortcutOverride) {
      // Claimed here so that the main window's shortcuts do not take them.
      const bool ours = Is(key, Qt::ControlModifier, Qt::Key_C) || Is(key, Qt::ControlModifier, Qt::Key_V) ||
                        Is(key, Qt::ControlModifier, Qt::Key_X) || Is(key, Qt::ControlModifier, Qt::Key_E) ||
                        Is(key, Qt::ControlModifier, Qt::Key_R) || Is(key, Qt::ControlModifier, Qt::Key_L) ||
                        Is(key, Qt::ControlModifier, Qt::Key_J) || Is(key, Qt::ControlModifier, Qt::Key_A) ||
                        Is(key, Qt::AltModifier, Qt::Key_D) || Is(key, Qt::AltModifier, Qt::Key_S) ||
                        Is(key, Qt::AltModifier, Qt::Key_C) || Is(key, Qt::NoModifier, Qt::Key_F6) ||
                        Is(key, Qt::NoModifier, Qt::Key_F9) || Is(key, Qt::ControlModifier, Qt::Key_Right);
      if (ours) {
        event->accept();
        return true;
      }
      return false;
    }
    return handleFormKey(key);
  }
  return QWidget::eventFilter(watched, event);
}

bool CheckEditorWindow::handleFormKey(QKeyEvent* key) {
  auto refresh = [this] {
    updateCheckForm();
    setModifiedState();
  };
  // The key was pressed in the form, so this window has to be activated before its box can receive
  // keys. With no current field the boxes are disabled and get no focus.
  auto toBox = [this](QWidget* box) {
    show();
    activateWindow();
    raise();
    if (box->isEnabled()) box->setFocus();
  };
  // Not tested with Is, which ignores the keypad bit and would take the main + key as well.
  if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
    editValueLabels();
    return true;
  }
  if (Is(key, Qt::NoModifier, Qt::Key_F6) || Is(key, Qt::ControlModifier, Qt::Key_Right)) toBox(range_);
  else if (Is(key, Qt::ControlModifier, Qt::Key_L)) toBox(range_);
  else if (Is(key, Qt::ControlModifier, Qt::Key_J)) toBox(jumps_);
  else if (Is(key, Qt::ControlModifier, Qt::Key_A)) toBox(valLabels_);
  else if (Is(key, Qt::ControlModifier, Qt::Key_E)) session_->toggleMustEnter(), refresh();
  else if (Is(key, Qt::ControlModifier, Qt::Key_R)) session_->toggleRepeat(), refresh();
  else if (Is(key, Qt::ControlModifier, Qt::Key_C)) session_->copyChecks();
  else if (Is(key, Qt::ControlModifier, Qt::Key_V)) session_->insertChecks(), refresh();
  else if (Is(key, Qt::ControlModifier, Qt::Key_X)) session_->cutChecks(), refresh();
  else if (Is(key, Qt::AltModifier, Qt::Key_D) || Is(key, Qt::NoModifier, Qt::Key_F9)) editFieldBlock();
  else if (Is(key, Qt::AltModifier, Qt::Key_S)) saveCheckFile(false);
  else if (Is(key, Qt::AltModifier, Qt::Key_C)) form_.closeForm();
  else return false;
  return true;
}

// The editor's mnemonics and keys, which the main window's menu bar would
// otherwise take (a tool window shares its owner's shortcuts).
bool CheckEditorWindow::ownWindowKey(const QKeyEvent* key) const {
  // event and eventFilter both claim keys through this method. Each key it accepts has a branch in
  // keyPressEvent; one added without a branch would be withheld from the menu bar and have no
  // effect here.
  static constexpr int kAltKeys[] = {Qt::Key_C, Qt::Key_S, Qt::Key_D, Qt::Key_L,
                                     Qt::Key_J, Qt::Key_E, Qt::Key_R, Qt::Key_A};
  for (int k : kAltKeys)
    if (Is(key, Qt::AltModifier, k)) return true;
  return Is(key, Qt::NoModifier, Qt::Key_F6) || Is(key, Qt::NoModifier, Qt::Key_F9) ||
         Is(key, Qt::ControlModifier, Qt::Key_Left) || Is(key, Qt::ControlModifier, Qt::Key_Up) ||
         Is(key, Qt::ControlModifier, Qt::Key_Down);
}

bool CheckEditorWindow::event(QEvent* event) {
  // Claimed before any shortcut is looked up; the key press then comes to keyPressEvent.
  if (event->type() == QEvent::ShortcutOverride && !closed_ && ownWindowKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void CheckEditorWindow::keyPressEvent(QKeyEvent* key) {
  if (Is(key, Qt::NoModifier, Qt::Key_F6) || Is(key, Qt::ControlModifier, Qt::Key_Left)) {
    form_.window()->activateWindow();
    if (QLineEdit* edit = form_.entryField(session_->currentField())) edit->setFocus();
    return;
  }
  if (Is(key, Qt::ControlModifier, Qt::Key_Up)) return moveField(-1);
  if (Is(key, Qt::ControlModifier, Qt::Key_Down)) return moveField(1);
  if (Is(key, Qt::AltModifier, Qt::Key_C)) return form_.closeForm();
  if (Is(key, Qt::AltModifier, Qt::Key_S)) {
    saveCheckFile(false);
    return;
  }
  if (Is(key, Qt::AltModifier, Qt::Key_D) || Is(key, Qt::NoModifier, Qt::Key_F9)) return editFieldBlock();
  // The captions' mnemonics, claimed from the menu bar above.
  const std::pair<int, QWidget*> buddies[] = {{Qt::Key_L, range_}, {Qt::Key_J, jumps_}, {Qt::Key_E, mustEnter_},
                                              {Qt::Key_R, repeat_}, {Qt::Key_A, valLabels_}};
  for (const auto& [k, box] : buddies)
    if (Is(key, Qt::AltModifier, k)) {
      // The key is used up even when the box is disabled. With the shortcut reason a line edit
      // selects its text, as on a real mnemonic.
      if (box->isEnabled()) box->setFocus(Qt::ShortcutFocusReason);
      return;
    }
  QWidget::keyPressEvent(key);
}

}  // namespace quendra::app
