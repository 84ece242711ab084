/*
 * Runs a modal dialog that collects two file names and closes with OK only when both have passed.
 * Pressing OK enters accept, which tidies and checks the names with checkNames and then asks about
 * overwriting through replaceFirst and replaceSecond; a failure leaves the dialog open for
 * correction. While the user types, the second name can follow the first, except during the
 * checks, when checking_ blocks it. The public settings are read at the time of use, so they can
 * be set after construction but must be in place before names are entered.
 */
#include "app/common/select_files_form.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

// Bounds the read of the header line, so a file without line breaks is not pulled into memory
// whole.
constexpr qint64 kMaxHeaderLine = 64 * 1024;

// For message texts only: a name outside Windows-1252 may not survive this conversion, so the
// result must not be used to open the file.
std::string Name(const QString& path) { return FromQt(path); }

bool FileExists(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isFile();
}

// Swaps the extension, or appends one if there is none: "study.qes" with ".rec" keeps 9 - 4 = 5
// characters and gives "study.rec".
QString WithExtension(const QString& name, const QString& ext) {
  const QString old = TSelectFilesForm::ExtensionOf(name);
  return name.left(name.size() - old.size()) + ext;
}

// 20444 with the name, a space, `middle`, two line breaks, `last`.
std::string DataFileWarning(const QString& path, int middle, int last) {
  return core::Format(core::GetText(20444), {Name(path)}) + " " + core::GetText(middle) + "\r\r" +
         core::GetText(last);
}

}  // namespace

// The child widgets get the dialog as parent, which deletes them. The window flags ask for a title
// bar without a close button, which leaves the dialog's own buttons as the visible way out.
TSelectFilesForm::TSelectFilesForm(core::Interaction& ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(ui),
      firstLabel_(new QLabel(this)),
      secondLabel_(new QLabel(this)),
      first_(new QLineEdit(this)),
      second_(new QLineEdit(this)) {
  setObjectName("SelectFilesForm");
  setProperty(kTextNumberProperty, 4700);
  firstLabel_->setObjectName("firstLabel");
  firstLabel_->setProperty(kTextNumberProperty, 4710);
  firstLabel_->setBuddy(first_);
  secondLabel_->setObjectName("secondLabel");
  secondLabel_->setProperty(kTextNumberProperty, 4712);
  secondLabel_->setBuddy(second_);
  first_->setObjectName("firstEdit");
  second_->setObjectName("secondEdit");
  first_->setMinimumWidth(360);

  auto* firstBrowse = new QPushButton(QStringLiteral("..."), this);
  firstBrowse->setObjectName("firstBrowse");
  auto* secondBrowse = new QPushButton(QStringLiteral("..."), this);
  secondBrowse->setObjectName("secondBrowse");
  // The lambda reads the extension and the must-exist flag at the click, so values the caller sets
  // after construction take effect.
  connect(firstBrowse, &QPushButton::clicked, this,
          [this] { browse(first_, firstExt, firstMustExist); });
  connect(secondBrowse, &QPushButton::clicked, this,
          [this] { browse(second_, secondExt, secondMustExist); });
  // textChanged fires for setText as well as for typing. With follow on, setFirstName therefore
  // fills in the second name too, and a caller who wants a different second name must call
  // setSecondName afterwards.
  connect(first_, &QLineEdit::textChanged, this, &TSelectFilesForm::firstChanged);

  auto* grid = new QGridLayout;
  grid->addWidget(firstLabel_, 0, 0, 1, 2);
  grid->addWidget(first_, 1, 0);
  grid->addWidget(firstBrowse, 1, 1);
  grid->addWidget(secondLabel_, 2, 0, 1, 2);
  grid->addWidget(second_, 3, 0);
  grid->addWidget(secondBrowse, 3, 1);

  QDialogButtonBox* buttons = MakeOkCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // Ties the dialog to its size hint: it cannot be resized by hand, but grows when a longer label
  // is set.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Runs last, once the labels carry their text numbers and the buttons exist. Captions and labels
  // set by the caller come later and replace these texts.
  TranslateForm(this);
}

void TSelectFilesForm::setCaption(const QString& caption) { setWindowTitle(caption); }
void TSelectFilesForm::setFirstLabel(const QString& label) { firstLabel_->setText(label); }
void TSelectFilesForm::setSecondLabel(const QString& label) { secondLabel_->setText(label); }
void TSelectFilesForm::setFirstName(const QString& name) { first_->setText(name); }
void TSelectFilesForm::setSecondName(const QString& name) { second_->setText(name); }
QString TSelectFilesForm::firstName() const { return first_->text(); }
QString TSelectFilesForm::secondName() const { return second_->text(); }

// A dot counts only after the last separator of either kind: in "v1.2/study" the dot at 2 lies
// before the slash at 4, so the result is empty. The case of the extension is kept, and callers
// fold it where they need to.
QString TSelectFilesForm::ExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const qsizetype sep = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (dot < 0 || dot < sep) return QString();
  return name.mid(dot);
}

