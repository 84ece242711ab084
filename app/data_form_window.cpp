/*
 * Shows the fields of a data file as edit boxes on a scrolled canvas and ties them to an
 * EntrySession, which decides what keys and focus moves do. create() builds the window, computes
 * the layout and then places the boxes; start() comes after that and lets the session begin. Keys
 * and clicks go through eventFilter and handleKey to the session, which answers through the view
 * methods such as focusField and setFieldText. edits_, comments_ and ownReadOnly_ run parallel to
 * the file's FieldList, so one field index serves them all.
 */
#include "app/data_form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/qt_interaction.h"
#include "app/qt_text.h"
#include "app/qt_text_measure.h"
#include "checks/check_file_data.h"
#include "checks/colors.h"
#include "core/texts.h"
#include "core/values.h"
#include "entry/field_rules.h"
#include "entry/form_layout.h"

namespace quendra::app {

namespace {

// Outside check editing, putFieldsOnForm disables the boxes of these types.
bool SetByProgram(int type) {
  return type == core::ftTodayMDY || type == core::ftTodayDMY || type == core::ftTodayYMD ||
         type == core::ftIdNum;
}

// Red is in the high byte here: 0xFF0000 is pure red. The colours of the settings file keep red in
// the low byte, so the two kinds of number must not be mixed.
QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

}  // namespace

// Takes over `df` in either case: when the layout fails, the error is shown, null is returned and
// the data file object goes down with the form.
std::unique_ptr<DataFormWindow> DataFormWindow::create(std::unique_ptr<core::TDatafileInfo> df,
                                                       core::Interaction& ui,
                                                       const core::QesSettings& settings,
                                                       entry::FormMode mode, QWidget* parent) {
  std::unique_ptr<DataFormWindow> form(new DataFormWindow(std::move(df), ui, mode, parent));
  // The form must exist before the layout is computed, because the texts are measured with its
  // font.
  QtTextMeasure measure(form->font());
  if (!entry::BuildFormLayout(*form->df_, settings, measure)) {
    core::ErrorMsg(ui, core::Format(core::GetText(20104), {form->df_->RecFileName}));
    return nullptr;
  }
  // Reads the positions that BuildFormLayout has just stored in the fields, so it cannot run
  // earlier.
  form->putFieldsOnForm();
  return form;
}

DataFormWindow::DataFormWindow(std::unique_ptr<core::TDatafileInfo> df, core::Interaction& ui,
                               entry::FormMode mode, QWidget* parent)
    : QWidget(parent), df_(std::move(df)), ui_(ui), mode_(mode) {
  setObjectName("dataForm");
  // create() hands the form out in a unique_ptr; if closing deleted it as well, it would be freed
  // twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  std::string name = df_->RecFileName;
  // Both kinds of slash count, so "data\a.rec" and "data/a.rec" both give the title "a.rec". A
  // name without a slash is used whole.
  std::size_t slash = name.find_last_of("/\\");
  setWindowTitle(ToQt(slash == std::string::npos ? name : name.substr(slash + 1)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("dataFormScroll");
  canvas_ = new QWidget;
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_, 1);
  buildNavigationBar();
  // The session gets this form as its view, so the bar's controls are made first. The field boxes
  // do not exist yet; they follow in putFieldsOnForm.
  session_ = std::make_unique<entry::EntrySession>(*df_, *this, ui_, mode_);
  if (mode_ == entry::FormMode::Entry) SetEntryFormOpen(true);
}

// Uses the constructor's condition, so the two calls pair up, also when create() gives up. The
// switch goes off when the form is destroyed, not when it is merely closed.
DataFormWindow::~DataFormWindow() {
  if (mode_ == entry::FormMode::Entry) SetEntryFormOpen(false);
}

// Needs the window's layout to be set already. The bar is built in every mode and only hidden
// outside entry, so the view methods can use its controls without testing for null.
void DataFormWindow::buildNavigationBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("navigationBar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  auto button = [&](const char* objectName, const QString& glyph, int hint, auto slot) {
    auto* b = new QToolButton(bar);
    b->setObjectName(objectName);
    b->setText(glyph);
    b->setToolTip(Tr(hint));
    // The slots read session_ only on a click; at this point in the constructor it is still null.
    connect(b, &QToolButton::clicked, this, slot);
    row->addWidget(b);
    return b;
  };
  first_ = button("firstRecord", "|<", 13460, [this] { session_->firstRecord(); });
  previous_ = button("previousRecord", "<", 13462, [this] { session_->previousRecord(); });
  recordBox_ = new QLineEdit(bar);
  recordBox_->setObjectName("recordBox");
  recordBox_->setReadOnly(true);
  recordBox_->setFocusPolicy(Qt::NoFocus);
  recordBox_->setMaximumWidth(120);
  row->addWidget(recordBox_);
  next_ = button("nextRecord", ">", 13464, [this] { session_->nextRecord(); });
  last_ = button("lastRecord", ">|", 13466, [this] { session_->lastRecord(); });
  newRecord_ = button("newRecord", "*", 13468, [this] { session_->newRecordCommand(); });
  delete_ = button("deleteRecord", "X", 13470, [this] { session_->toggleDeleteMark(); });
  // A click on a button must leave the focus in the current field; otherwise the box would lose it
  // before the session has acted.
  for (QToolButton* b : {first_, previous_, next_, last_, newRecord_, delete_}) b->setFocusPolicy(Qt::NoFocus);
  deleteMarker_ = new QLabel(bar);
  deleteMarker_->setObjectName("deleteMarker");
  deleteMarker_->setStyleSheet("color: red; font-weight: bold;");
  row->addWidget(deleteMarker_);
  typePanel_ = new QLabel(bar);
  typePanel_->setObjectName("typePanel");
  typePanel_->setStyleSheet("color: blue;");
  row->addWidget(typePanel_, 1);
  layout()->addWidget(bar);
  // Preview and check editing show no records.
  bar->setVisible(mode_ == entry::FormMode::Entry);
}

void DataFormWindow::putFieldsOnForm() {
  const checks::CheckFileData* checkData = df_->CheckData.get();
  QPalette canvasPalette = canvas_->palette();
  if (checkData && checkData->FormBack) {
    canvas_->setAutoFillBackground(true);
    canvasPalette.setColor(QPalette::Window, Rgb(checkData->FormBack->Rgb));
    canvas_->setPalette(canvasPalette);
  }
  const std::size_t count = df_->FieldList.size();
  // A null entry marks a field without a box or comment label, which keeps the indexes equal to
  // those of FieldList.
  edits_.assign(count, nullptr);
  comments_.assign(count, nullptr);
  ownReadOnly_.assign(count, false);
  int maxTop = 0;
  int maxRight = 0;
  for (std::size_t i = 0; i < count; ++i) {
    core::TeField& f = *df_->FieldList[i];
    if (!core::Trim(f.FQuestion).empty()) {
      auto* label = new QLabel(ToQt(f.FQuestion), canvas_);
      label->move(f.FQuestLeft, f.FQuestTop);
      label->adjustSize();
      if (checkData && checkData->QuestionText)
        label->setStyleSheet(QString("color: %1;").arg(Rgb(checkData->QuestionText->Rgb).name()));
      maxTop = std::max(maxTop, f.FQuestTop);
      maxRight = std::max(maxRight, label->geometry().right());
    }
    // Such a field shows only its question text, and its edits_ entry stays null.
    if (f.FLength == 0 || f.Felttype == core::ftQuestion) continue;
    auto* edit = new QLineEdit(canvas_);
    edit->setObjectName(ToQt(core::Trim(f.FName)));
    // For ftCrypt fields the limit on typed characters is a separate number, not FLength.
    edit->setMaxLength(f.Felttype == core::ftCrypt ? f.FCryptEntryLength : f.FLength);
    edit->setGeometry(f.FFieldLeft, f.FFieldTop, std::max(f.FFieldWidth, 20), edit->sizeHint().height());
    // Check editing enables every box, so that fields closed to entry can be reached there too.
    bool enabled = mode_ == entry::FormMode::CheckEditing || (!f.FNoEnter && !SetByProgram(f.Felttype));
    edit->setEnabled(enabled);
    edit->setText(ToQt(core::Trim(f.FFieldText)));
    edit->installEventFilter(this);
    const int index = static_cast<int>(i);
    // textEdited is emitted for the user's edits only, not for setText(). The index is captured by
    // value because the loop variable is gone when the signal comes, and edits outside the
    // session's current field are not reported.
    connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
      if (session_->currentField() != index) return;
      session_->textChanged(FromQt(text));
    });
    edits_[i] = edit;
    maxTop = std::max(maxTop, f.FFieldTop);
    maxRight = std::max(maxRight, edit->geometry().right());
    bool allFields = checkData && checkData->TypeCommentAllFields && f.FValueLabelRec;
    if (f.FTypeComments || f.FTypeString || allFields) {
      auto* comment = new QLabel(canvas_);
      comment->setObjectName(edit->objectName() + "Comment");
      // The colour set for all fields wins over the field's own.
      int colour = allFields ? checkData->TypeCommentAllFieldsColour : f.FTypeColour;
      comment->setStyleSheet(QString("color: %1;").arg(Rgb(checks::ColourRgb(colour)).name()));
      // The label starts 10 pixels right of the box and is centred on its height: a box at 100
      // with height 24 and a label of height 16 give 100 + 12 - 8 = 104.
      comment->move(f.FFieldLeft + edit->width() + 10,
                    f.FFieldTop + edit->height() / 2 - comment->sizeHint().height() / 2);
      // The label is still empty, so its width cannot come from a text; setCommentLabel fills it
      // later.
      comment->resize(400, comment->sizeHint().height());
      comments_[i] = comment;
    }
  }
  // Room below the last line so it can be scrolled into view.
  auto* spacer = new QLabel(" ", canvas_);
  spacer->move(10, maxTop + 20);
  // No layout manages the canvas, so its size is set by hand: a lowest top of 500 gives a height
  // of 560, and the width is at least 400.
  canvas_->resize(std::max(maxRight + 40, 400), maxTop + 60);
  setStatusPanel(2, "");
}

