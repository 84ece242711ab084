/*
 * Builds a field code from the choices on four tabbed pages and puts it into an editor. A change
 * of page, choice or number runs refresh(), which asks currentCode() for the result of the visible
 * page and shows the code, its length and its error texts. insertCode() works the code out again
 * from the same widgets, so no built code is stored that could go stale. The list and the code
 * writer exclude each other: showing the list turns the writer off, and turning the writer on
 * hides the list.
 */
#include "app/editor/pick_list.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/editor/editor_state.h"
#include "app/editor/editor_text_edit.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {
namespace {

// An empty box counts as 0, because toInt() gives 0 for text that is no number.
int Number(const QLineEdit* box) {
  return box->text().toInt();
}

QRadioButton* Radio(QButtonGroup* group, int id, const QString& caption, QWidget* parent,
                    const char* objectName) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QLatin1String(objectName));
  group->addButton(radio, id);
  return radio;
}

}  // namespace

// QPointer turns null when the widget is deleted, so a later call makes a new list instead of
// returning a dead one.
FieldPickList& FieldPickList::instance() {
  static QPointer<FieldPickList> list;
  if (!list) list = new FieldPickList;  // top-level; lives until the program ends
  return *list;
}

// The writer is reset in both directions. The list is touched only when turning on, so showList()
// can call this with false without hiding itself.
void SetCodeWriterOn(bool on) {
  Editors().codeWriterOn = on;
  Editors().codeWriter.Reset();
  if (on) FieldPickList::instance().hide();
}

// The initial text is set before textChanged is connected: refresh() reads widgets from every
// page, and some do not exist yet when the first boxes are made. The pattern also accepts empty
// text, so a box can be cleared while typing; with at most three digits the range is 0 to 999.
QLineEdit* FieldPickList::numberBox(const QString& name, const QString& initial) {
  auto* box = new QLineEdit(initial, this);
  box->setObjectName(name);
  box->setMaxLength(3);
  box->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
  box->setMaximumWidth(60);
  connect(box, &QLineEdit::textChanged, this, &FieldPickList::refresh);
  return box;
}

FieldPickList::FieldPickList(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("fieldPickList"));
  setWindowTitle(Tr(11029));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("pickTabs"));

  // Numeric.
  auto* numeric = new QWidget;
  auto* numForm = new QFormLayout(numeric);
  before_ = numberBox(QStringLiteral("numBefore"), QStringLiteral("2"));
  after_ = numberBox(QStringLiteral("numAfter"), QStringLiteral("0"));
  numForm->addRow(tr("Digits &before decimal point:"), before_);
  numForm->addRow(tr("Digits &after decimal point:"), after_);
  tabs_->addTab(numeric, tr("Numeric"));

  // Text.
  auto* text = new QWidget;
  auto* textLayout = new QVBoxLayout(text);
  textKind_ = new QButtonGroup(this);
  textLayout->addWidget(Radio(textKind_, int(PickTextKind::Text), tr("&Text"), text, "pickText"));
  textLayout->addWidget(
      Radio(textKind_, int(PickTextKind::UpperText), tr("&Upper-case text"), text, "pickUpper"));
  textLayout->addWidget(
      Radio(textKind_, int(PickTextKind::Encrypt), tr("&Encrypt textfield"), text, "pickEncrypt"));
  textKind_->button(int(PickTextKind::Text))->setChecked(true);
  auto* textForm = new QFormLayout;
  textLength_ = numberBox(QStringLiteral("textLength"), QStringLiteral("10"));
  textForm->addRow(tr("&Length:"), textLength_);
  textLayout->addLayout(textForm);
  textLayout->addStretch();
  tabs_->addTab(text, tr("Text"));

  // Dates: one exclusive group over both boxes, so choosing in one clears the other.
  auto* date = new QWidget;
  auto* dateLayout = new QVBoxLayout(date);
  dateKind_ = new QButtonGroup(this);
  auto* typed = new QGroupBox(tr("Date"), date);
  auto* typedLayout = new QVBoxLayout(typed);
  typedLayout->addWidget(
      Radio(dateKind_, int(PickDateKind::DMY), QStringLiteral("<dd/mm/yyyy>"), typed, "pickDMY"));
  typedLayout->addWidget(
      Radio(dateKind_, int(PickDateKind::MDY), QStringLiteral("<mm/dd/yyyy>"), typed, "pickMDY"));
  typedLayout->addWidget(
      Radio(dateKind_, int(PickDateKind::YMD), QStringLiteral("<yyyy/mm/dd>"), typed, "pickYMD"));
  auto* automatic = new QGroupBox(tr("Automatic date"), date);
  auto* autoLayout = new QVBoxLayout(automatic);
  autoLayout->addWidget(Radio(dateKind_, int(PickDateKind::TodayDMY), QStringLiteral("<Today-dmy>"),
                              automatic, "pickTodayDMY"));
  autoLayout->addWidget(Radio(dateKind_, int(PickDateKind::TodayMDY), QStringLiteral("<Today-mdy>"),
                              automatic, "pickTodayMDY"));
  autoLayout->addWidget(Radio(dateKind_, int(PickDateKind::TodayYMD), QStringLiteral("<Today-ymd>"),
                              automatic, "pickTodayYMD"));
  dateKind_->button(int(PickDateKind::DMY))->setChecked(true);
  dateLayout->addWidget(typed);
  dateLayout->addWidget(automatic);
  tabs_->addTab(date, tr("Date"));

  // Other.
  auto* other = new QWidget;
  auto* otherForm = new QFormLayout(other);
  otherKind_ = new QButtonGroup(this);
  idLength_ = numberBox(QStringLiteral("idLength"), QStringLiteral("5"));
  soundexLength_ = numberBox(QStringLiteral("soundexLength"), QStringLiteral("10"));
  otherForm->addRow(Radio(otherKind_, 0, tr("Auto &ID-number"), other, "pickIdNum"), idLength_);
  otherForm->addRow(Radio(otherKind_, 1, tr("&Soundex"), other, "pickSoundex"), soundexLength_);
  otherForm->addRow(Radio(otherKind_, 2, tr("&Boolean"), other, "pickBoolean"));
  otherKind_->button(0)->setChecked(true);
  tabs_->addTab(other, tr("Other"));

  code_ = new QLabel(this);
  code_->setObjectName(QStringLiteral("pickCode"));
  code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  length_ = new QLabel(this);
  length_->setObjectName(QStringLiteral("pickLength"));
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("pickError"));
  error_->setStyleSheet(QStringLiteral("color: red"));
  error_->setWordWrap(true);
  insert_ = new QPushButton(tr("&Insert"), this);
  insert_->setObjectName(QStringLiteral("pickInsert"));
  insert_->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(code_);
  layout->addWidget(length_);
  layout->addWidget(error_);
  layout->addWidget(insert_);

  // These connections must come after the pages are built: adding the first tab and checking the
  // preset buttons emit the same signals, and refresh() would then use pointers not yet set.
  connect(tabs_, &QTabWidget::currentChanged, this, &FieldPickList::refresh);
  for (QButtonGroup* g : {textKind_, dateKind_, otherKind_})
    connect(g, &QButtonGroup::idToggled, this, &FieldPickList::refresh);
  connect(insert_, &QPushButton::clicked, this, [this] { insertCode(); });
  auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(close, &QShortcut::activated, this, &QWidget::hide);
  // No signal has run refresh() so far, so the labels and enabled states get their first values
  // here.
  refresh();
}

