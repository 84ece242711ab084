/*
 * Two dialogs for searching records: one takes field names and criteria in a two-column grid, the
 * other lists the fields so that a name can be put into that grid. The grid dialog works on the
 * caller's options object: its constructor reads the check boxes from it, and accept() writes them
 * back and lets entry::ParseCriteria judge the rows, closing only when no error comes back. Sample
 * rows share the grid with real input, so they must be gone before the rows are read. Keys arrive
 * through one event filter, set on both the grid and its open cell editor, or through
 * keyPressEvent.
 */
#include "app/form/find_record_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/settings.h"

namespace quendra::app {

namespace {

constexpr int kRows = entry::kMaxSearchCriteria;
// Zero-based row of the samples' heading; the four sample rows follow it, at indexes 6 to 9.
constexpr int kFirstSampleRow = 5;
// Rows 7 to 10 of the samples, two to a row.
const char* const kSamples[4][2] = {{"abcd", "<>abcd"}, {"=abcd", "*abcd"}, {"<1234", "abcd*"}, {">1234", "*abcd*"}};

// Kept for the life of the program only, unlike the list's position, which goes into the settings.
int fieldListWidth = 170;  // the width the field list had when last closed

// Lets the dialog see the keys typed into a cell, so the arrows can leave it.
class CellEditorDelegate : public QStyledItemDelegate {
 public:
  CellEditorDelegate(QObject* keyWatcher, QObject* parent) : QStyledItemDelegate(parent), keyWatcher_(keyWatcher) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The filter goes on each new editor, because the view creates one whenever a cell is opened.
    if (editor != nullptr) editor->installEventFilter(keyWatcher_);
    return editor;
  }

 private:
  QObject* keyWatcher_;
};

}  // namespace

// ---- Find field ----------------------------------------------------------