// Call it once create() has returned the form, since the boxes must be in place when the session
// begins.
void DataFormWindow::start(int firstId) { session_->begin(firstId); }

// Gives null for an index out of range and for a field without a box, so callers have to test the
// result.
QLineEdit* DataFormWindow::entryField(int field) const {
  if (field < 0 || field >= static_cast<int>(edits_.size())) return nullptr;
  return edits_[static_cast<std::size_t>(field)];
}

QString DataFormWindow::recordBoxText() const { return recordBox_->text(); }

// --- FormView ---

void DataFormWindow::focusField(int field) {
  QLineEdit* edit = entryField(field);
  if (!edit) return;
  // The flag tells eventFilter that the program moves the focus. Without it the FocusIn event
  // could be taken for a click and sent back to the session as a request.
  settingFocus_ = true;
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  scroll_->ensureWidgetVisible(edit);
  settingFocus_ = false;
}

void DataFormWindow::setFieldText(int field, const std::string& text) {
  if (QLineEdit* edit = entryField(field)) {
    edit->setText(ToQt(text));  // textEdited is not emitted for the program's changes
  }
}

void DataFormWindow::setCommentLabel(int field, const std::string& text) {
  if (field < 0 || field >= static_cast<int>(comments_.size())) return;
  if (QLabel* label = comments_[static_cast<std::size_t>(field)]) label->setText(ToQt(text));
}

