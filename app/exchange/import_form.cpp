/*
 * Builds and runs the import dialog for text, dBase and Stata files. The constructor creates every
 * control, hides those its kind does not use and fills the rest from the choices remembered for
 * that kind. While the dialog is open, an event filter proposes output names when the import file
 * box loses focus and catches the key that names a custom delimiter. OK reads the controls back
 * through choices(), runs its checks in order and stops at the first failure with the dialog still
 * open. Only when all have passed are the choices stored for the next dialog of the same kind.
 */
#include "app/exchange/import_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {
namespace {

// Changed only through SetCurrentImportKind; the dialog neither reads nor sets it, so opening one
// does not by itself alter the current kind.
ImportKind g_currentKind = ImportKind::Text;

// Returns the widget with its own type, so that creating and naming fit in one expression. The
// names are more than labels: the constructor looks up the questionnaire's browse button by its
// name.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// Only the last suffix is replaced: "in/a.b.txt" with ".rec" gives "in/a.b.rec". QFileInfo reports
// the path "." for a bare file name, and then the result stays bare too instead of gaining a "./"
// in front.
QString WithExtension(const QString& path, const QString& ext) {
  const QFileInfo info(path);
  const QString base = info.completeBaseName() + ext;
  return info.path() == QLatin1String(".") ? base : QDir(info.path()).filePath(base);
}

// An empty name matches nothing, so a box left blank is never reported as a clash. The absolute
// paths are compared first because that also works for a file yet to be created. The canonical
// paths then catch links to one file; both files must exist for that, as Qt returns an empty
// canonical path for a missing one and two missing files would look equal.
bool SameFile(const QString& x, const QString& y) {
  if (x.isEmpty() || y.isEmpty()) return false;
  const QFileInfo a(x), b(y);
  if (a.absoluteFilePath().compare(b.absoluteFilePath(), Qt::CaseInsensitive) == 0) return true;
  return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

// The item texts are also the data: delimiter() trims the current one and decodes it. The first
// item is where a refused key leads back to, and "Other" has to stay last because custom items are
// inserted at count() - 1.
const char* const kDelimiterItems[] = {" ;", " ,", "TAB", "Space", "Other"};

}  // namespace

ImportKind CurrentImportKind() { return g_currentKind; }
void SetCurrentImportKind(ImportKind kind) { g_currentKind = kind; }

// Each kind has its own object, which lives until the program ends. The caller gets a reference,
// so accept() can update single members in place and leave the others as they were.
ImportChoices& LastImportChoices(ImportKind kind) {
  static ImportChoices text, dbase, stata;
  switch (kind) {
    case ImportKind::DBase: return dbase;
    case ImportKind::Stata: return stata;
    case ImportKind::Text: break;
  }
  return text;
}

// The order matters towards the end: setChoices() needs every control to exist, and runs after the
// signals are connected so that the delimiter prompt follows the values it sets.
TImportForm::TImportForm(core::Interaction& ui, ImportKind kind, QWidget* parent)
    : QDialog(parent), ui_(ui), kind_(kind) {
  setObjectName(QStringLiteral("TImportForm"));
  setWindowTitle(kind == ImportKind::Text    ? QStringLiteral("Import from text file")
                 : kind == ImportKind::DBase ? QStringLiteral("Import from dBase")
                                             : QStringLiteral("Import from Stata"));
  auto* layout = new QVBoxLayout(this);

  auto* grid = new QGridLayout;
  const QString typeText = kind == ImportKind::Text    ? QStringLiteral("Text file (*.txt)")
                           : kind == ImportKind::DBase ? QStringLiteral("dBase III file (*.dbf)")
                                                       : QStringLiteral("Stata data file (*.dta)");
  const QString typeExt = kind == ImportKind::Text    ? QStringLiteral(".txt")
                          : kind == ImportKind::DBase ? QStringLiteral(".dbf")
                                                      : QStringLiteral(".dta");
  importFile_ = addFileRow(grid, 0, QStringLiteral("&File to import:"), "ImportFileEdit", typeText, typeExt, nullptr);
  dataFile_ = addFileRow(grid, 1, QStringLiteral("&Import to data file:"), "DatafileEdit",
                         QStringLiteral("Quendra data file (*.rec)"), QStringLiteral(".rec"), nullptr);
  qesFile_ = addFileRow(grid, 2, QStringLiteral("&QES file to base import on:"), "QesFileEdit",
                        QStringLiteral("Quendra questionnaire file (*.qes)"), QStringLiteral(".qes"), &qesLabel_);
  // addFileRow() hands back only the edit box, so its button is fetched by the name built there,
  // "QesFileEdit" plus "Browse". It is needed below to hide the whole row.
  qesBrowse_ = findChild<QPushButton*>(QStringLiteral("QesFileEditBrowse"));
  importFile_->installEventFilter(this);
  layout->addLayout(grid);

  // The text file options.
  textGroup_ = Named(new QGroupBox(QStringLiteral("Text file options"), this), "TextGroup");
  auto* text = new QGridLayout(textGroup_);
  delimited_ = Named(new QRadioButton(QStringLiteral("&Delimited format"), textGroup_), "DelFormatCheck");
  fixed_ = Named(new QRadioButton(QStringLiteral("Fi&xed format"), textGroup_), "FixFormatCheck");
  // Radio buttons with the same parent exclude each other by default. The format and quote buttons
  // all sit in textGroup_, so each set needs its own button group; without them, choosing a quote
  // style would clear the format.
  auto* format = new QButtonGroup(textGroup_);
  format->addButton(delimited_);
  format->addButton(fixed_);
  text->addWidget(delimited_, 0, 0);
  text->addWidget(fixed_, 0, 1);
  auto* delimiterLabel = new QLabel(QStringLiteral("Deli&miter:"), textGroup_);
  delimiterCombo_ = Named(new QComboBox(textGroup_), "DelimiterCombo");
  for (const char* item : kDelimiterItems) delimiterCombo_->addItem(QString::fromLatin1(item));
  delimiterLabel->setBuddy(delimiterCombo_);
  delimiterCombo_->installEventFilter(this);
  text->addWidget(delimiterLabel, 1, 0);
  text->addWidget(delimiterCombo_, 1, 1);
  delimiterPrompt_ = Named(new QLabel(textGroup_), "DelimiterPrompt");
  delimiterPrompt_->setVisible(false);
  text->addWidget(delimiterPrompt_, 2, 0, 1, 2);
  // Choosing "Other" arms the wait for a key, and moving to another item disarms it again. The
  // combo box takes the focus because the key is caught by the event filter installed on it.
  connect(delimiterCombo_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    waitingForDelimiter_ = t == QLatin1String("Other");
    delimiterPrompt_->setText(waitingForDelimiter_ ? QStringLiteral("Press a key to specify the delimiter") : QString());
    delimiterPrompt_->setVisible(waitingForDelimiter_);
    if (waitingForDelimiter_) delimiterCombo_->setFocus();
  });
  textQuotes_ = Named(new QRadioButton(QStringLiteral("&Text is enclosed in quotes (\")"), textGroup_), "TextQuotesCheck");
  allQuotes_ = Named(new QRadioButton(QStringLiteral("&All fields are enclosed in quotes"), textGroup_), "AllQuotesCheck");
  noQuotes_ = Named(new QRadioButton(QStringLiteral("&No fields are enclosed in quotes"), textGroup_), "NoQuotesCheck");
  auto* quotes = new QButtonGroup(textGroup_);
  int row = 3;
  for (QRadioButton* r : {textQuotes_, allQuotes_, noQuotes_}) {
    quotes->addButton(r);
    text->addWidget(r, row++, 0, 1, 2);
  }
  ignoreFirstLine_ = Named(new QCheckBox(QStringLiteral("I&gnore first line in text file"), textGroup_), "IgnoreFirstLineCheck");
  text->addWidget(ignoreFirstLine_, row++, 0, 1, 2);
  auto* dateLabel = new QLabel(QStringLiteral("Date f&ormat:"), textGroup_);
  dateFormat_ = Named(new QComboBox(textGroup_), "DateFormatCombo");
  dateFormat_->addItems({QStringLiteral("dmy"), QStringLiteral("mdy"), QStringLiteral("ymd")});
  dateLabel->setBuddy(dateFormat_);
  text->addWidget(dateLabel, row, 0);
  text->addWidget(dateFormat_, row++, 1);
  auto* sepLabel = new QLabel(QStringLiteral("Date &separator character:"), textGroup_);
  dateSep_ = Named(new QLineEdit(textGroup_), "DateSepEdit");
  // choices() keeps just one character of this box, so no more can be typed.
  dateSep_->setMaxLength(1);
  dateSep_->setMaximumWidth(40);
  sepLabel->setBuddy(dateSep_);
  text->addWidget(sepLabel, row, 0);
  text->addWidget(dateSep_, row++, 1);
  zeroPrefix_ = Named(new QCheckBox(QStringLiteral("Dates have &zero prefix:"), textGroup_), "PrefixedZeroCheck");
  fourDigits_ = Named(new QCheckBox(QStringLiteral("&Years have four digits:"), textGroup_), "YearWith4digitsCheck");
  text->addWidget(zeroPrefix_, row++, 0, 1, 2);
  text->addWidget(fourDigits_, row++, 0, 1, 2);
  // One connection covers both directions: choosing the fixed format makes the group uncheck
  // delimited_, which emits toggled as well.
  connect(delimited_, &QRadioButton::toggled, this, &TImportForm::formatChanged);
  // Centred in the dialog, as the only option group of a text import.
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addWidget(textGroup_);
  centre->addStretch(1);
  layout->addLayout(centre);

