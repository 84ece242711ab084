/*
 * Builds the dialog that collects and checks the options of an export, a data list or a codebook.
 * Both pages are built in full for every kind and filled from the initial options; the mode step
 * then hides what the kind doesn't use, so reading the options back can rely on each widget being
 * there. OK reads the widgets into a fresh set of options and has it validated. A failure moves
 * the focus to the part at fault and keeps the dialog open, while success stores the validated set
 * as the new starting point, which is what the caller reads after the dialog closes.
 */
#include "app/exchange/export_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_validation.h"
#include "exchange/record_filter.h"

namespace quendra::app {
namespace {

using exchange::ExportKind;

// Turns the tildes of a numbered text into blanks: "a~b" becomes "a b".
QString Plain(QString text) { return text.replace(QLatin1Char('~'), QLatin1Char(' ')); }

// Hands the widget back with its own type, so that it can be made, named and stored in one
// expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// The order of the rows is the order in which the menu actions are made. The table has static
// storage, so pointers and spans into it stay valid for the whole run.
constexpr NativeExportTexts kNativeExports[] = {
    {ExportKind::Sav, "SPSS system file (.sav)", "Export data file to SPSS system file", "SPSS system file (*.sav)"},
    {ExportKind::Dta118, "Stata 14 and later (.dta)", "Export data file to Stata 14 file (format 118)",
     "Stata data file (*.dta)"},
    {ExportKind::Xpt, "SAS transport file (.xpt)", "Export data file to SAS transport file", "SAS transport file (*.xpt)"},
    {ExportKind::Xlsx, "Excel workbook (.xlsx)", "Export data file to Excel workbook", "Excel workbook (*.xlsx)"},
};

// The browse filter entry of `kind`, with the extension pattern as Qt wants it.
QString BrowseFilter(ExportKind kind) {
  if (const NativeExportTexts* native = FindNativeExport(kind)) return QString::fromUtf8(native->browseFilter);
  return Plain(Tr(exchange::KindInfo(kind).browseFilterText));
}

}  // namespace

std::span<const NativeExportTexts> NativeExports() { return kNativeExports; }

// Null means that the kind is not a native export; the callers here then fall back to the numbered
// texts.
const NativeExportTexts* FindNativeExport(ExportKind kind) {
  for (const NativeExportTexts& n : kNativeExports)
    if (n.kind == kind) return &n;
  return nullptr;
}

// Builds the records page before the options page, because later code addresses them as tabs 0 and
// 1. The mode is applied last, since it shows and hides widgets that both pages must have created.
TExportForm::TExportForm(core::Interaction& ui, ExportKind kind, const core::TDatafileInfo& df,
                         const exchange::ExportOptions& initial, QWidget* parent)
    : QDialog(parent), ui_(ui), kind_(kind), df_(df), initial_(initial) {
  setObjectName(QStringLiteral("TExportForm"));
  pages_ = new QTabWidget(this);
  pages_->addTab(buildRecordsPage(), Tr(25824));
  optionsPage_ = buildOptionsPage();
  pages_->addTab(optionsPage_, Tr(25826));
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Tr(3114), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  buttons->addButton(Tr(3116), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
  // Goes to this class's accept(), so the options are validated before the dialog can close with
  // OK.
  connect(buttons, &QDialogButtonBox::accepted, this, &TExportForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
  applyMode();
}

QWidget* TExportForm::buildRecordsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);

  fileGroup_ = Named(new QGroupBox(Tr(25650), page), "FileGroup");
  auto* fileRow = new QHBoxLayout(fileGroup_);
  fileEdit_ = Named(new QLineEdit(PathToQt(initial_.outputFile), fileGroup_), "ExportFilenameEdit");
  auto* browse = Named(new QPushButton(Tr(25828), fileGroup_), "BrowseBtn");
  fileRow->addWidget(fileEdit_, 1);
  fileRow->addWidget(browse);
  connect(browse, &QPushButton::clicked, this, [this] {
    const exchange::ExportKindInfo& info = exchange::KindInfo(kind_);
    const QString ext = QString::fromLatin1(info.defaultExtension);
    QString filter = BrowseFilter(kind_) + QStringLiteral(";;") + Plain(Tr(2112));
    QString start = fileEdit_->text();
    // A name without the extension of this kind isn't proposed, only its folder. With .txt as the
    // extension, /data/a.txt is proposed whole, but /data/a.csv starts the dialog in /data.
    if (!start.endsWith(ext, Qt::CaseInsensitive)) start = QFileInfo(start).absolutePath();
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), start, filter, nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    // Cancelling leaves the field alone. A name without a suffix gets the default extension, so
    // /data/out becomes /data/out.txt when that is .txt; a suffix the user typed is kept.
    if (!chosen.isEmpty()) fileEdit_->setText(QFileInfo(chosen).suffix().isEmpty() ? chosen + ext : chosen);
  });
  layout->addWidget(fileGroup_);

