/*
 * Runs a modal pick list in which an edit box and a list steer each other. Typing selects the
 * first item that starts with the text, and moving through the list copies the item into the box.
 * Key presses of both widgets pass through eventFilter first, while Enter and F4 are handled by
 * the dialog itself. Accepting closes the window and then reports the item; done() stores size and
 * position whichever way the dialog ends.
 */
#include "app/form/legal_pick_list.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include "app/common/caption_fit.h"
#include "app/common/qt_text.h"
#include "app/common/settings.h"

namespace quendra::app {

namespace {

bool MovesSelection(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
         key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

LegalPickList::LegalPickList(const QString& fieldName, const QStringList& items, bool acceptOnMatch,
                             Settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), acceptOnMatch_(acceptOnMatch) {
  setObjectName("legalPickList");
  // The window deletes itself after closing, so a caller must not keep using its pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(fieldName + " - " + Tr(21678));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("pickEdit");
  list_ = new QListWidget(this);
  list_->setObjectName("pickItems");
  // Codes are aligned with spaces, so the list needs a fixed-pitch font.
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  list_->setFont(fixed);
  list_->addItems(items);
  layout->addWidget(edit_);
  layout->addWidget(list_, 1);
  edit_->installEventFilter(this);
  list_->installEventFilter(this);
  connect(edit_, &QLineEdit::textEdited, this, &LegalPickList::typed);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { acceptSelection(); });
  // The focus test matters because typed() changes the row too: without it, the full text of the
  // first match would replace what the user has typed so far.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (list_->hasFocus() && row >= 0) edit_->setText(list_->item(row)->text());
  });

  // A stored size outside 80 to 2000 is pulled to the nearer limit, so a width of 0 opens at 80.
  resize(std::clamp(settings_.pickFormWidth, 80, 2000), std::clamp(settings_.pickFormHeight, 80, 2000));
  FitCaption(this);
  const QPoint stored(settings_.pickPosX, settings_.pickPosY);
  // A place remembered on a screen that is no longer there is not used.
  if (stored.x() >= 0 && stored.y() >= 0 && QGuiApplication::screenAt(stored) != nullptr)
    move(stored);
  // The first item is preselected and its text marked, so the first key typed replaces it.
  select(0, true);
  edit_->selectAll();
  edit_->setFocus();
}

// Being current is not enough, the item must also be selected; otherwise the result is empty and
// acceptSelection() does nothing.
QString LegalPickList::selectedItem() const {
  const QListWidgetItem* item = list_->currentItem();
  return item != nullptr && item->isSelected() ? item->text() : QString();
}

// A row out of range, such as the -1 of a failed match, clears both the selection and the current
// row. With copyToEdit false the edit box keeps the user's own text.
void LegalPickList::select(int row, bool copyToEdit) {
  if (row < 0 || row >= list_->count()) {
    list_->clearSelection();
    list_->setCurrentRow(-1);
    return;
  }
  list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  list_->scrollToItem(list_->item(row));
  if (copyToEdit) edit_->setText(list_->item(row)->text());
}

// The first item in list order wins, ignoring case: with "1  -  Yes" before "10  -  No", typing
// "1" selects the first.
void LegalPickList::typed(const QString& text) {
  int match = -1;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->text().startsWith(text, Qt::CaseInsensitive)) {
      match = row;
      break;
    }
  }
  select(match, false);
  // Every item starts with an empty text, so without the isEmpty() test emptying the box would
  // accept the first item.
  if (acceptOnMatch_ && match >= 0 && !text.isEmpty()) acceptSelection();
}

// The text is read before closing, and the signal goes out after done(), so the receiver finds the
// dialog already closed. chosenSent_ keeps a second acceptance from reporting again.
void LegalPickList::acceptSelection() {
  const QString item = selectedItem();
  if (item.isEmpty()) return;
  done(Accepted);
  if (!chosenSent_) {
    chosenSent_ = true;
    emit chosen(item);
  }
}

// Negative coordinates are stored as 0, because the constructor takes a negative value to mean
// that no place is known.
void LegalPickList::done(int result) {
  settings_.pickFormWidth = width();
  settings_.pickFormHeight = height();
  settings_.pickPosX = std::max(0, x());
  settings_.pickPosY = std::max(0, y());
  QDialog::done(result);
}

bool LegalPickList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == edit_ && MovesSelection(key->key())) {
    int row = list_->currentRow();
    // A page is the visible rows less one: a viewport 200 high with rows of 18 gives 11 - 1 = 10.
    // The inner max() avoids dividing by zero or by the -1 that an empty list returns as its row
    // height.
    const int page = std::max(1, list_->viewport()->height() / std::max(1, list_->sizeHintForRow(0)) - 1);
    switch (key->key()) {
      case Qt::Key_Up: row = std::max(0, row - 1); break;
      case Qt::Key_Down: row = row + 1; break;
      case Qt::Key_PageUp: row = std::max(0, row - page); break;
      case Qt::Key_PageDown: row = row + page; break;
      case Qt::Key_Home: row = 0; break;
      default: row = list_->count() - 1; break;
    }
    // Capping at the last row also covers an empty list, where the row becomes -1 and select()
    // clears. After a failed match, Down goes from -1 to row 0.
    select(std::min(row, list_->count() - 1), true);
    return true;
  }
  if (watched == list_) {
    const QString text = key->text();
    const bool printable = text.size() == 1 && text.at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable) {
      // Typing while the list has the focus goes on in the edit box.
      edit_->setFocus();
      // setText() does not emit textEdited, so typed() is called by hand. The focus has moved to
      // the box first, so the row change made by typed() does not copy the item over the text.
      edit_->setText(edit_->text() + text);
      typed(edit_->text());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LegalPickList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      acceptSelection();
      return;
    case Qt::Key_F4:
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);  // Esc cancels
  }
}

}  // namespace quendra::app