FieldSelectDialog::FieldSelectDialog(const core::TDatafileInfo& df, Settings* settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("fieldSelectDialog");
  setWindowTitle(Tr(4102));
  list_ = new QListWidget(this);
  list_->setObjectName("fieldList");
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  for (const auto& [line, field] : entry::FieldSelectLines(df)) {
    list_->addItem(ToQt(line));
    // fields_ runs parallel to the list rows, so that done() can turn a row back into its field
    // list position.
    fields_.push_back(field);
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(Tr(3828), QDialogButtonBox::AcceptRole);
  buttons->addButton(Tr(3116), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(fieldListWidth, 300);
  // Both coordinates must be zero or more to be used; otherwise the default placement stands.
  if (settings_ != nullptr && settings_->pickPosX >= 0 && settings_->pickPosY >= 0)
    move(settings_->pickPosX, settings_->pickPosY);
}

void FieldSelectDialog::done(int result) {
  fieldListWidth = width();
  if (settings_ != nullptr) {
    settings_->pickPosX = x();
    settings_->pickPosY = y();
  }
  // An empty list has current row -1, so accepting it emits nothing. The signal goes out after the
  // base class has closed the list, and the receiver can then move the focus in its own grid.
  const int row = list_->currentRow();
  QDialog::done(result);
  if (result == QDialog::Accepted && row >= 0 && row < static_cast<int>(fields_.size()))
    emit chosen(fields_[static_cast<std::size_t>(row)]);
}

// ---- Find record ---------------------------------------------------------

FindRecordDialog::FindRecordDialog(const core::TDatafileInfo& df, core::Interaction& ui,
                                   entry::TFindByExOptions& options, const std::string& currentField,
                                   Settings* settings, QWidget* parent)
    : QDialog(parent), df_(df), ui_(ui), options_(options), currentField_(currentField), settings_(settings) {
  setObjectName("findRecordDialog");
  setWindowTitle(Tr(3800));
  grid_ = new QTableWidget(kRows, 2, this);
  grid_->setObjectName("criteriaGrid");
  grid_->setHorizontalHeaderLabels({Tr(3330), Tr(3328)});
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // These triggers include a change of the current cell, so setCurrentCell alone is enough to open
  // an editor.
  grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  grid_->setItemDelegate(new CellEditorDelegate(this, grid_));
  grid_->installEventFilter(this);
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
    // Index 3, the fourth row, already clears the samples, two rows before their heading at index
    // 5. Rows 0 to 2 can be filled with the samples still in view.
    if (row > 2) removeSamples();
  });

  auto* optionsBox = new QGroupBox(Tr(3322), this);
  caseSensitive_ = new QCheckBox(Tr(3812), optionsBox);
  caseSensitive_->setObjectName("caseSensitive");
  wholeWords_ = new QCheckBox(Tr(3814), optionsBox);
  wholeWords_->setObjectName("wholeWords");
  ignoreDeleted_ = new QCheckBox(Tr(3816), optionsBox);
  ignoreDeleted_->setObjectName("ignoreDeleted");
  auto* optionsLayout = new QVBoxLayout(optionsBox);
  for (QCheckBox* box : {caseSensitive_, wholeWords_, ignoreDeleted_}) optionsLayout->addWidget(box);
  auto* directionBox = new QGroupBox(Tr(3818), this);
  forward_ = new QRadioButton(Tr(3819), directionBox);
  forward_->setObjectName("forward");
  backward_ = new QRadioButton(Tr(3820), directionBox);
  backward_->setObjectName("backward");
  all_ = new QRadioButton(Tr(3821), directionBox);
  all_->setObjectName("allRecords");
  auto* directionLayout = new QVBoxLayout(directionBox);
  for (QRadioButton* button : {forward_, backward_, all_}) directionLayout->addWidget(button);

  auto* resetButton = new QPushButton(Tr(3826), this);
  resetButton->setObjectName("resetButton");
  // Dialog buttons are auto-default unless told otherwise, and Enter could then press one of them.
  // Here Enter belongs to the grid, where eventFilter decides what it does.
  resetButton->setAutoDefault(false);
  auto* okButton = new QPushButton(Tr(3828), this);
  okButton->setObjectName("okButton");
  okButton->setAutoDefault(false);
  auto* cancelButton = new QPushButton(Tr(3116).remove(QLatin1Char('&')), this);
  cancelButton->setObjectName("cancelButton");
  cancelButton->setAutoDefault(false);
  connect(resetButton, &QPushButton::clicked, this, &FindRecordDialog::reset);
  connect(okButton, &QPushButton::clicked, this, &FindRecordDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* side = new QVBoxLayout;
  side->addWidget(optionsBox);
  side->addWidget(directionBox);
  side->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(grid_, 1);
  top->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(resetButton);
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  // The check boxes keep the last search's options; the direction starts at "all".
  caseSensitive_->setChecked(options_.caseSensitive);
  wholeWords_->setChecked(options_.wholeWordsOnly);
  ignoreDeleted_->setChecked(options_.ignoreDeleted);
  all_->setChecked(true);
  // Runs while the dialog is still hidden, so it fills the grid without opening an editor;
  // showEvent does that later.
  reset();
  resize(620, 360);
  if (settings_ != nullptr && settings_->searchPosX >= 0 && settings_->searchPosY >= 0)
    move(settings_->searchPosX, settings_->searchPosY);
}

QString FindRecordDialog::cell(int row, int column) const {
  // A cell that was never filled has no item at all and reads as empty text.
  const QTableWidgetItem* item = grid_->item(row, column);
  return item != nullptr ? item->text() : QString();
}

// Puts back the starting grid: the current field in the first row, its criterion empty, and the
// samples below. The check boxes and the direction keep their state.
void FindRecordDialog::reset() {
  grid_->clearContents();
  grid_->setItem(0, 0, new QTableWidgetItem(ToQt(currentField_)));
  // editCriterion hands this item to editItem, so the cell needs one even while it is empty.
  grid_->setItem(0, 1, new QTableWidgetItem);
  samplesShown_ = true;
  auto sample = [this](int row, int column, const char* text) {
    auto* item = new QTableWidgetItem(QString::fromLatin1(text));
    item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    // Samples cannot be edited; their cells take input again once removeSamples has deleted the
    // items.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid_->setItem(row, column, item);
  };
  sample(kFirstSampleRow, 0, "Criteria samples:");
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 2; ++c) sample(kFirstSampleRow + 1 + i, c, kSamples[i][c]);
  grid_->setCurrentCell(0, 1);
  if (isVisible()) editCriterion();
}

void FindRecordDialog::editCriterion() {
  grid_->setFocus(Qt::OtherFocusReason);
  grid_->setCurrentCell(0, 1);
  // Needed besides setCurrentCell, which changes nothing when this cell is already the current
  // one, as it is after the constructor's reset.
  grid_->editItem(grid_->item(0, 1));
}

void FindRecordDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // What is typed first is the criterion for the current field.
  activateWindow();
  raise();
  editCriterion();
}

// Copies the text of an open editor into the grid and leaves the editor open. Since cell() reads
// the grid's items and not the editor, this has to run before a cell being edited is checked.
void FindRecordDialog::commitEditing() {
  const QModelIndex current = grid_->currentIndex();
  if (QWidget* editor = current.isValid() ? grid_->indexWidget(current) : nullptr)
    grid_->itemDelegate()->setModelData(editor, grid_->model(), current);
}

// Column steps wrap between rows: from row 2, column 1, a step right gives column 2 and so row 3,
// column 0; a step left from there leads back. Steps before the first cell or past the last are
// dropped.
void FindRecordDialog::moveToCell(int row, int column) {
  if (column > 1) {
    column = 0;
    ++row;
  } else if (column < 0) {
    column = 1;
    --row;
  }
  if (row < 0 || row >= kRows) return;
  commitEditing();
  grid_->setCurrentCell(row, column);  // opens the editor of that cell
}