  // The dBase date style.
  dbaseGroup_ = Named(new QGroupBox(QStringLiteral("Import dates as:"), this), "DBaseGroup");
  auto* dbase = new QVBoxLayout(dbaseGroup_);
  euDates_ = Named(new QRadioButton(QStringLiteral("European style (&dd/mm/yyyy)"), dbaseGroup_), "EuDateFormatCheck");
  usDates_ = Named(new QRadioButton(QStringLiteral("American style (&mm/dd/yyyy)"), dbaseGroup_), "USDateFormatcheck");
  ymdDates_ = Named(new QRadioButton(QStringLiteral("Year first (&yyyy/mm/dd)"), dbaseGroup_), "YMDDateFormatcheck");
  for (QRadioButton* r : {euDates_, usDates_, ymdDates_}) dbase->addWidget(r);
  layout->addWidget(dbaseGroup_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Tr(3114), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  buttons->addButton(Tr(3116), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TImportForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Hidden rows and groups take no space in the layout, and the fixed size constraint set below
  // fits the dialog to what remains visible.
  const bool textKind = kind == ImportKind::Text;
  textGroup_->setVisible(textKind);
  for (QWidget* w : {static_cast<QWidget*>(qesLabel_), static_cast<QWidget*>(qesFile_), static_cast<QWidget*>(qesBrowse_)})
    w->setVisible(textKind);
  dbaseGroup_->setVisible(kind == ImportKind::DBase);
  setChoices(LastImportChoices(kind));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Adds one row of caption, edit box and browse button and returns the edit box. labelOut may be
// null; it is passed only for the row whose caption must be hidden later.
QLineEdit* TImportForm::addFileRow(QGridLayout* grid, int row, const QString& label, const char* name,
                                   const QString& typeText, const QString& ext, QLabel** labelOut) {
  auto* caption = new QLabel(label, this);
  auto* edit = Named(new QLineEdit(this), name);
  edit->setMinimumWidth(320);
  caption->setBuddy(edit);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName(QLatin1String(name) + QStringLiteral("Browse"));
  browse->setFixedWidth(32);
  grid->addWidget(caption, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(browse, row, 2);
  if (labelOut) *labelOut = caption;
  const QString filter = typeText + QStringLiteral(";;") + Tr(2112);
  // The lambda compares edit with dataFile_ and importFile_ when the button is clicked. By then
  // the constructor has assigned both members, which is not yet so while this function runs.
  connect(browse, &QPushButton::clicked, this, [this, edit, filter, ext] {
    const QString current = edit->text().trimmed();
    const QString start = current.isEmpty() ? QString() : QFileInfo(current).absoluteFilePath();
    QString chosen;
    // The data file may not exist yet, so it needs a save dialog. That dialog's own overwrite
    // question is switched off because accept() asks it.
    if (edit == dataFile_)
      chosen = QFileDialog::getSaveFileName(this, windowTitle(), start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    else
      chosen = QFileDialog::getOpenFileName(this, windowTitle(), start, filter);
    if (chosen.isEmpty()) return;
    if (QFileInfo(chosen).suffix().isEmpty() && edit == dataFile_) chosen += ext;
    edit->setText(QDir::toNativeSeparators(chosen));
    // Setting the text from code sends no FocusOut, so the names are proposed here directly.
    if (edit == importFile_) {
      proposeNames();
      dataFile_->setFocus();
    }
  });
  return edit;
}

// The delimiter and the quote styles apply to delimited text only. Disabled controls keep their
// values, and choices() still reads them.
void TImportForm::formatChanged() {
  const bool delimited = delimited_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(delimiterCombo_), static_cast<QWidget*>(textQuotes_),
                     static_cast<QWidget*>(allQuotes_), static_cast<QWidget*>(noQuotes_)})
    w->setEnabled(delimited);
}

void TImportForm::setChoices(const ImportChoices& c) {
  importFile_->setText(c.importFile);
  dataFile_->setText(c.dataFile);
  qesFile_->setText(c.qesFile);
  const exchange::TextImportOptions& o = c.text;
  (o.fixedFormat ? fixed_ : delimited_)->setChecked(true);
  // Needed although toggled is connected: checking fixed_ in a new dialog leaves delimited_
  // unchecked as it was, so no signal comes and the delimiter controls would stay enabled.
  formatChanged();
  QString item;
  // Must produce the exact item texts of kDelimiterItems, since findText() below looks for the
  // whole text. Any other character is padded on both sides, so '|' becomes " | ", the same form
  // chooseOtherDelimiter() uses.
  switch (o.delimiter) {
    case ';': item = QStringLiteral(" ;"); break;
    case ',': item = QStringLiteral(" ,"); break;
    case '\t': item = QStringLiteral("TAB"); break;
    case ' ': item = QStringLiteral("Space"); break;
    default: item = QStringLiteral(" %1 ").arg(ToQt(std::string(1, o.delimiter)));
  }
  int index = delimiterCombo_->findText(item);
  // A remembered custom delimiter is not in a new dialog's list, so it is added again. With the
  // five standard items it goes in at index 4 and "Other" moves to 5.
  if (index < 0) {
    index = delimiterCombo_->count() - 1;  // before "Other"
    delimiterCombo_->insertItem(index, item);
  }
  delimiterCombo_->setCurrentIndex(index);
  (o.quotes == exchange::TextQuotes::AllFields ? allQuotes_
   : o.quotes == exchange::TextQuotes::None    ? noQuotes_
                                               : textQuotes_)
      ->setChecked(true);
  ignoreFirstLine_->setChecked(o.skipFirstLine);
  // The enum value serves as the list index, here and in choices(), so the order of the items dmy,
  // mdy, ymd must match the values of exchange::DateOrder.
  dateFormat_->setCurrentIndex(static_cast<int>(o.dateOrder));
  // A zero character stands for no separator and is shown as an empty box; choices() turns the
  // empty box back into zero.
  dateSep_->setText(o.dateSeparator == 0 ? QString() : ToQt(std::string(1, o.dateSeparator)));
  zeroPrefix_->setChecked(o.zeroPrefix);
  fourDigits_->setChecked(o.fourDigitYears);
  (c.dates == exchange::DBaseDateStyle::American  ? usDates_
   : c.dates == exchange::DBaseDateStyle::Reverse ? ymdDates_
                                                  : euDates_)
      ->setChecked(true);
}

// Reads every control whatever the kind, including hidden ones; accept() decides which of the
// values are kept.
ImportChoices TImportForm::choices() const {
  ImportChoices c;
  c.importFile = importFile_->text().trimmed();
  c.dataFile = dataFile_->text().trimmed();
  c.qesFile = qesFile_->text().trimmed();
  exchange::TextImportOptions& o = c.text;
  o.fixedFormat = fixed_->isChecked();
  o.delimiter = delimiter();
  o.quotes = allQuotes_->isChecked()  ? exchange::TextQuotes::AllFields
             : noQuotes_->isChecked() ? exchange::TextQuotes::None
                                      : exchange::TextQuotes::TextFields;
  o.skipFirstLine = ignoreFirstLine_->isChecked();
  // currentIndex() is -1 when nothing is selected; that case becomes the first item.
  o.dateOrder = static_cast<exchange::DateOrder>(std::max(0, dateFormat_->currentIndex()));
  const std::string sep = FromQt(dateSep_->text());
  o.dateSeparator = sep.empty() ? '\0' : sep[0];
  o.zeroPrefix = zeroPrefix_->isChecked();
  o.fourDigitYears = fourDigits_->isChecked();
  c.dates = usDates_->isChecked()    ? exchange::DBaseDateStyle::American
            : ymdDates_->isChecked() ? exchange::DBaseDateStyle::Reverse
                                     : exchange::DBaseDateStyle::European;
  return c;
}

// Trimming removes the padding, so " ;" and " | " each leave one character. A blank would vanish
// the same way, which is why it is spelled "Space". Whatever does not come down to a single byte
// gives ';', for example "Other" while its key is still awaited.
char TImportForm::delimiter() const {
  const QString t = delimiterCombo_->currentText().trimmed();
  if (t == QLatin1String("TAB")) return '\t';
  if (t == QLatin1String("Space")) return ' ';
  const std::string c = FromQt(t);
  return c.size() == 1 ? c[0] : ';';
}

void TImportForm::chooseOtherDelimiter(int key, const QString& text) {
  // The wait ends first, whatever the key turns out to be, so that the next key press reaches the
  // combo box normally.
  waitingForDelimiter_ = false;
  delimiterPrompt_->clear();
  delimiterPrompt_->setVisible(false);
  const std::string c = FromQt(text);
  // A quote could never end a quoted value; a control key is no delimiter.
  if (key == Qt::Key_Escape || c.size() != 1 || c[0] == '"' || static_cast<unsigned char>(c[0]) < ' ') {
    delimiterCombo_->setCurrentIndex(0);
    return;
  }
  // A blank selects the existing "Space" item, because a padded blank would trim to nothing in
  // delimiter(). Other keys get a padded item, and pressing '|' a second time finds the " | "
  // added before.
  const QString item = c[0] == ' ' ? QStringLiteral("Space") : QStringLiteral(" %1 ").arg(text);
  int index = delimiterCombo_->findText(item);
  if (index < 0) {
    index = delimiterCombo_->count() - 1;  // before "Other"
    delimiterCombo_->insertItem(index, item);
  }
  delimiterCombo_->setCurrentIndex(index);
}

// Replaces the names already in the boxes; an empty import name leaves them alone.
// isVisibleTo(this) asks whether the box is hidden within the dialog, so it also gives the right
// answer before the dialog itself is shown, when isVisible() would be false.
void TImportForm::proposeNames() {
  const QString name = importFile_->text().trimmed();
  if (name.isEmpty()) return;
  dataFile_->setText(WithExtension(name, QStringLiteral(".rec")));
  if (qesFile_->isVisibleTo(this) && qesFile_->isEnabled()) qesFile_->setText(WithExtension(name, QStringLiteral(".qes")));
}

bool TImportForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == delimiterCombo_ && waitingForDelimiter_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    chooseOtherDelimiter(key->key(), key->text());
    // Consuming the key keeps the combo box from using it to search its list, and keeps Esc from
    // closing the dialog.
    return true;
  }
  // Falls through to the base class, so the edit box still handles its own loss of focus.
  if (watched == importFile_ && event->type() == QEvent::FocusOut) proposeNames();
  return QDialog::eventFilter(watched, event);
}

// Each failed check puts the focus on the box concerned and returns without calling the base
// class, which is what keeps the dialog open.
void TImportForm::accept() {
  ImportChoices c = choices();
  if (c.dataFile.isEmpty()) {
    core::ErrorMsg(ui_, core::GetText(22336));
    dataFile_->setFocus();
    return;
  }
  // Both "study" and "study." have an empty suffix and become "study.rec"; the final dot is cut
  // first to avoid "study..rec". The box is updated so that the user sees the name the later
  // messages refer to.
  if (QFileInfo(c.dataFile).suffix().isEmpty()) {
    if (c.dataFile.endsWith(QLatin1Char('.'))) c.dataFile.chop(1);
    c.dataFile += QStringLiteral(".rec");
    dataFile_->setText(c.dataFile);
  }
  if (QFileInfo(c.dataFile).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) != 0) {
    core::ShowMessageDlg(ui_, "The data file to import to must have the extension .REC", core::MsgKind::Warning,
                         core::mbOK);
    dataFile_->setFocus();
    return;
  }
  // The import reads one file and writes the other: one name for both would
  // replace the file being read.
  const bool textKind = kind_ == ImportKind::Text;
  // The questionnaire counts only for a text import, as its box is hidden for the other kinds.
  if (SameFile(c.dataFile, c.importFile) || (textKind && SameFile(c.dataFile, c.qesFile))) {
    core::ErrorMsg(ui_, "The data file to import to must differ from the file to import and the .QES file");
    dataFile_->setFocus();
    return;
  }
  // Any answer but yes returns to the dialog. Nothing is deleted or written here.
  if (QFileInfo::exists(c.dataFile) &&
      core::WarningYesNo(ui_, core::Format(core::GetText(20444), {PathFromQt(c.dataFile)}) + " " +
                                  core::GetText(20446) + "\r\r" + core::GetText(20448)) != core::mbYes) {
    dataFile_->setFocus();
    return;
  }
  // isFile() is false for an empty name, a missing file and a directory, so one message covers all
  // three.
  if (!QFileInfo(c.importFile).isFile()) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22126), {PathFromQt(c.importFile)}));
    importFile_->setFocus();
    return;
  }
  if (textKind && qesFile_->isEnabled() && !QFileInfo(c.qesFile).isFile()) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22126), {PathFromQt(c.qesFile)}));
    qesFile_->setFocus();
    return;
  }
  // Only what this kind shows is stored: a Stata import keeps the two file names, a text import
  // adds the questionnaire and text options, and a dBase import the date style. Cancel never gets
  // here, so it leaves the earlier choices untouched.
  ImportChoices& kept = LastImportChoices(kind_);
  kept.importFile = c.importFile;
  kept.dataFile = c.dataFile;
  if (textKind) {
    kept.qesFile = c.qesFile;
    kept.text = c.text;
  }
  if (kind_ == ImportKind::DBase) kept.dates = c.dates;
  QDialog::accept();
}

}  // namespace quendra::app
