/*
 * Lets the user choose how data files A and B are combined into a new file C: by appending the
 * records on one tab or by merging on key fields on the other. Each change of tab or option passes
 * through pageChanged(), which rewrites the OK button and the explanation of what C will hold.
 * Nothing is combined here. OK only checks the result name and the keys, and request() turns the
 * controls into the exchange::AppendMergeRequest.
 */
#include "app/exchange/merge_form.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {
namespace {

// Hands the widget back with its own type, so it can be created, named and added to a layout in
// one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// Paths are compared without regard to case, which also works when the result does not exist yet.
// Links to one file are recognised by the canonical path, but only if both exist, since Qt gives
// an empty canonical path for a missing file. An empty name is not treated specially; accept()
// refuses an empty result name before it calls this.
bool SameFile(const QString& x, const QString& y) {
  const QFileInfo a(x), b(y);
  if (a.absoluteFilePath().compare(b.absoluteFilePath(), Qt::CaseInsensitive) == 0) return true;
  return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

// For letter A, name a.rec, 5 fields and 120 records the line reads "A: a.rec   5 fields, 120
// records". The numbers go to core::Format as strings although the pattern says %d.
QString FileLine(const QString& letter, const MergeFileInfo& f) {
  return QStringLiteral("%1: %2   ").arg(letter, QDir::toNativeSeparators(f.name)) +
         ToQt(core::Format("%d fields, %d records", {std::to_string(f.fields), std::to_string(f.records)}));
}

}  // namespace

TMergeForm::TMergeForm(core::Interaction& ui, const MergeFileInfo& a, const MergeFileInfo& b,
                       const QStringList& keyFields, QWidget* parent)
    : QDialog(parent), ui_(ui), a_(a), b_(b) {
  setObjectName(QStringLiteral("TMergeForm"));
  setWindowTitle(QStringLiteral("Append / merge data files"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Named(new QLabel(FileLine(QStringLiteral("A"), a), this), "FileALabel"));
  layout->addWidget(Named(new QLabel(FileLine(QStringLiteral("B"), b), this), "FileBLabel"));
  auto* resultRow = new QHBoxLayout;
  auto* resultLabel = new QLabel(QStringLiteral("&Resulting data file:"), this);
  result_ = Named(new QLineEdit(this), "ResultFileEdit");
  result_->setMinimumWidth(320);
  resultLabel->setBuddy(result_);
  resultRow->addWidget(resultLabel);
  resultRow->addWidget(result_, 1);
  layout->addLayout(resultRow);

  pages_ = Named(new QTabWidget(this), "MergePages");
  // The two append buttons are the only radio buttons with this page as parent, so Qt makes them
  // exclusive without a button group.
  auto* appendPage = new QWidget(pages_);
  auto* appendLayout = new QVBoxLayout(appendPage);
  appendSel_ = Named(new QRadioButton(QStringLiteral("Append &only data from fields in data file B\n"
                                                     "that also exists in data file A"), appendPage),
                     "AppendSelCheck");
  appendAll_ = Named(new QRadioButton(QStringLiteral("Append data from &all fields in data file B"), appendPage),
                     "AppendAllCheck");
  appendSel_->setChecked(true);
  appendLayout->addWidget(appendSel_);
  appendLayout->addWidget(appendAll_);
  appendLayout->addStretch(1);
  pages_->addTab(appendPage, QStringLiteral("Append"));

  auto* mergePage = new QWidget(pages_);
  auto* mergeLayout = new QHBoxLayout(mergePage);
  auto* mergeOptions = new QVBoxLayout;
  mergeSel_ = Named(new QRadioButton(QStringLiteral("Merge &only records from data file B\n"
                                                    "that match records in data file A"), mergePage),
                    "MergeSelCheck");
  mergeAll_ = Named(new QRadioButton(QStringLiteral("Merge &all records from data file B"), mergePage), "MergeAllCheck");
  auto* records = new QButtonGroup(mergePage);
  records->addButton(mergeSel_);
  records->addButton(mergeAll_);
  mergeSel_->setChecked(true);
  mergeOptions->addWidget(mergeSel_);
  mergeOptions->addWidget(mergeAll_);
  // The group box is the parent of the File A and File B buttons, which keeps them apart from the
  // record choice on the same page.
  auto* common = Named(new QGroupBox(QStringLiteral("Data in common fields taken from"), mergePage), "ComDataRadio");
  auto* commonLayout = new QHBoxLayout(common);
  commonA_ = Named(new QRadioButton(QStringLiteral("File A"), common), "ComDataRadioA");
  commonB_ = Named(new QRadioButton(QStringLiteral("File B"), common), "ComDataRadioB");
  commonA_->setChecked(true);
  commonLayout->addWidget(commonA_);
  commonLayout->addWidget(commonB_);
  mergeOptions->addWidget(common);
  mergeOptions->addStretch(1);
  mergeLayout->addLayout(mergeOptions, 1);
  auto* keyColumn = new QVBoxLayout;
  auto* keyLabel = new QLabel(QStringLiteral("&Select key field(s)"), mergePage);
  keys_ = Named(new QListWidget(mergePage), "FieldSelectList1");
  keyLabel->setBuddy(keys_);
  // Creating an item with the list as parent also adds it. The check state has to be set once,
  // because Qt draws no check box for an item that has none.
  for (const QString& name : keyFields) {
    auto* item = new QListWidgetItem(name, keys_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Connected after the list is filled, so the initial unticked states do not call keyTicked().
  connect(keys_, &QListWidget::itemChanged, this, &TMergeForm::keyTicked);
  keyColumn->addWidget(keyLabel);
  keyColumn->addWidget(keys_, 1);
  mergeLayout->addLayout(keyColumn);
  pages_->addTab(mergePage, QStringLiteral("Merge"));
  layout->addWidget(pages_, 1);

  // What C will hold under the chosen option.
  explanation_ = Named(new QLabel(this), "ExplanationLabel");
  explanation_->setWordWrap(true);
  explanation_->setFrameShape(QFrame::StyledPanel);
  // Room for three lines plus a small margin, so a shorter explanation does not shrink the panel.
  explanation_->setMinimumHeight(explanation_->fontMetrics().lineSpacing() * 3 + 8);
  layout->addWidget(explanation_);
  // Both buttons of a pair emit toggled when the choice moves, so pageChanged() runs twice; it
  // only sets texts from the current state, and the second run gives the final result.
  for (QRadioButton* r : {appendSel_, appendAll_, mergeSel_, mergeAll_, commonA_, commonB_})
    connect(r, &QRadioButton::toggled, this, &TMergeForm::pageChanged);
  connect(pages_, &QTabWidget::currentChanged, this, &TMergeForm::pageChanged);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QStringLiteral("Append"), QDialogButtonBox::AcceptRole);
  ok_->setObjectName(QStringLiteral("OKBtn"));
  ok_->setDefault(true);
  buttons->addButton(Tr(3116), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TMergeForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  pages_->setCurrentIndex(0);
  // Called by hand because the first tab is already current and setCurrentIndex(0) then emits
  // nothing. It has to come after ok_ and explanation_ are created, as it writes to both.
  pageChanged();
}

// The indexes follow the order of the addTab() calls: 0 is Append and 1 is Merge. mergePage()
// relies on the same order, and the current tab is the only record of the chosen mode.
void TMergeForm::setMergePage(bool merge) { pages_->setCurrentIndex(merge ? 1 : 0); }
bool TMergeForm::mergePage() const { return pages_->currentIndex() == 1; }

// Looks only at the options of the current tab; those of the other tab keep their state but do not
// affect the text.
void TMergeForm::pageChanged() {
  const bool merge = mergePage();
  ok_->setText(merge ? QStringLiteral("Merge") : QStringLiteral("Append"));
  QString text;
  if (!merge)
    text = appendAll_->isChecked()
               ? QStringLiteral("C: the records of A, then the records of B, with the fields of A followed by "
                                "the fields that only B has.")
               : QStringLiteral("C: the records of A, then the records of B, with the fields of A only; "
                                "the fields that only B has are left out.");
  else
    text = (mergeAll_->isChecked()
                ? QStringLiteral("C: every record of A joined with the record of B that has the same key, "
                                 "then the records of B that match no record of A.")
                : QStringLiteral("C: every record of A joined with the record of B that has the same key; "
                                 "records of B that match no record of A are left out.")) +
           (commonB_->isChecked() ? QStringLiteral(" Common fields (except keys) take B's data.")
                                  : QStringLiteral(" Common fields take A's data."));
  explanation_->setText(text);
}

// Gives the keys in the order of the list, not in the order they were ticked.
QStringList TMergeForm::tickedKeys() const {
  QStringList list;
  for (int i = 0; i < keys_->count(); ++i)
    if (keys_->item(i)->checkState() == Qt::Checked) list << keys_->item(i)->text();
  return list;
}

// Runs after the tick has been made, so the count includes the new one: kMaxKeys ticks are
// accepted and the next is taken back. Unticking emits itemChanged again, and that nested call
// returns at the first test.
void TMergeForm::keyTicked(QListWidgetItem* item) {
  if (item->checkState() != Qt::Checked || tickedKeys().size() <= kMaxKeys) return;
  core::ErrorMsg(ui_, core::Format("A maximum of %d can be selected.", {std::to_string(kMaxKeys)}));
  item->setCheckState(Qt::Unchecked);
}

// Can be called at any time and checks nothing. The options of both tabs are filled in, with
// r.merge telling which apply, but the keys are passed only for a merge. The result name is made
// absolute against the current directory.
exchange::AppendMergeRequest TMergeForm::request() const {
  exchange::AppendMergeRequest r;
  r.fileA = PathFromQt(a_.name);
  r.fileB = PathFromQt(b_.name);
  r.fileC = PathFromQt(QFileInfo(result_->text().trimmed()).absoluteFilePath());
  r.merge = mergePage();
  r.appendAllFields = appendAll_->isChecked();
  r.mergeAllRecords = mergeAll_->isChecked();
  r.commonFromB = commonB_->isChecked();
  if (r.merge)
    for (const QString& k : tickedKeys()) r.keyFields.push_back(FromQt(k));
  return r;
}

// The checks run from the name to the keys to the disk, and the first that fails leaves the dialog
// open with the focus on the control to correct.
void TMergeForm::accept() {
  QString name = result_->text().trimmed();
  if (name.isEmpty()) {
    core::ErrorMsg(ui_, "Please enter the name of the resulting data file");
    result_->setFocus();
    return;
  }
  // "all" and "all." both become "all.rec". The completed name goes back into the box because
  // request() reads it from there.
  if (QFileInfo(name).suffix().isEmpty()) {
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    name += QStringLiteral(".rec");
    result_->setText(name);
  }
  // C's check and notes files are named after it: any other extension could
  // make one of them C itself.
  if (QFileInfo(name).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) != 0) {
    core::ErrorMsg(ui_, "The resulting data file must have the extension .REC");
    result_->setFocus();
    return;
  }
  // A and B are compared with each other as well, so one file cannot be combined with itself.
  if (SameFile(name, a_.name) || SameFile(name, b_.name) || SameFile(a_.name, b_.name)) {
    core::ErrorMsg(ui_, "The three data files must be DIFFERENT files");
    result_->setFocus();
    return;
  }
  // An append needs no keys, so ticks left on the hidden tab are ignored. The upper limit is
  // checked again here although keyTicked() already enforces it while ticking.
  if (mergePage()) {
    const qsizetype n = tickedKeys().size();
    if (n == 0 || n > kMaxKeys) {
      core::ErrorMsg(ui_, n == 0 ? "Please select one or more key fields" : "A maximum of three key fields can be selected");
      keys_->setFocus();
      return;
    }
  }
  const QFileInfo info(name);
  // An existing file needs the user's consent. For a new one, its folder must exist and be
  // writable, so a mistyped folder is reported now and not once the work has begun.
  if (info.exists()) {
    // Confirmed here; the old file is replaced only once C is complete.
    if (core::WarningDlg(ui_, core::Format(core::GetText(21500), {PathFromQt(name)})) != core::mbOK) {
      result_->setFocus();
      return;
    }
  } else if (!QFileInfo(info.absolutePath()).isDir() || !QFileInfo(info.absolutePath()).isWritable()) {
    core::ErrorMsg(ui_, core::Format("A data file with the name %s cannot be created.", {PathFromQt(name)}));
    result_->setFocus();
    return;
  }
  // Closes with the accepted result. The controls keep their values, so request() can still be
  // read afterwards.
  QDialog::accept();
}

}  // namespace quendra::app