  auto* records = new QGroupBox(Tr(25652), page);
  auto* grid = new QVBoxLayout(records);
  allRecords_ = Named(new QRadioButton(Tr(25654), records), "AllRecordsCheck");
  selRecords_ = Named(new QRadioButton(Tr(25656), records), "SelRecordsCheck");
  fromEdit_ = Named(new QLineEdit(ToQt(initial_.fromRecord), records), "FromRecEdit");
  toEdit_ = Named(new QLineEdit(ToQt(initial_.toRecord), records), "ToRecEdit");
  auto* range = new QHBoxLayout;
  range->addWidget(selRecords_);
  range->addWidget(fromEdit_);
  range->addWidget(new QLabel(Tr(25658), records));
  range->addWidget(toEdit_);
  grid->addWidget(allRecords_);
  grid->addLayout(range);
  (initial_.allRecords ? allRecords_ : selRecords_)->setChecked(true);
  // Typing a range chooses it.
  for (QLineEdit* e : {fromEdit_, toEdit_})
    connect(e, &QLineEdit::textEdited, this, [this] { selRecords_->setChecked(true); });
  skipDeleted_ = Named(new QCheckBox(Tr(25660), records), "SkipDeletedCheck");
  skipDeleted_->setChecked(initial_.skipDeleted);
  grid->addWidget(skipDeleted_);
  useFilter_ = Named(new QCheckBox(Tr(25662), records), "UseFilterCheck");
  useFilter_->setChecked(initial_.useFilter);
  filterEdit_ = Named(new QLineEdit(ToQt(initial_.filterText), records), "FilterEdit");
  // Lets eventFilter() notice when the focus leaves the filter.
  filterEdit_->installEventFilter(this);
  // textEdited comes from the user's typing alone, so a filter text set by code would not tick the
  // box.
  connect(filterEdit_, &QLineEdit::textEdited, this, [this] { useFilter_->setChecked(true); });
  grid->addWidget(useFilter_);
  grid->addWidget(filterEdit_);
  indexOrder_ = Named(new QCheckBox(Tr(25664), records), "chkExpSortIndex");
  indexOrder_->setChecked(initial_.useIndexOrder);
  grid->addWidget(indexOrder_);
  layout->addWidget(records);

  auto* fields = new QGroupBox(Tr(25666), page);
  auto* fieldsLayout = new QVBoxLayout(fields);
  fieldList_ = Named(new QListWidget(fields), "FieldCheckList");
  // Without mouse tracking itemEntered would come only while a mouse button is held, and the hint
  // below the list would not follow the pointer.
  fieldList_->setMouseTracking(true);
  // Question fields get no row, so rows and FieldList positions drift apart; fieldNumbers_ maps a
  // row back to its position. If field 1 of fields 0, 1 and 2 is a question, rows 0 and 1 hold 0
  // and 2. Rows must therefore not be sorted, added or removed without changing fieldNumbers_ in
  // step.
  for (std::size_t i = 0; i < df_.FieldList.size(); ++i) {
    const core::TeField& f = *df_.FieldList[i];
    if (f.Felttype == core::ftQuestion) continue;
    auto* item = new QListWidgetItem(ToQt(core::Trim(f.FName)), fieldList_);
    // The initial fields are FieldList positions, not rows, so the comparison uses i.
    const bool ticked = std::find(initial_.fields.begin(), initial_.fields.end(), static_cast<int>(i)) !=
                        initial_.fields.end();
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    fieldNumbers_.push_back(static_cast<int>(i));
  }
  fieldHint_ = Named(new QLabel(fields), "FieldHint");
  connect(fieldList_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
    const core::TeField& f = *df_.FieldList[static_cast<std::size_t>(fieldNumbers_[static_cast<std::size_t>(
        fieldList_->row(item))])];
    const std::string label = core::Trim(f.FVariableLabel);
    QString text = ToQt(core::Trim(f.FName)) + QStringLiteral(": ") + ToQt(label);
    const QFontMetrics metrics(fieldHint_->font());
    // The text is cut to the label's current width, but never to less than 40 pixels, so that a
    // very narrow label still shows something.
    fieldHint_->setText(metrics.elidedText(text, Qt::ElideRight, std::max(40, fieldHint_->width())));
  });
  auto* allNone = new QHBoxLayout;
  auto* all = Named(new QPushButton(Tr(25668), fields), "AllBtn");
  auto* none = Named(new QPushButton(Tr(25670), fields), "NoneBtn");
  connect(all, &QPushButton::clicked, this, [this] { setAllFields(true); });
  connect(none, &QPushButton::clicked, this, [this] { setAllFields(false); });
  allNone->addWidget(all);
  allNone->addWidget(none);
  allNone->addStretch(1);
  fieldsLayout->addWidget(fieldList_, 1);
  fieldsLayout->addWidget(fieldHint_);
  fieldsLayout->addLayout(allNone);
  layout->addWidget(fields, 1);
  return page;
}