void FindRecordDialog::removeSamples() {
  if (!samplesShown_) return;
  samplesShown_ = false;
  // Setting a null item deletes the old one. The flag keeps this from running twice, which would
  // wipe criteria typed into these rows since.
  for (int row = kFirstSampleRow; row < kRows; ++row)
    for (int c = 0; c < 2; ++c) grid_->setItem(row, c, nullptr);
}

void FindRecordDialog::findField() {
  auto* list = new FieldSelectDialog(df_, settings_, this);
  // The list is opened without waiting for it, so it deletes itself on closing and its answer
  // comes through the chosen signal.
  list->setAttribute(Qt::WA_DeleteOnClose);
  connect(list, &FieldSelectDialog::chosen, this, [this](int field) {
    const QString name = ToQt(df_.FieldList.at(static_cast<std::size_t>(field))->FName);
    // A row that already names the field wins, whatever its case or outer blanks: " age " matches
    // AGE and keeps its criterion. Failing that, the first row with an empty name is taken, and
    // with none free the choice is dropped.
    int target = -1;
    for (int row = 0; row < kRows && target < 0; ++row)
      if (cell(row, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0) target = row;
    for (int row = 0; row < kRows && target < 0; ++row)
      if (cell(row, 0).trimmed().isEmpty()) target = row;
    if (target < 0) return;
    // Has to come before the name is set: moving to the target row below would otherwise clear the
    // samples and the new name with them.
    if (target >= kFirstSampleRow) removeSamples();
    grid_->setItem(target, 0, new QTableWidgetItem(name));
    grid_->setCurrentCell(target, 1);
  });
  list->open();
}

void FindRecordDialog::accept() {
  grid_->setCurrentIndex(QModelIndex());  // commits a cell still being edited
  // The samples are still there if the user never went past the third row, and they would be read
  // as criteria.
  removeSamples();
  std::vector<entry::CriterionRow> rows;
  // Blank rows are passed on too, so an index in this vector is also a grid row and error->row can
  // be used directly below.
  for (int row = 0; row < kRows; ++row) rows.push_back({FromQt(cell(row, 0)), FromQt(cell(row, 1))});
  options_.caseSensitive = caseSensitive_->isChecked();
  options_.wholeWordsOnly = wholeWords_->isChecked();
  options_.ignoreDeleted = ignoreDeleted_->isChecked();
  options_.direction = forward_->isChecked()    ? entry::SearchDirection::Forward
                       : backward_->isChecked() ? entry::SearchDirection::Backward
                                                : entry::SearchDirection::All;
  if (auto error = entry::ParseCriteria(df_, rows, options_)) {
    core::ErrorMsg(ui_, error->message);
    // A row with no criterion gets the cursor in its criterion cell, any other faulty row in its
    // field name. The dialog stays open, and the options written above keep their new values.
    grid_->setCurrentCell(error->row, cell(error->row, 1).trimmed().isEmpty() ? 1 : 0);
    grid_->setFocus();
    return;
  }
  QDialog::accept();
}

// Accepting and cancelling both end here, so the position is saved either way.
void FindRecordDialog::done(int result) {
  if (settings_ != nullptr) {
    settings_->searchPosX = x();
    settings_->searchPosY = y();
  }
  QDialog::done(result);
}

bool FindRecordDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched != grid_) {
    // A cell being edited: the arrows leave it at the ends of its text.
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only plain arrows may leave the cell; with Shift or Ctrl they stay with the editor for
    // selecting and word jumps.
    if (edit != nullptr && key->modifiers() == Qt::NoModifier) {
      // A selection does not hold Right back: with "abcd" selected and the cursor at 4, Right
      // leaves at once. Left needs position 0 and no selection. In an empty cell both hold.
      const bool atEnd = edit->cursorPosition() == edit->text().size();
      const bool atStart = edit->cursorPosition() == 0 && !edit->hasSelectedText();
      if (key->key() == Qt::Key_Right && atEnd) {
        moveToCell(grid_->currentRow(), grid_->currentColumn() + 1);
        return true;
      }
      if (key->key() == Qt::Key_Left && atStart) {
        moveToCell(grid_->currentRow(), grid_->currentColumn() - 1);
        return true;
      }
    }
  }
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      commitEditing();  // Enter in a cell comes here with the cell's text still in its editor
      // A complete first row makes Enter start the search from whichever cell it is pressed in, so
      // further criteria are reached with the arrows or the mouse.
      if (!cell(0, 0).trimmed().isEmpty() && !cell(0, 1).trimmed().isEmpty()) {
        accept();
      } else {
        // Otherwise Enter steps on: from a field name to its criterion, and from a criterion to
        // the next row's name, such as row 0, column 1 to row 1, column 0.
        const int next = grid_->currentColumn() == 0 ? 1 : 0;
        grid_->setCurrentCell(grid_->currentRow() + (next == 0 ? 1 : 0), next);
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FindRecordDialog::keyPressEvent(QKeyEvent* event) {
  // Only F4 without modifiers opens the field list; Alt+F4 goes on to the base class.
  if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
    findField();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace quendra::app