void DataFormWindow::setStatusPanel(int panel, const std::string& text) {
  // Panels are numbered from 1 to 6; other numbers are dropped without a signal.
  if (panel < 1 || panel > 6) return;
  panels_[static_cast<std::size_t>(panel)] = ToQt(text);
  emit statusPanelChanged(panel, panels_[static_cast<std::size_t>(panel)]);
}

void DataFormWindow::setRecordBox(const std::string& text) { recordBox_->setText(ToQt(text)); }

void DataFormWindow::setNavigation(const entry::NavigationState& s) {
  first_->setEnabled(s.first);
  previous_->setEnabled(s.previous);
  next_->setEnabled(s.next);
  last_->setEnabled(s.last);
  newRecord_->setEnabled(s.newRecord);
  delete_->setEnabled(s.deleteRecord);
}

void DataFormWindow::setDeleteMark(bool marked, const std::string& caption) {
  deleteMarker_->setText(marked ? "DEL" : "");
  delete_->setToolTip(ToQt(caption));
}

void DataFormWindow::setTypePanel(const std::string& text, int colour) {
  typePanel_->setText(ToQt(text));
  typePanel_->setStyleSheet(QString("color: %1;").arg(Rgb(checks::ColourRgb(colour)).name()));
}

// Locking first notes each box's own state in ownReadOnly_. Unlocking puts that state back, except
// that a read-only data file keeps all its boxes locked.
void DataFormWindow::setReadOnly(bool readOnly) {
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    if (!edits_[i]) continue;
    if (readOnly) {
      ownReadOnly_[i] = edits_[i]->isReadOnly();
      edits_[i]->setReadOnly(true);
    } else {
      edits_[i]->setReadOnly(ownReadOnly_[i] || df_->IsReadOnly);
    }
  }
}

// `field` must be a valid index of FieldList. With nothing to list no dialog opens, and after
// Cancel the session is not told anything.
void DataFormWindow::openPickList(int field) {
  const core::TeField& f = *df_->FieldList[static_cast<std::size_t>(field)];
  std::vector<std::string> items = entry::PickListItems(f);
  if (items.empty()) return;
  QStringList list;
  for (const auto& item : items) list << ToQt(item);
  bool ok = false;
  QString chosen = QInputDialog::getItem(this, ToQt(core::Trim(f.FName)) + " - " + Tr(21678), QString(),
                                         list, 0, false, &ok);
  if (ok) session_->pickListChosen(FromQt(chosen));
}

void DataFormWindow::beep() { QApplication::beep(); }

// --- Keys and focus ---