// Makes the option groups of all kinds, whichever one the dialog is for. Signals are connected
// after the starting values are set, so filling the widgets doesn't set off their handlers.
QWidget* TExportForm::buildOptionsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);

  textGroup_ = Named(new QGroupBox(Tr(25672), page), "TextGroup");
  auto* text = new QVBoxLayout(textGroup_);
  auto* sepRow = new QHBoxLayout;
  sepRow->addWidget(new QLabel(Tr(25674), textGroup_));
  separatorCombo_ = Named(new QComboBox(textGroup_), "FieldSepCombo");
  separatorCombo_->addItems({QStringLiteral(" ; "), QStringLiteral(" , "), QStringLiteral("TAB"), QStringLiteral("Other")});
  // Entries show the character between blanks, so ';' is looked up as " ; "; the tab character has
  // the word TAB instead.
  const QString initialSep = initial_.separator == '\t' ? QStringLiteral("TAB")
                                                        : QStringLiteral(" %1 ").arg(QLatin1Char(initial_.separator));
  // A separator outside the standard list, such as '|', is added at position 3, just ahead of
  // "Other". This must come before the selection below, which would otherwise find no entry and
  // select nothing.
  if (separatorCombo_->findText(initialSep) < 0) separatorCombo_->insertItem(3, initialSep);
  separatorCombo_->setCurrentIndex(separatorCombo_->findText(initialSep));
  separatorCombo_->installEventFilter(this);
  sepRow->addWidget(separatorCombo_);
  text->addLayout(sepRow);
  separatorPrompt_ = Named(new QLabel(textGroup_), "SeparatorPrompt");
  text->addWidget(separatorPrompt_);
  connect(separatorCombo_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    // While the flag is set, eventFilter() takes the next key pressed in the combo box as the
    // separator. Choosing a different entry clears the flag and the prompt.
    waitingForSeparator_ = t == QLatin1String("Other");
    separatorPrompt_->setText(waitingForSeparator_ ? Tr(25680) : QString());
    if (waitingForSeparator_) separatorCombo_->setFocus();
  });
  qualifier_ = Named(new QCheckBox(Tr(25676), textGroup_), "UseTextIdentifierCheck");
  qualifier_->setChecked(initial_.textQualifier);
  namesFirst_ = Named(new QCheckBox(Tr(25678), textGroup_), "NamesInFirstLineCheck");
  namesFirst_->setChecked(initial_.namesInFirstLine);
  text->addWidget(qualifier_);
  text->addWidget(namesFirst_);
  layout->addWidget(textGroup_);

  stataGroup_ = Named(new QGroupBox(Tr(25696), page), "StataGroup");
  auto* stata = new QVBoxLayout(stataGroup_);
  stataVersion_ = Named(new QComboBox(stataGroup_), "StataVerCombo");
  for (int n : {25682, 25684, 25686, 25688}) stataVersion_->addItem(Tr(n));
  const int v = initial_.stataVersion;
  // Versions 4, 7 and 8 select entries 0, 2 and 3; 6 and any unlisted value select entry 1. The
  // array in options() reverses this and must keep the same order.
  stataVersion_->setCurrentIndex(v == 4 ? 0 : v == 7 ? 2 : v == 8 ? 3 : 1);
  stata->addWidget(stataVersion_);
  stata->addWidget(new QLabel(Tr(25698), stataGroup_));
  stataCase_ = new QButtonGroup(stataGroup_);
  // The button ids 0, 1 and 2 are themselves the values of stataNameCase, so options() can store
  // the checked id directly.
  int id = 0;
  for (int n : {25690, 25692, 25694}) {
    auto* r = new QRadioButton(Tr(n), stataGroup_);
    r->setObjectName(QStringLiteral("StataLetterCaseRadio%1").arg(id));
    stataCase_->addButton(r, id++);
    stata->addWidget(r);
  }
  const int c = initial_.stataNameCase;
  // A value other than 0 or 2 falls back to button 1, so one button is checked from the start.
  stataCase_->button(c == 0 ? 0 : c == 2 ? 2 : 1)->setChecked(true);
  layout->addWidget(stataGroup_);

  listGroup_ = Named(new QGroupBox(Tr(25800), page), "ListGroup");
  auto* list = new QVBoxLayout(listGroup_);
  auto* dims = new QHBoxLayout;
  dims->addWidget(new QLabel(Tr(25802), listGroup_));
  widthEdit_ = Named(new QLineEdit(QString::number(initial_.listWidth), listGroup_), "WidthEdit");
  // The validator keeps letters out but still lets the field be emptied, so readers of the width
  // must check the conversion.
  widthEdit_->setValidator(new QIntValidator(0, 99999, widthEdit_));
  dims->addWidget(widthEdit_);
  dims->addWidget(new QLabel(Tr(25804), listGroup_));
  columnsEdit_ = Named(new QSpinBox(listGroup_), "ColEdit");
  columnsEdit_->setRange(1, 9999);
  columnsEdit_->setValue(std::max(1, initial_.listColumns));
  dims->addWidget(columnsEdit_);
  list->addLayout(dims);
  columnWidth_ = Named(new QLabel(listGroup_), "ColumnWidthLabel");
  list->addWidget(columnWidth_);
  listLabels_ = Named(new QCheckBox(Tr(25806), listGroup_), "WriteLabelsCheckBox");
  listLabels_->setChecked(initial_.listLabels);
  listSkip_ = Named(new QCheckBox(Tr(25808), listGroup_), "ListSkipDeletedCheck");
  // Both skip boxes start from the same option; options() later reads the one that belongs to the
  // kind.
  listSkip_->setChecked(initial_.skipDeleted);
  list->addWidget(listLabels_);
  list->addWidget(listSkip_);
  connect(widthEdit_, &QLineEdit::textChanged, this, &TExportForm::updateColumnWidth);
  connect(columnsEdit_, &QSpinBox::valueChanged, this, &TExportForm::updateColumnWidth);
  layout->addWidget(listGroup_);

  codebookGroup_ = Named(new QGroupBox(Tr(25818), page), "CodebookGroup");
  auto* codebook = new QVBoxLayout(codebookGroup_);
  basicChecks_ = Named(new QRadioButton(Tr(25820), codebookGroup_), "OnlyBasicChecksRadio");
  allChecks_ = Named(new QRadioButton(Tr(25822), codebookGroup_), "AllChecksRadio");
  (initial_.codebookAllChecks ? allChecks_ : basicChecks_)->setChecked(true);
  codebook->addWidget(basicChecks_);
  codebook->addWidget(allChecks_);
  layout->addWidget(codebookGroup_);
  layout->addStretch(1);
  // The initial values were set before the signals were connected, so the label needs this first
  // update.
  updateColumnWidth();
  return page;
}

