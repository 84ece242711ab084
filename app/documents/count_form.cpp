/*
 * Builds the dialog that gathers data files and the one field to count by. files_ is the list that
 * counts, and refresh rebuilds both lists on screen from it after an addition or removal. Names
 * from the browse button go through the name box and addTyped, just as typed ones do. accept
 * checks the files, the common fields and the chosen field, in that order, before the dialog may
 * close.
 */
#include "app/documents/count_form.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "app/common/qt_text.h"
#include "core/text/texts.h"

namespace quendra::app {

TCountForm::TCountForm(core::Interaction& ui, const QString& startFolder,
                       std::function<QStringList(const QString& folder)> browse, QWidget* parent)
    : QDialog(parent), ui_(ui), folder_(startFolder), browse_(std::move(browse)) {
  setObjectName(QStringLiteral("TCountForm"));
  setWindowTitle(QStringLiteral("Count records by field"));
  auto* grid = new QGridLayout(this);
  auto* nameLabel = new QLabel(QStringLiteral("&Enter filename(s)"), this);
  names_ = new QLineEdit(this);
  names_->setObjectName(QStringLiteral("FilenameEdit"));
  nameLabel->setBuddy(names_);
  auto* browseButton = new QPushButton(QStringLiteral("..."), this);
  browseButton->setObjectName(QStringLiteral("BrowseButton"));
  auto* add = new QPushButton(QStringLiteral("&Add to list"), this);
  add->setObjectName(QStringLiteral("AddButton"));
  auto* remove = new QPushButton(QStringLiteral("&Remove from list"), this);
  remove->setObjectName(QStringLiteral("RemoveButton"));
  auto* evalLabel = new QLabel(QStringLiteral("&Files to evaluate"), this);
  evalList_ = new QListWidget(this);
  evalList_->setObjectName(QStringLiteral("EvalList"));
  evalList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  evalLabel->setBuddy(evalList_);
  auto* fieldLabel = new QLabel(QStringLiteral("Fiel&d to evaluate"), this);
  fieldList_ = new QListWidget(this);
  fieldList_->setObjectName(QStringLiteral("FieldList"));
  fieldLabel->setBuddy(fieldList_);

  grid->addWidget(nameLabel, 0, 0, 1, 3);
  grid->addWidget(names_, 1, 0, 1, 2);
  grid->addWidget(browseButton, 1, 2);
  grid->addWidget(add, 2, 0);
  grid->addWidget(remove, 2, 1);
  grid->addWidget(evalLabel, 3, 0, 1, 2);
  grid->addWidget(fieldLabel, 3, 2);
  grid->addWidget(evalList_, 4, 0, 1, 2);
  grid->addWidget(fieldList_, 4, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Tr(3114));
  buttons->button(QDialogButtonBox::Cancel)->setText(Tr(3116));
  grid->addWidget(buttons, 5, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  connect(add, &QPushButton::clicked, this, &TCountForm::addTyped);
  connect(names_, &QLineEdit::returnPressed, this, &TCountForm::addTyped);
  connect(remove, &QPushButton::clicked, this, &TCountForm::removeSelected);
  connect(browseButton, &QPushButton::clicked, this, [this] {
    // The browse function may be unset, and then the button does nothing.
    if (!browse_) return;
    const QStringList chosen = browse_(folder_);
    if (chosen.isEmpty()) return;
    folder_ = QFileInfo(chosen.last()).absolutePath();
    // The chosen paths become one comma-separated text, as if typed: a.rec and b.rec give
    // "a.rec,b.rec", which addTyped hands to files_.add in one call.
    names_->setText(chosen.join(QLatin1Char(',')));
    addTyped();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &TCountForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TCountForm::addTyped() {
  if (names_->text().trimmed().isEmpty()) return;
  // The box is cleared only when add succeeds, so a refused text stays there to be corrected.
  if (files_.add(ui_, PathFromQt(names_->text()))) names_->clear();
  // The next browse starts in the folder of the last file in the list.
  if (!files_.files().empty()) folder_ = QFileInfo(PathToQt(files_.files().back())).absolutePath();
  refresh();
}

void TCountForm::removeSelected() {
  std::vector<int> rows;
  // evalList_ is filled in the order of files_, so a row number there is also an index into
  // files_. The rows are collected before refresh, which deletes the items.
  for (QListWidgetItem* item : evalList_->selectedItems()) rows.push_back(evalList_->row(item));
  files_.remove(rows);
  refresh();
}

void TCountForm::refresh() {
  // Read before the lists are cleared, because clearing loses the selection. The field is selected
  // again below if it is still common to the files; if not, no field is chosen.
  const QString chosen = field();
  evalList_->clear();
  for (const auto& f : files_.files()) evalList_->addItem(PathToQt(f));
  fieldList_->clear();
  for (const auto& name : files_.commonFields()) {
    fieldList_->addItem(ToQt(name));
    if (ToQt(name) == chosen) fieldList_->setCurrentRow(fieldList_->count() - 1);
  }
}

QString TCountForm::field() const {
  QListWidgetItem* item = fieldList_->currentItem();
  // The current item only marks the keyboard position and need not be selected, so both are
  // checked. An empty string means no field is chosen.
  return item && item->isSelected() ? item->text() : QString();
}

void TCountForm::accept() {
  if (files_.files().empty()) {
    core::ErrorMsg(ui_, "No files selected for evaluation");
    return;
  }
  if (files_.commonFields().empty()) {
    core::ErrorMsg(ui_, "No fields common to all the files were found");
    return;
  }
  if (field().isEmpty()) {
    // A single common field is taken without asking; setCurrentRow also selects it, so field()
    // returns it afterwards. With several, the user is warned and the dialog stays open.
    if (fieldList_->count() == 1) {
      fieldList_->setCurrentRow(0);
    } else {
      core::ShowMessageDlg(ui_, "Select field to evaluate", core::MsgKind::Warning, core::mbOK);
      return;
    }
  }
  QDialog::accept();
}

}  // namespace quendra::app