bool DataFormWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  int field = -1;
  // Finds the field index by searching for the box; an object that is no field box goes to the
  // base class.
  for (std::size_t i = 0; i < edits_.size(); ++i)
    if (edits_[i] == edit) field = static_cast<int>(i);
  if (field < 0) return QWidget::eventFilter(watched, event);
  // Acts only on a focus change that the program did not make and that leads away from the
  // session's current field. When the session refuses, the focus is put back on that field.
  if (event->type() == QEvent::FocusIn && !settingFocus_ && session_->currentField() != field) {
    // A click on another field: the current one must pass its checks first.
    if (!session_->requestFocus(field)) focusField(session_->currentField());
    return false;
  }
  if (event->type() == QEvent::KeyPress) return handleKey(field, static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

// True means the key is used up, false leaves it to the edit box. `field` comes from eventFilter,
// so its box exists.
bool DataFormWindow::handleKey(int field, QKeyEvent* key) {
  const bool readOnly = df_->IsReadOnly;
  // The keypad flag is removed so that the comparisons below hold for keypad keys too.
  const auto mods = key->modifiers() & ~Qt::KeypadModifier;
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Down:
      // The key is swallowed even in a read-only file, so Qt's own Tab order never moves the focus
      // past the session.
      if (!readOnly) session_->leaveField();
      return true;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
      if (!readOnly) session_->moveBackward();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!readOnly) session_->keyPress(entry::kEnter, FromQt(edits_[static_cast<std::size_t>(field)]->text()));
      return true;
    case Qt::Key_F7:
      // The key follows the enabled state that setNavigation gave the button. There is no
      // read-only test, so browsing records works in a read-only file.
      if (mode_ == entry::FormMode::Entry && previous_->isEnabled()) session_->previousRecord();
      return true;
    case Qt::Key_F8:
      if (mode_ == entry::FormMode::Entry && next_->isEnabled()) session_->nextRecord();
      return true;
    case Qt::Key_F9:
      if (!readOnly && mode_ != entry::FormMode::CheckEditing) session_->showPickList();
      return true;
    case Qt::Key_F10:
      // Goes through closeEvent, so the session can still refuse.
      if (!readOnly) close();
      return true;
    case Qt::Key_PageUp:
      scrollPage(-1);
      return true;
    case Qt::Key_PageDown:
      scrollPage(1);
      return true;
    case Qt::Key_N:
      // Without Ctrl the key is an ordinary letter and goes on to the character handling below.
      if (mods == Qt::ControlModifier) {
        session_->newRecordCommand();
        return true;
      }
      break;
    case Qt::Key_Delete:
      if (mods == Qt::ShiftModifier) {
        session_->toggleDeleteMark();
        return true;
      }
      break;
    default:
      break;
  }
  if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;  // shortcuts, copy and paste
  std::string typed = FromQt(key->text());
  // Keys that give no single character, such as Left or Home, are left to the edit box.
  if (typed.size() != 1) return false;
  char ch = typed[0];
  // Tests the key's own modifiers, because the keypad flag was taken out of `mods`.
  if (ch == '+' && (key->modifiers() & Qt::KeypadModifier) && mode_ != entry::FormMode::CheckEditing) {
    if (!readOnly) session_->showPickList();
    return true;
  }
  QLineEdit* edit = edits_[static_cast<std::size_t>(field)];
  // The session judges the character against the text before it is inserted.
  entry::KeyDecision d = session_->keyPress(ch, FromQt(edit->text()));
  // A plus sign the session accepts is typed like any character. A refused one opens the pick list
  // if the field has legal values or a value label, and is swallowed either way.
  if (ch == '+' && !d.accept) {
    const core::TeField& f = *df_->FieldList[static_cast<std::size_t>(field)];
    if (!f.FLegal.empty() || f.FValueLabelRec) session_->showPickList();
    return true;
  }
  if (!d.accept) return true;
  if (d.appendComma) {
    // The comma goes in first and the box then adds the typed character behind it: "12" and a 5
    // become "12," and then "12,5". setText() sends no textEdited, so the session hears of the
    // edit once, with the full text.
    edit->setText(edit->text() + ",");
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
  }
  return false;  // the edit control inserts the character and reports the edit
}

void DataFormWindow::scrollPage(int direction) {
  QScrollBar* bar = scroll_->verticalScrollBar();
  // Moves by 85 percent of the visible height, so some lines stay in view: 400 pixels give a step
  // of 340. The scroll bar keeps the value within its range.
  bar->setValue(bar->value() + direction * scroll_->viewport()->height() * 85 / 100);
}

void DataFormWindow::closeEvent(QCloseEvent* event) {
  // The session is asked until it agrees once; after that closing_ lets later close events through
  // without asking again.
  if (!closing_ && !session_->closeRequest()) {
    event->ignore();
    return;
  }
  closing_ = true;
  // Empties the panels through setStatusPanel, so listeners to statusPanelChanged clear their
  // display too.
  for (int panel = 1; panel <= 6; ++panel) setStatusPanel(panel, "");
  event->accept();
}

}  // namespace quendra::app