QString TSelectFilesForm::FileFilter() {
  return Tr(2102) + QStringLiteral(";;") + Tr(2104) + QStringLiteral(";;") + Tr(2106) +
         QStringLiteral(";;") + Tr(2112);
}

// Rewrites the second name once the first ends in exactly firstExt, so half-typed extensions
// change nothing. While checking_ is set this does nothing; otherwise an extension added by
// complete would overwrite a second name the user chose.
void TSelectFilesForm::firstChanged(const QString& text) {
  if (!follow || checking_) return;
  if (ExtensionOf(text) == firstExt) second_->setText(WithExtension(text, secondExt));
}

void TSelectFilesForm::browse(QLineEdit* edit, const QString& ext, bool mustExist) {
  const QString lower = ext.toLower();
  // The order matters, as the code below picks the preselected filter by index; the third entry
  // serves extensions without a case of their own.
  QStringList filters = {Tr(2102), Tr(2104), Tr(2106), Tr(2112)};
  QString selected = filters[2];
  QString defaultSuffix;
  if (lower == QLatin1String(".qes")) {
    selected = filters[0];
  } else if (lower == QLatin1String(".rec")) {
    selected = filters[1];
  } else if (lower == QLatin1String(".dta") && edit == first_) {
    filters = {Tr(2120), Tr(2112)};
    selected = filters[0];
    defaultSuffix = QStringLiteral("dta");
  }
  const QFileInfo current(edit->text().trimmed());
  QFileDialog dialog(this);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(selected);
  // AnyFile lets the user enter the name of a file that is yet to be made.
  dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
  // Opens the dialog at the name already entered; a relative name is resolved against the current
  // directory.
  if (!edit->text().trimmed().isEmpty()) {
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.fileName());
  }
  // Cancelling leaves the edit as it was.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

// Trims the name and adds the extension if it has none, so " study " with ".rec" becomes
// "study.rec". An empty name stays empty rather than turning into a bare ".rec", which lets
// checkNames report it as missing.
void TSelectFilesForm::complete(QLineEdit* edit, const QString& ext) {
  const QString name = edit->text().trimmed();
  if (!name.isEmpty() && ExtensionOf(name).isEmpty())
    edit->setText(name + ext);
  else if (name != edit->text())
    edit->setText(name);
}