// The page numbers follow the order of the addTab() calls in the constructor: 0 numeric, 1 text, 2
// date, and the default is the last page. Moving a tab means changing this switch too. The casts
// rely on the radio ids being the enum values.
PickResult FieldPickList::currentCode() const {
  switch (tabs_->currentIndex()) {
    case 0:
      return PickNumeric(Number(before_), Number(after_));
    case 1:
      return PickText(static_cast<PickTextKind>(textKind_->checkedId()), Number(textLength_));
    case 2:
      return PickDate(static_cast<PickDateKind>(dateKind_->checkedId()));
    default:
      switch (otherKind_->checkedId()) {
        case 0:
          return PickIdNumber(Number(idLength_));
        case 1:
          return PickSoundex(Number(soundexLength_));
        default:
          return PickBoolean();
      }
  }
}

void FieldPickList::refresh() {
  const PickResult r = currentCode();
  idLength_->setEnabled(otherKind_->checkedId() == 0);
  soundexLength_->setEnabled(otherKind_->checkedId() == 1);
  // An empty code means the choices cannot be used: the length stays blank and Insert is disabled.
  const bool usable = !r.code.empty();
  code_->setText(tr("Field to insert:") + QLatin1Char(' ') + ToQt(r.code));
  length_->setText(usable ? ToQt(core::Format(core::GetText(22908), {std::to_string(r.length)}))
                          : QString());
  QString error;
  if (r.errorText) error = Tr(r.errorText);
  if (r.errorText2) error += QLatin1Char('\n') + Tr(r.errorText2);
  // The general message appears only when the code is empty and both error numbers are 0. Error
  // texts that come with a usable code are shown without blocking Insert.
  if (!usable && error.isEmpty()) error = tr("Please enter a length within the allowed range.");
  error_->setText(error);
  insert_->setEnabled(usable);
}

bool FieldPickList::insertCode() {
  const PickResult r = currentCode();
  EditorTextEdit* editor = Editors().lastFocused;
  if (r.code.empty() || !editor) return false;
  editor->insertCode(ToQt(r.code));
  // Clicking Insert made the pick list the active window; handing the focus back lets the user
  // type on after the code.
  editor->activateWindow();
  editor->setFocus();
  return true;
}

void FieldPickList::showList() {
  SetCodeWriterOn(false);
  refresh();
  if (!placed_) {
    // First showing: top right of the window being edited, clear of the text's start.
    if (EditorTextEdit* editor = Editors().lastFocused) {
      // These are screen coordinates, as the list is a window of its own. adjustSize() comes first
      // so that width() is right before the first showing. With a right edge of 1000, a top of 50
      // and a width of 300, the list goes to x = 1000 - 300 - 40 = 660 and y = 50 + 120 = 170.
      const QRect frame = editor->window()->frameGeometry();
      adjustSize();
      move(frame.right() - width() - 40, frame.top() + 120);
    }
    // Set even when there was no editor, so later showings keep the position, including one the
    // user dragged the list to.
    placed_ = true;
  }
  show();
  raise();
}

void FieldPickList::toggle() {
  if (isVisible())
    hide();
  else
    showList();
}

// A plain QWidget does not close on Escape as a dialog does, so the key is handled here.
void FieldPickList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Emitted from the events and not from showList(), so that hiding by Escape, Ctrl+Q or the
// window's close button is reported through hideEvent() as well.
void FieldPickList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit visibilityChanged(true);
}

void FieldPickList::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  emit visibilityChanged(false);
}

}  // namespace quendra::app