void TExportForm::applyMode() {
  const exchange::ExportKindInfo& info = exchange::KindInfo(kind_);
  const QString file = ToQt(core::Trim(df_.RecFileName).substr(df_.RecFileName.find_last_of('/') + 1));
  // The first match gives the title: a native export's own caption, then the kind's numbered text,
  // then the special cases for list and codebook, and last a general text.
  if (const NativeExportTexts* native = FindNativeExport(kind_)) setWindowTitle(QString::fromUtf8(native->caption));
  else if (info.captionText != 0) setWindowTitle(Tr(info.captionText));
  else if (kind_ == ExportKind::ListData) setWindowTitle(ToQt(core::Format(core::GetText(25816), {FromQt(file)})));
  else if (kind_ == ExportKind::Codebook) setWindowTitle(QStringLiteral("CODEBOOK"));  // no numbered text of its own
  else setWindowTitle(Tr(25646));
  // Kinds that write no file are reports, so they need no file name but do get the options page.
  const bool reportMode = !exchange::WritesFile(kind_);
  fileGroup_->setVisible(!reportMode);
  textGroup_->setVisible(kind_ == ExportKind::Text);
  stataGroup_->setVisible(kind_ == ExportKind::Stata);
  listGroup_->setVisible(kind_ == ExportKind::ListData);
  listGroup_->setEnabled(kind_ == ExportKind::ListData);
  codebookGroup_->setVisible(kind_ == ExportKind::Codebook);
  codebookGroup_->setEnabled(kind_ == ExportKind::Codebook);
  // The list has its own "Skip deleted records" among its options; the
  // codebook always leaves deleted records out and applies no filter.
  const bool codebook = kind_ == ExportKind::Codebook;
  skipDeleted_->setVisible(kind_ != ExportKind::ListData && !codebook);
  useFilter_->setVisible(!codebook);
  filterEdit_->setVisible(!codebook);
  const bool options = kind_ == ExportKind::Text || kind_ == ExportKind::Stata || reportMode;
  // Tab 1 is the options page. It is hidden for kinds that write a file and are neither Text nor
  // Stata, since none of its groups would be visible.
  pages_->setTabVisible(1, options);
}

