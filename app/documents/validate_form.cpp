/*
 * Builds the dialog that sets up the comparison of two data files: details of both, a list of key
 * fields to tick, and the options. The rows of the key list match the indexes of candidates_, and
 * itemChanged, showField and options all rely on that. Ticks are recorded in tickOrder_ as they
 * are made, and options turns them into field names in the same order. The form compares nothing
 * itself; ValidateCommand reads options once the dialog is accepted.
 */
#include "app/documents/validate_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/qt_text.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

QGroupBox* FileBox(const QString& title, const core::TDatafileInfo& df, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(box);
  // A file without a label shows text 20604 instead of an empty line.
  const QString label = df.FileLabel.empty() ? Tr(20604) : ToQt(df.FileLabel);
  const QString rows[][2] = {{QStringLiteral("File name:"), PathToQt(df.RecFileName)},
                             {QStringLiteral("File label:"), label},
                             {QStringLiteral("Records total:"), QString::number(df.NumRecords)}};
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(new QLabel(rows[r][0], box), r, 0);
    auto* value = new QLabel(rows[r][1], box);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, r, 1);
  }
  grid->setColumnStretch(1, 1);
  return box;
}

// A key drawn with lines: a symbol character would depend on the font
// having its glyph (an empty box where it does not).
QIcon KeyIcon(const QColor& color) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 2));
  // The ring spans x 1.5 to 7.5 and is centred on y 7.5, so the shaft starts at its right edge,
  // level with its middle. Two teeth hang from the shaft at x 12 and 14.5.
  painter.drawEllipse(QRectF(1.5, 4.5, 6, 6));
  painter.drawLine(QPointF(7.5, 7.5), QPointF(15, 7.5));
  painter.drawLine(QPointF(12, 7.5), QPointF(12, 11));
  painter.drawLine(QPointF(14.5, 7.5), QPointF(14.5, 10));
  return QIcon(picture);
}

// The key picture goes after the field's name.
class PictureAfterName : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills in the text, icon and check state from the index; after that only the
    // side of the icon is changed.
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationPosition = QStyleOptionViewItem::Right;
  }
};

}  // namespace

TValDupForm::TValDupForm(core::Interaction& ui, const reports::ValidateSession& session, QWidget* parent)
    : QDialog(parent), ui_(ui), candidates_(session.keyCandidates()) {
  setObjectName(QStringLiteral("TValDupForm"));
  setWindowTitle(QStringLiteral("Validate duplicate data files"));
  auto* layout = new QVBoxLayout(this);
  auto* files = new QHBoxLayout;
  files->addWidget(FileBox(QStringLiteral("Data file 1"), session.file(0), this));
  files->addWidget(FileBox(QStringLiteral("Data file 2"), session.file(1), this));
  layout->addLayout(files);

  auto* middle = new QHBoxLayout;
  auto* keyBox = new QGroupBox(QStringLiteral("&Key fields (max. %1)").arg(reports::kMaxValidateKeys), this);
  auto* keyLayout = new QVBoxLayout(keyBox);
  keys_ = new QListWidget(keyBox);
  keys_->setObjectName(QStringLiteral("KeyList"));
  // Without mouse tracking, itemEntered would fire only while a mouse button is held down, and the
  // hint would not follow the pointer.
  keys_->setMouseTracking(true);
  keys_->setItemDelegate(new PictureAfterName(keys_));
  // Taking the list's own text colour keeps the key visible on light and dark palettes. It is
  // drawn once, so a palette change while the dialog is open does not recolour it.
  const QIcon key = KeyIcon(keys_->palette().color(QPalette::Text));
  // Items are added in the order of candidates_ and the list is not sorted. Sorting or filtering
  // it would break the match between row and index.
  for (const auto& c : candidates_) {
    auto* item = new QListWidgetItem(ToQt(c.name), keys_);
    if (c.keyInBoth) item->setIcon(key);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setToolTip(ToQt(c.name) + QStringLiteral(": ") + ToQt(c.label));
  }
  hint_ = new QLabel(keyBox);
  hint_->setObjectName(QStringLiteral("FieldHint"));
  keyLayout->addWidget(keys_);
  keyLayout->addWidget(hint_);
  // Connected only after the list is filled, because setting the icon, flags and check state of an
  // item also emits itemChanged.
  connect(keys_, &QListWidget::itemChanged, this, &TValDupForm::itemChanged);
  connect(keys_, &QListWidget::itemEntered, this, &TValDupForm::showField);
  connect(keys_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { showField(item); });
  middle->addWidget(keyBox, 1);

  auto* optionBox = new QGroupBox(QStringLiteral("&Options"), this);
  auto* optionLayout = new QVBoxLayout(optionBox);
  auto check = [&](const char* name, const QString& text, bool on) {
    auto* box = new QCheckBox(text, optionBox);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    optionLayout->addWidget(box);
    return box;
  };
  ignoreDeleted_ = check("IgnoreDeleted", QStringLiteral("Ignore &deleted records"), true);
  ignoreText_ = check("IgnoreText", QStringLiteral("Ignore &text fields"), false);
  ignoreCase_ = check("IgnoreCase", QStringLiteral("Ignore letter-&case in text fields"), false);
  typeDifferences_ = check("TypeDifferences", QStringLiteral("Report differences in field types"), false);
  ignoreMissing2_ = check("IgnoreMissing2", QStringLiteral("Ignore missing records in data file 2"), false);
  optionLayout->addStretch();
  // Letter case has no bearing once text fields are ignored, so the box is greyed out. Its tick is
  // kept, and options still reports it. The two starting states already agree, so nothing needs to
  // be set here.
  connect(ignoreText_, &QCheckBox::toggled, ignoreCase_, [this](bool on) { ignoreCase_->setEnabled(!on); });
  middle->addWidget(optionBox);
  layout->addLayout(middle);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Tr(3114));
  buttons->button(QDialogButtonBox::Cancel)->setText(Tr(3116));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Keeps tickOrder_ in step with the check boxes, without duplicates and with at most
