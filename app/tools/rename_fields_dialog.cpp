/*
 * Shows the fields in a grid where only the third column, the new name, can be edited. Each change
 * reruns check, which shows the first error and switches OK off while there is one. After the
 * dialog is accepted, renames gives the old and new names of the fields whose new name was filled
 * in.
 */
#include "app/tools/rename_fields_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "core/text/texts.h"
#include "core/tools/rename_fields.h"
#include "core/values/values.h"

namespace quendra::app {

RenameFieldsDialog::RenameFieldsDialog(const core::TDatafileInfo& df, QWidget* parent) : QDialog(parent), df_(df) {
  setWindowTitle(ToQt(core::Format(core::GetText(23800), {df.RecFileName})));
  // Question fields get no grid row, so rows_ maps each grid row to its index in FieldList. With
  // question, A, question, B it holds 1 and 3, and grid row 1 stands for FieldList[3].
  for (std::size_t i = 0; i < df.FieldList.size(); ++i)
    if (df.FieldList[i]->Felttype != core::ftQuestion) rows_.push_back(i);
  grid_ = new QTableWidget(static_cast<int>(rows_.size()), 3, this);
  grid_->setObjectName(QStringLiteral("renameGrid"));
  grid_->setHorizontalHeaderLabels({Tr(23802), QString(), Tr(23804)});
  grid_->verticalHeader()->hide();
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const core::TeField& f = *df.FieldList[rows_[static_cast<std::size_t>(r)]];
    auto* name = new QTableWidgetItem(ToQt(core::Trim(f.FName)));
    auto* label = new QTableWidgetItem(ToQt(f.FVariableLabel));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    label->setFlags(label->flags() & ~Qt::ItemIsEditable);
    grid_->setItem(r, 0, name);
    grid_->setItem(r, 1, label);
    grid_->setItem(r, 2, new QTableWidgetItem());
  }
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("renameError"));
  error_->setStyleSheet(QStringLiteral("color: #b00000"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the grid is filled and after error_ and ok_ are set, because setItem would
  // otherwise call check for every cell while those are not ready.
  connect(grid_, &QTableWidget::itemChanged, this, [this] { check(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addWidget(error_);
  layout->addWidget(buttons);
  resize(520, 420);
}

// The result runs parallel to FieldList, not to the grid: question fields keep an empty name, and
// callers index it with the values in rows_.
std::vector<std::string> RenameFieldsDialog::newNames() const {
  std::vector<std::string> names(df_.FieldList.size());
  for (int r = 0; r < grid_->rowCount(); ++r)
    if (QTableWidgetItem* item = grid_->item(r, 2)) names[rows_[static_cast<std::size_t>(r)]] = FromQt(item->text());
  return names;
}

std::string RenameFieldsDialog::firstError() const {
  std::vector<std::string> names = newNames();
  for (std::size_t row : rows_) {
    // Gets the whole list of names as well as the field's index, so a name can be judged against
    // the others.
    std::string error = core::NewFieldNameError(df_, names, row);
    if (!error.empty()) return error;
  }
  return {};
}

std::map<std::string, std::string> RenameFieldsDialog::renames() const {
  std::map<std::string, std::string> out;
  std::vector<std::string> names = newNames();
  // A blank or all-space new name means the field keeps its name and is left out. Old and new
  // names are both trimmed.
  for (std::size_t row : rows_)
    if (!core::Trim(names[row]).empty()) out[core::Trim(df_.FieldList[row]->FName)] = core::Trim(names[row]);
  return out;
}

void RenameFieldsDialog::check() {
  std::string error = firstError();
  error_->setText(ToQt(error));
  ok_->setEnabled(error.empty());
}

// The button box is connected to QDialog::accept, which is virtual, so OK arrives here. Testing
// again also covers a call that does not come from the button, which check may have disabled.
void RenameFieldsDialog::accept() {
  check();
  if (!firstError().empty()) return;
  QDialog::accept();
}

}  // namespace quendra::app
