/*
 * Asks for the settings of a codebook: how many of the checks to show, which records and which
 * fields. The constructor builds the widgets from the default export options for the data file,
 * and options() lays the user's choices over a copy of those defaults. The dialog itself exports
 * nothing, and it passes the record range on as typed text.
 */
#include "app/codebook_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "core/values.h"

namespace quendra::app {

TCodebookForm::TCodebookForm(const core::TDatafileInfo& df, bool showAllChecks, QWidget* parent)
    : QDialog(parent), df_(df), defaults_(exchange::DefaultExportOptions(df, exchange::ExportKind::Codebook)) {
  setObjectName(QStringLiteral("TCodebookForm"));
  setWindowTitle(QStringLiteral("CODEBOOK"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;

  auto* checks = new QGroupBox(QStringLiteral("Codebook"), this);
  auto* checksLayout = new QVBoxLayout(checks);
  // Both radio buttons share one parent, which makes Qt treat them as an exclusive pair, so
  // checking one is enough.
  allChecks_ = new QRadioButton(QStringLiteral("Show &all checks"), checks);
  allChecks_->setObjectName(QStringLiteral("AllChecks"));
  basicChecks_ = new QRadioButton(QStringLiteral("Show only &basic checks"), checks);
  basicChecks_->setObjectName(QStringLiteral("BasicChecks"));
  (showAllChecks ? allChecks_ : basicChecks_)->setChecked(true);
  checksLayout->addWidget(allChecks_);
  checksLayout->addWidget(basicChecks_);
  left->addWidget(checks);

  auto* records = new QGroupBox(Tr(25652), this);
  auto* recordsLayout = new QVBoxLayout(records);
  allRecords_ = new QCheckBox(Tr(25654), records);
  allRecords_->setObjectName(QStringLiteral("AllRecords"));
  allRecords_->setChecked(true);
  auto* range = new QHBoxLayout;
  from_ = new QLineEdit(QStringLiteral("1"), records);
  from_->setObjectName(QStringLiteral("FromRecord"));
  // With 250 records the range starts out as 1 to 250.
  to_ = new QLineEdit(QString::number(df.NumRecords), records);
  to_->setObjectName(QStringLiteral("ToRecord"));
  auto* fromLabel = new QLabel(Tr(25656), records);
  fromLabel->setBuddy(from_);
  range->addWidget(fromLabel);
  range->addWidget(from_);
  range->addWidget(new QLabel(Tr(25658), records));
  range->addWidget(to_);
  recordsLayout->addWidget(allRecords_);
  recordsLayout->addLayout(range);
  auto enableRange = [this](bool all) {
    from_->setEnabled(!all);
    to_->setEnabled(!all);
  };
  // allRecords_ was ticked before the connection below, so its toggled signal has gone by and the
  // first state is set by hand.
  enableRange(true);
  connect(allRecords_, &QCheckBox::toggled, this, enableRange);
  left->addWidget(records);
  left->addStretch();
  layout->addLayout(left);

  auto* fieldsBox = new QGroupBox(Tr(25666), this);
  auto* fieldsLayout = new QVBoxLayout(fieldsBox);
  fields_ = new QListWidget(fieldsBox);
  fields_->setObjectName(QStringLiteral("FieldList"));
  for (int i : defaults_.fields) {
    const core::TeField& f = *df.FieldList[static_cast<std::size_t>(i)];
    auto* item = new QListWidgetItem(ToQt(core::Trim(f.FName)), fields_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    // Rows need not match field numbers: if the defaults list fields 0, 2 and 3, row 1 stands for
    // field 2. The number is kept as item data for options() to read.
    item->setData(Qt::UserRole, i);
    item->setToolTip(ToQt(core::Trim(f.FName)) + QStringLiteral(": ") + ToQt(core::Trim(f.FVariableLabel)));
  }
  fieldsLayout->addWidget(fields_);
  auto* tickRow = new QHBoxLayout;
  auto* all = new QPushButton(Tr(25668), fieldsBox);
  auto* none = new QPushButton(Tr(25670), fieldsBox);
  // Copied into both click handlers, since the local itself is gone when the constructor returns.
  auto tickAll = [this](Qt::CheckState state) {
    for (int r = 0; r < fields_->count(); ++r) fields_->item(r)->setCheckState(state);
  };
  connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Checked); });
  connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Unchecked); });
  tickRow->addWidget(all);
  tickRow->addWidget(none);
  fieldsLayout->addLayout(tickRow);
  auto* right = new QVBoxLayout;
  right->addWidget(fieldsBox, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Tr(3114));
  buttons->button(QDialogButtonBox::Cancel)->setText(Tr(3116));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  right->addWidget(buttons);
  layout->addLayout(right, 1);
}

exchange::ExportOptions TCodebookForm::options() const {
  // Starting from the defaults keeps the settings this dialog does not offer.
  exchange::ExportOptions o = defaults_;
  o.codebookAllChecks = allChecks_->isChecked();
  o.allRecords = allRecords_->isChecked();
  // The texts are copied even when allRecords is set and the two boxes are greyed out.
  o.fromRecord = FromQt(from_->text());
  o.toRecord = FromQt(to_->text());
  // Rebuilt in list order: with rows for fields 0, 2 and 3 and the middle one unticked, the result
  // is 0, 3. With no row ticked it is empty.
  o.fields.clear();
  for (int r = 0; r < fields_->count(); ++r)
    if (fields_->item(r)->checkState() == Qt::Checked) o.fields.push_back(fields_->item(r)->data(Qt::UserRole).toInt());
  return o;
}

}  // namespace quendra::app
