/*
 * Builds and runs the options dialog's logic over copy_, its private copy of the settings. The
 * constructor installs the default hooks, has the pages built, then translates them and sets the
 * enabled states. Font and colour buttons change copy_ directly, while number boxes, check boxes,
 * radio groups and the language list are read only in accept(), which replaces copy_ once all
 * three numbers are valid. Every way of closing passes through done(), which remembers the page
 * for the next dialog. File types bypass copy_ and act as soon as their button is clicked.
 */
#include "app/shell/options_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/settings_qt.h"
#include "app/common/translate.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

int g_lastPage = 0;  // kept for the run only

// Takes only + - 0..9 and the editing keys; anything else that would type a
// character beeps and is dropped. The validator keeps pasted text to the same.
class NumberBoxFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key, returning false lets the box handle it. The validator alone
  // would reject a wrong key silently; the filter adds the beep.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without printable text must pass: arrows have no text, and shortcuts such as Ctrl+C
    // carry a control character.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || !text.at(0).isPrint()) return false;
    for (QChar c : text)
      if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-')) {
        QApplication::beep();
        return true;
      }
    return false;
  }
};

// Turns a control's caption into running text for titles and messages: "Tab &size: " becomes "Tab
// size".
QString Plain(QString caption) {
  caption.remove(QLatin1Char('&'));
  while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' '))) caption.chop(1);
  return caption;
}

}  // namespace

// With default 4 and limits 1 to 99, "" and "+" give 4, "1-2" gives 4, "+7" gives 7, and "0", "-5"
// and "100" give nullopt. Only one leading sign is removed, so a second one makes the text not a
// number.
std::optional<int> NumberBoxValue(const QString& text, int defaultValue, int min, int max) {
  QString t = text.trimmed();
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (t.startsWith(QLatin1Char('+')) || negative) t.remove(0, 1);
  if (t.isEmpty()) return defaultValue;
  for (QChar c : t)
    if (!c.isDigit()) return defaultValue;
  // Too many digits for any limit is out of range rather than "not a number".
  bool ok = false;
  // ok stays false for more than 12 digits, so the next line returns nullopt. Up to 12 digits fit
  // a qlonglong with either sign, so the negation cannot overflow.
  const qlonglong magnitude = t.size() > 12 ? -1 : t.toLongLong(&ok);
  if (!ok || magnitude < 0) return std::nullopt;
  const qlonglong value = negative ? -magnitude : magnitude;
  if (value < min || value > max) return std::nullopt;
  return static_cast<int>(value);
}

// English is listed even without a file. "Dansk.lang.txt" adds "Dansk", a bare ".lang.txt" has no
// name and is skipped, and names differing only in case appear once.
QStringList AvailableLanguages(const QString& programDir) {
  QStringList names = {QStringLiteral("English")};
  const QString suffix = QStringLiteral(".lang.txt");
  for (const QString& file : QDir(programDir).entryList(QDir::Files)) {
    if (!file.endsWith(suffix, Qt::CaseInsensitive) || file.size() == suffix.size()) continue;
    const QString name = file.left(file.size() - suffix.size());
    if (!names.contains(name, Qt::CaseInsensitive)) names << name;
  }
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

int OptionsDialog::LastPage() { return g_lastPage; }

OptionsDialog::OptionsDialog(const Settings& settings, core::Interaction& ui, const QString& programDir,
                             QWidget* parent)
    : QDialog(parent), ui_(ui), programDir_(programDir), copy_(settings) {
  setObjectName("OptionsForm");
  setWindowTitle(Plain(Tr(1106)));
  // The effects flag is ignored here; fontGroup removes underline and strike-out from the answer
  // where they are not wanted.
  hooks_.askFont = [this](const QFont& current, bool) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, this);
    return ok ? std::optional<QFont>(font) : std::nullopt;
  };
  hooks_.askColor = [this](const QColor& current) -> std::optional<QColor> {
    const QColor colour = QColorDialog::getColor(current, this);
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
  };
  hooks_.fileTypes = [](bool associate, const std::vector<FileType>& types) {
    const auto places = FileTypesPlaces::FromEnvironment(QCoreApplication::applicationFilePath());
    return associate ? AssociateFileTypes(places, types) : RemoveFileTypes(places, types);
  };

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("optionPages");
  tabs_->setProperty(kTextNumberProperty, 4310);
  // The order of this list fixes the tab positions, and accept() passes those positions to
  // readNumber. Moving a page means changing the numbers there too.
  const std::pair<QWidget*, int> pages[] = {
      {buildEditorPage(), 4310},        {buildDataFormPage(), 4340}, {buildCreatePage(), 4380},
      {buildDocumentationPage(), 4400}, {buildAdvancedPage(), 4420}, {buildFileTypesPage(), 4440}};
  for (auto [page, number] : pages) {
    page->setProperty(kTextNumberProperty, number);
    tabs_->addTab(page, QString());
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(MakeOkCancelButtons(this));
  // Captions are filled in from the text numbers, so this has to follow the building of all pages
  // and buttons.
  TranslateForm(this);
  setWindowTitle(Plain(Tr(1106)));
  tabs_->setCurrentIndex(g_lastPage < tabs_->count() ? g_lastPage : 0);
  updateEnabled();
}