exchange::ExportOptions TExportForm::options() const {
  // Starting from the initial options carries along values that have no widget here, such as
  // nameCase.
  exchange::ExportOptions o = initial_;
  o.outputFile = PathFromQt(fileEdit_->text());
  o.allRecords = allRecords_->isChecked();
  o.fromRecord = FromQt(fromEdit_->text());
  o.toRecord = FromQt(toEdit_->text());
  o.skipDeleted = kind_ == ExportKind::ListData ? listSkip_->isChecked() : skipDeleted_->isChecked();
  // The filter box is hidden for a codebook but may still be ticked from the initial options, so
  // the kind is tested as well.
  o.useFilter = kind_ != ExportKind::Codebook && useFilter_->isChecked();
  o.filterText = FromQt(filterEdit_->text());
  o.useIndexOrder = indexOrder_->isChecked();
  // The copy still holds the initially ticked fields, which would otherwise be listed a second
  // time. Rows are read from the top, so the positions come out in ascending order.
  o.fields.clear();
  for (int i = 0; i < fieldList_->count(); ++i)
    if (fieldList_->item(i)->checkState() == Qt::Checked) o.fields.push_back(fieldNumbers_[static_cast<std::size_t>(i)]);
  o.separator = separator();
  o.textQualifier = qualifier_->isChecked();
  o.namesInFirstLine = namesFirst_->isChecked();
  static const int versions[] = {4, 6, 7, 8};
  // An index of -1, when nothing is selected, is clamped to 0 and gives version 4 instead of
  // reading outside the array.
  o.stataVersion = versions[std::clamp(stataVersion_->currentIndex(), 0, 3)];
  // checkedId() is -1 when no button is checked; that becomes 1, the same fallback as when the
  // page is built.
  o.stataNameCase = stataCase_->checkedId() < 0 ? 1 : stataCase_->checkedId();
  bool ok = false;
  const int width = widthEdit_->text().toInt(&ok);
  // A width that can't be read as a number, such as an empty field, becomes 80.
  o.listWidth = ok ? width : 80;
  o.listColumns = columnsEdit_->value();
  o.listLabels = listLabels_->isChecked();
  o.codebookAllChecks = allChecks_->isChecked();
  return o;
}

// Turns the selected entry back into its character: " , " gives ',' and TAB gives the tab
// character. Entries longer than one character, such as "Other" while no key has been chosen yet,
// give ';'.
char TExportForm::separator() const {
  const QString t = separatorCombo_->currentText().trimmed();
  if (t == QLatin1String("TAB")) return '\t';
  if (t.size() != 1) return ';';
  const std::string c = FromQt(t);
  return c.empty() ? ';' : c[0];
}