// Completes both names first, so the checks see what the caller will later read back. It stops at
// the first failure, so the user gets one message at a time.
bool TSelectFilesForm::checkNames() {
  complete(first_, firstExt);
  complete(second_, secondExt);
  const QString first = first_->text();
  const QString second = second_->text();
  const std::string notFound = core::GetText(22126);
  if (firstMustExist && !FileExists(first)) {
    core::ErrorMsg(ui_, core::Format(notFound, {Name(first)}));
    return false;
  }
  if (secondMustExist && !FileExists(second)) {
    core::ErrorMsg(ui_, core::Format(notFound, {Name(second)}));
    return false;
  }
  const QString ext1 = firstExt.toLower();
  const QString ext2 = secondExt.toLower();
  // An empty name gets this far only if the file need not exist, since FileExists is false for an
  // empty path. The message depends on the expected kind: ".qes" gives 22338, ".rec" 20132 and
  // others 20136.
  if (first.isEmpty()) {
    int n = 20136;
    if (ext1 == QLatin1String(".qes"))
      n = 22338;
    else if (ext1 == QLatin1String(".rec"))
      n = 20132;
    core::ErrorMsg(ui_, core::GetText(n));
    return false;
  }
  if (second.isEmpty()) {
    // Here the pair decides: ".rec" with ".rec" gives 20134, ".qes" with ".rec" gives 22336, and
    // other pairs keep 20138.
    int n = 20138;
    if (ext1 == QLatin1String(".rec") && ext2 == QLatin1String(".rec"))
      n = 20134;
    else if (ext1 == QLatin1String(".qes") && ext2 == QLatin1String(".rec"))
      n = 22336;
    core::ErrorMsg(ui_, core::GetText(n));
    return false;
  }
  // Compared without regard to case, so "STUDY.REC" satisfies ".rec".
  if (!anyFirstExt && ExtensionOf(first).toUpper() != firstExt.toUpper()) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20140), {Name(firstExt.toUpper())}));
    return false;
  }
  if (!anySecondExt && ExtensionOf(second).toUpper() != secondExt.toUpper()) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20142), {Name(secondExt.toUpper())}));
    return false;
  }
  return true;
}

bool TSelectFilesForm::replaceFirst() {
  const QString first = first_->text();
  if (!overwriteFirst || !FileExists(first)) return true;
  if (core::WarningDlg(ui_, core::Format(core::GetText(21500), {Name(first)})) != core::mbOK)
    return false;
  // Only confirmed: the command replaces the file once its new one is complete.
  return core::WarningDlg(ui_, DataFileWarning(first, 20450, 20452)) == core::mbOK;
}

// After two confirmations, reads the label out of the old file's first line, while that file still
// exists, for the caller to fetch with oldDataFileLabel. A file that cannot be read counts as a
// refusal and keeps the dialog open.
bool TSelectFilesForm::replaceSecond() {
  const QString second = second_->text();
  if (!overwriteSecond || !FileExists(second)) return true;
  if (core::WarningDlg(ui_, DataFileWarning(second, 20446, 20448)) != core::mbOK) return false;
  if (core::WarningDlg(ui_, DataFileWarning(second, 20450, 20452)) != core::mbOK) return false;
  QFile file(second);
  if (!file.open(QIODevice::ReadOnly)) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22104), {Name(second)}) + "\r" +
                            core::GetText(20208));
    return false;
  }
  QByteArray line = file.readLine(kMaxHeaderLine);
  file.close();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  const std::string header(line.constData(), static_cast<std::size_t>(line.size()));
  std::string upper = header;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The search runs on the upper-case copy, but the label is cut from the original so that its
  // case survives. Both have the same length, so positions match: in "1 1 Filelabel: Visits" the
  // marker is found at 4, and 4 + 11 = 15 is where "Visits" starts.
  const std::string marker = "FILELABEL: ";
  const std::size_t at = upper.find(marker);
  if (at != std::string::npos) oldLabel_ = header.substr(at + marker.size());
  // Only confirmed: the command replaces the file once its new one is complete.
  return true;
}

void TSelectFilesForm::accept() {
  // Drops a label read during an earlier OK that did not close the dialog.
  oldLabel_.clear();
  checking_ = true;
  const bool namesOk = checkNames();
  checking_ = false;
  if (!namesOk) return;
  // Both replacement questions are asked even when the first is refused.
  const bool firstOk = replaceFirst();
  const bool secondOk = replaceSecond();
  if (firstOk && secondOk) QDialog::accept();
}

}  // namespace quendra::app