// kMaxValidateKeys rows. The signal comes for other changes to an item too, so the check state is
// compared with what is already recorded.
void TValDupForm::itemChanged(QListWidgetItem* item) {
  const int row = keys_->row(item);
  auto it = std::find(tickOrder_.begin(), tickOrder_.end(), row);
  if (item->checkState() == Qt::Checked) {
    if (it != tickOrder_.end()) return;
    if (static_cast<int>(tickOrder_.size()) >= reports::kMaxValidateKeys) {
      // The refused tick is undone with signals blocked, so that this slot is not entered again.
      // tickOrder_ has not been touched at this point and still matches the boxes.
      QSignalBlocker block(keys_);
      item->setCheckState(Qt::Unchecked);
      core::ErrorMsg(ui_, core::Format("A maximum of %d can be selected.", {std::to_string(reports::kMaxValidateKeys)}));
      return;
    }
    tickOrder_.push_back(row);
  } else if (it != tickOrder_.end()) {
    // The remaining keys keep their order: ticking rows 4, 1 and 6 and then clearing 1 leaves 4,
    // 6. Ticking 1 again puts it last, giving 4, 6, 1.
    tickOrder_.erase(it);
  }
}

void TValDupForm::showField(QListWidgetItem* item) {
  // currentItemChanged passes null when the list has no current item; the last hint then stays.
  if (!item) return;
  const auto& c = candidates_[static_cast<std::size_t>(keys_->row(item))];
  hint_->setText(ToQt(c.name) + QStringLiteral(": ") + ToQt(c.label));
}

reports::ValidateOptions TValDupForm::options() const {
  reports::ValidateOptions o;
  o.ignoreDeleted = ignoreDeleted_->isChecked();
  o.ignoreText = ignoreText_->isChecked();
  o.ignoreCase = ignoreCase_->isChecked();
  o.reportTypeDifferences = typeDifferences_->isChecked();
  o.ignoreMissingInFile2 = ignoreMissing2_->isChecked();
  // Key names follow the order of ticking, not the order of the list: row 4 ticked before row 1
  // puts the name from row 4 first. Without ticks, keyFields gets no names.
  for (int row : tickOrder_) o.keyFields.push_back(candidates_[static_cast<std::size_t>(row)].name);
  return o;
}

}  // namespace quendra::app