// Ends the wait for a separator with the key just pressed. Escape, a double quote, a control
// character such as the one Enter produces, or text that isn't exactly one byte after conversion
// puts the selection back on the first entry.
void TExportForm::chooseOtherSeparator(int key, const QString& text) {
  waitingForSeparator_ = false;
  separatorPrompt_->clear();
  const std::string c = FromQt(text);
  if (key == Qt::Key_Escape || c.size() != 1 || c[0] == '"' || static_cast<unsigned char>(c[0]) < ' ') {
    separatorCombo_->setCurrentIndex(0);
    return;
  }
  const QString item = QStringLiteral(" %1 ").arg(text);
  // A character already listed is selected again and not added twice. With the four standard
  // entries, a new '|' goes to index 3 and "Other" moves to 4, so "Other" stays last.
  int index = separatorCombo_->findText(item);
  if (index < 0) {
    index = separatorCombo_->count() - 1;  // before "Other"
    separatorCombo_->insertItem(index, item);
  }
  separatorCombo_->setCurrentIndex(index);
}

QString TExportForm::columnWidthText() const { return columnWidth_->text(); }

void TExportForm::updateColumnWidth() {
  bool ok = false;
  const int width = widthEdit_->text().toInt(&ok);
  // Text that isn't a number counts as width 0 here. A resulting column width below 2 switches to
  // the other message, in red: 1 is shown as too narrow, 2 is not.
  const int c = exchange::ListDataColumnWidth(ok ? width : 0, columnsEdit_->value());
  const bool narrow = c < 2;
  columnWidth_->setText(ToQt(core::Format(core::GetText(narrow ? 25812 : 25810), {std::to_string(c)})));
  columnWidth_->setStyleSheet(narrow ? QStringLiteral("color: red") : QString());
}

void TExportForm::setAllFields(bool ticked) {
  for (int i = 0; i < fieldList_->count(); ++i) fieldList_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Only warns: the filter text stays as typed and the focus may move on.
void TExportForm::filterLeft() {
  if (exchange::FilterNeedsBrackets(FromQt(filterEdit_->text()))) core::ErrorMsg(ui_, core::GetText(25630));
}

bool TExportForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == separatorCombo_ && waitingForSeparator_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    chooseOtherSeparator(key->key(), key->text());
    // The key is used up here, so the combo box doesn't search its entries with it and Escape
    // gives up the choice without closing the dialog.
    return true;
  }
  // Leaving the filter warns about brackets, unless it is left for OK, which says so itself.
  if (watched == filterEdit_ && event->type() == QEvent::FocusOut && isVisible()) {
    // By the time FocusOut arrives, Qt already reports the widget that receives the focus. With no
    // such widget the warning is given too; a dialog that is no longer visible gives none.
    const QWidget* next = QApplication::focusWidget();
    if (!next || next->objectName() != QLatin1String("OKBtn")) filterLeft();
  }
  return QDialog::eventFilter(watched, event);
}

void TExportForm::accept() {
  exchange::ExportOptions o = options();
  // Validation works on this local copy and can change it, so the copy is what must be stored
  // below, not a second reading of the widgets.
  const exchange::ValidationResult v = exchange::ValidateExport(ui_, kind_, df_, o);
  if (!v.ok) {
    // The page is switched before the focus is set, because a widget on a hidden page can't show
    // that it has the focus. Page 0 holds the filter, the fields and the file name, page 1 the
    // list dimensions.
    switch (v.part) {
      case exchange::InvalidPart::Filter:
        pages_->setCurrentIndex(0);
        filterEdit_->setFocus();
        break;
      case exchange::InvalidPart::Fields:
        pages_->setCurrentIndex(0);
        fieldList_->setFocus();
        break;
      case exchange::InvalidPart::ListDimensions:
        pages_->setCurrentIndex(1);
        widthEdit_->setFocus();
        break;
      case exchange::InvalidPart::OutputFile:
        pages_->setCurrentIndex(0);
        fileEdit_->setFocus();
        break;
      case exchange::InvalidPart::None: break;
    }
    // Returning without QDialog::accept() keeps the dialog open with everything the user entered.
    return;
  }
  fileEdit_->setText(PathToQt(o.outputFile));  // with the extension validation added
  // options() starts from initial_ and reads the file name from its field, so both are updated for
  // the caller to get the validated values after the dialog closes.
  initial_ = o;
  QDialog::accept();
}

}  // namespace quendra::app