// Empty hooks keep the defaults, so a caller may replace just one. The buttons look hooks_ up when
// clicked, so this also works after the pages are built.
void OptionsDialog::setHooks(OptionsHooks hooks) {
  if (hooks.askFont) hooks_.askFont = std::move(hooks.askFont);
  if (hooks.askColor) hooks_.askColor = std::move(hooks.askColor);
  if (hooks.fileTypes) hooks_.fileTypes = std::move(hooks.fileTypes);
}

// The validator and the filter belong to the box and go with it. maxLength counts a sign as well
// as the digits.
QLineEdit* OptionsDialog::numberBox(const QString& name, int value, int maxLength) {
  auto* box = new QLineEdit(QString::number(value), this);
  box->setObjectName(name);
  box->setMaxLength(maxLength);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+0-9]*")), box));
  box->installEventFilter(new NumberBoxFilter(box));
  box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (maxLength + 2) + 16);
  return box;
}

void OptionsDialog::showColour(QLabel* sample, int colour) {
  QPalette p = sample->palette();
  p.setColor(QPalette::Window, PaintColor(colour, palette()));
  sample->setPalette(p);
  // A label does not paint its Window colour unless it fills its background.
  sample->setAutoFillBackground(true);
}

void OptionsDialog::updateEnabled() {
  if (highlightColour_ != nullptr) highlightColour_->setEnabled(highlight_->isChecked());
  if (updFName_ != nullptr) updFName_->setEnabled(fieldNaming_->checkedId() == 0);
}

// On failure out is left alone and the user is taken to the box. The page is switched first
// because a box on a hidden page could not show the focus.
bool OptionsDialog::readNumber(QLineEdit* box, int page, int label, int defaultValue, int min, int max,
                               int& out) {
  const std::optional<int> value = NumberBoxValue(box->text(), defaultValue, min, max);
  if (!value) {
    tabs_->setCurrentIndex(page);
    core::ErrorMsg(ui_, core::Format(core::GetText(4470), {FromQt(Plain(Tr(label))), std::to_string(min),
                                                           std::to_string(max)}));
    box->setFocus();
    box->selectAll();
    return false;
  }
  out = *value;
  return true;
}

void OptionsDialog::accept() {
  // Work goes into a second copy, so a bad number leaves copy_ as it was and the dialog open. The
  // test stops at the first bad box, giving one message at a time.
  Settings s = copy_;
  if (!readNumber(edNumTab_, 0, 4320, 4, 1, kMaxEdNumTab, s.edNumTab) ||
      !readNumber(tabValue_, 1, 4368, 40, 1, kMaxTabValue, s.tabValue) ||
      !readNumber(firstId_, 4, 4424, 1, 1, kMaxFirstId, s.firstId))
    return;
  s.fieldHLA = highlight_->isChecked();
  s.fieldStyle = fieldStyle_->checkedId();
  s.lineHeight = lineHeight_->checkedId();
  // Button 1 stands for true, matching how buildCreatePage checks it.
  s.fieldNaming = fieldNaming_->checkedId() == 1;
  s.updFName = updFName_->isChecked();
  s.nameCase = nameCase_->checkedId();
  s.showExprErr = showExprErr_->isChecked();
  s.warningSounds = warningSounds_->isChecked();
  if (QListWidgetItem* item = languages_->currentItem()) s.language = FromQt(item->text());
  copy_ = s;
  QDialog::accept();
}

// OK, Cancel and Restore defaults all end here, so the page is remembered whatever the result.
void OptionsDialog::done(int result) {
  g_lastPage = tabs_->currentIndex();
  QDialog::done(result);
}

void OptionsDialog::fileTypesClicked(bool associate) {
  std::vector<FileType> types;
  // Box i belongs to row i of FileTypeTable(), the order in which buildFileTypesPage adds them.
  for (std::size_t i = 0; i < fileTypeBoxes_.size(); ++i)
    if (fileTypeBoxes_[i]->isChecked()) types.push_back(FileTypeTable()[i].type);
  if (types.empty()) {
    core::InfoMsg(ui_, core::GetText(50212));
    return;
  }
  const FileTypesResult result = hooks_.fileTypes(associate, types);
  if (!result.filesWritten) {
    core::ErrorMsg(ui_, core::Format(core::GetText(4474), {FromQt(result.error)}));
    return;
  }
  // Tools that failed do not make the whole action fail: the success text is shown with their
  // names added below.
  std::string text = core::GetText(associate ? 50210 : 50214);
  if (!result.failedTools.isEmpty())
    text += "\r\r" + core::Format(core::GetText(4472), {FromQt(result.failedTools.join(QStringLiteral(", ")))});
  core::InfoMsg(ui_, text);
}

}  // namespace quendra::app
