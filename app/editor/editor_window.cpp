/*
 * Runs one editor window: a plain text edit filling a widget, with its own menu bar, file loading,
 * saving, printing and status text. newFile, openFile and showReport fill the window; each sets
 * kind_, held_, untitled_ and the name and calls applyFont, which picks fonts and colours by
 * kind_. Saving runs from save or saveAs into writeFile, which lets go of the held file, replaces
 * it on disk and leaves holdFile to open it again. Settings, toggles, the status callback and the
 * last focused edit sit in one EditorState that the windows share through Editors().
 */
#include "app/editor/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/editor/code_writer.h"
#include "app/editor/editor_file.h"
#include "app/editor/editor_find.h"
#include "app/editor/editor_state.h"
#include "app/editor/editor_text_edit.h"
#include "app/editor/pick_list.h"
#include "core/interaction.h"
#include "core/text/texts.h"

#if __has_include(<QPrintDialog>)
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#define QUENDRA_HAVE_PRINTING 1
#endif

namespace quendra::app {
namespace {

// An action of this window; its key works while the editor has the focus.
QAction* AddAction(QWidget* owner, QMenu* menu, const QString& caption,
                   const QKeySequence& shortcut = {}) {
  // A key in this context works only while a widget holding the action, or a child of it, has the
  // focus. The menu alone would not do, so the owner gets the action too. Several open editors can
  // then use the same keys without clashing.
  auto* action = menu->addAction(caption);
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
  }
  return action;
}

// Messages here break lines with a bare CR, so two of them leave an empty line between the two
// texts that openFile joins.
std::string TwoLineBreaks() {
  return "\r\r";
}

#ifdef QUENDRA_HAVE_PRINTING
// One printer for the whole run, so the page setup carries over to printing.
QPrinter& SharedPrinter() {
  // Made on first use and never deleted, so no printer destructor runs at program exit after the
  // application object has gone.
  static QPrinter* printer = new QPrinter;
  return *printer;
}
#endif

}  // namespace

// Built on the first call and kept until the program ends, so callers need not care about the
// start order of static objects and may keep the reference.
EditorState& Editors() {
  static EditorState state;
  return state;
}

// Keeps a reference to `ui`, which must outlive the window. The edit is a child of the window, so
// Qt deletes it. It exists before the body runs because buildMenus connects to it.
EditorWindow::EditorWindow(core::Interaction& ui, QWidget* parent)
    : QWidget(parent), ui_(ui), edit_(new EditorTextEdit(ui, this)) {
  setObjectName(QStringLiteral("editorWindow"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  setFocusProxy(edit_);

  buildMenus();
  connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, &EditorWindow::updateStatus);
  connect(edit_, &QPlainTextEdit::selectionChanged, this, &EditorWindow::updateStatus);
  connect(edit_, &QPlainTextEdit::copyAvailable, this, &EditorWindow::copyAvailable);
  // Menus and dialogs take the focus away, so the last edit that had it is remembered for the
  // whole program.
  connect(edit_, &EditorTextEdit::focusReceived, this, [this] {
    Editors().lastFocused = edit_;
    updateStatus();
  });
  // The document's modified flag drives the marker in the title, so code that loads or saves only
  // has to set the flag on the document.
  connect(edit_->document(), &QTextDocument::modificationChanged, this,
          [this](bool modified) { setWindowModified(modified); });
  // A new editor counts as the last focused one at once, before it has received any focus event.
  Editors().lastFocused = edit_;
  applyFont();
}

// Defined here and not in the header, because deleting held_ needs the full QFile type, which the
// header only declares.
EditorWindow::~EditorWindow() = default;

// Builds the three menus and keeps pointers only to the actions that are changed or handed out
// later. Must run after edit_ is made, since the copy and cut entries follow its signals.
void EditorWindow::buildMenus() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("editorMenuBar"));
  layout()->setMenuBar(menuBar_);

  // The clipboard and undo keys are the edit control's own, so those
  // entries show their keys without taking them.
  auto shown = [](QAction* action, const QKeySequence& keys) {
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);  // never fires: no widget holds it
    return action;
  };

  QMenu* file = menuBar_->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("editorFileMenu"));
  connect(AddAction(this, file, tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
          &QAction::triggered, this, [this] { save(); });
  connect(file->addAction(tr("Save &As...")), &QAction::triggered, this, [this] { saveAs(); });
  // Keys of their own: the main window's File menu takes Alt+F.
  saveHtmlAction_ = AddAction(this, file, tr("Save as &Web Page..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
  connect(saveHtmlAction_, &QAction::triggered, this,
          [this] { saveDocumentAs(reports::render::DocumentFormat::Html); });
  savePdfAction_ = AddAction(this, file, tr("Save as P&DF..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  connect(savePdfAction_, &QAction::triggered, this,
          [this] { saveDocumentAs(reports::render::DocumentFormat::Pdf); });
  // Hidden until setDocumentMaker supplies a maker; an ordinary text window has nothing to make a
  // document from.
  saveHtmlAction_->setVisible(false);
  savePdfAction_->setVisible(false);
  connect(AddAction(this, file, tr("&Close"), QKeySequence(Qt::Key_F10)), &QAction::triggered, this,
          [this] { closeWindow(); });
  file->addSeparator();
  connect(AddAction(this, file, tr("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)),
          &QAction::triggered, this, &EditorWindow::print);
  connect(file->addAction(tr("Printer Set&up")), &QAction::triggered, this,
          &EditorWindow::printerSetup);
  connect(file->addAction(tr("&Font...")), &QAction::triggered, this, &EditorWindow::chooseFont);

  QMenu* edit = menuBar_->addMenu(tr("&Edit"));
  edit->setObjectName(QStringLiteral("editorEditMenu"));
  QAction* undoAction =
      shown(edit->addAction(tr("&Undo"), this, &EditorWindow::undo), QKeySequence::Undo);
  edit->addSeparator();
  QAction* copyAction =
      shown(edit->addAction(tr("&Copy"), this, &EditorWindow::copy), QKeySequence::Copy);
  QAction* cutAction =
      shown(edit->addAction(tr("Cu&t"), this, &EditorWindow::cut), QKeySequence::Cut);
  shown(edit->addAction(tr("&Paste"), this, &EditorWindow::paste), QKeySequence::Paste);
  shown(edit->addAction(tr("Se&lect All"), this, &EditorWindow::selectAll),
        QKeySequence::SelectAll);
  edit->addSeparator();
  QAction* gotoAction =
      AddAction(this, edit, tr("&Goto line..."), QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(gotoAction, &QAction::triggered, this, &EditorWindow::gotoLine);
  connect(AddAction(this, edit, tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F)),
          &QAction::triggered, this, &EditorWindow::find);
  connect(AddAction(this, edit, tr("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_R)),
          &QAction::triggered, this, &EditorWindow::replace);
  edit->addSeparator();
  QAction* pick = AddAction(this, edit, tr("&Field pick list"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  pick->setCheckable(true);
  connect(pick, &QAction::triggered, this, [] { FieldPickList::instance().toggle(); });
  QAction* writer = AddAction(this, edit, tr("Code &writer"), QKeySequence(Qt::CTRL | Qt::Key_W));
  writer->setCheckable(true);
  connect(writer, &QAction::triggered, this, [](bool on) { SetCodeWriterOn(on); });
  QAction* indent = edit->addAction(tr("Auto &indent"));
  indent->setCheckable(true);
  connect(indent, &QAction::triggered, this, [](bool on) { Editors().autoIndent = on; });
  connect(edit->addAction(tr("Align &entryfields")), &QAction::triggered, this,
          &EditorWindow::alignEntryFields);
  // The toggles show the program-wide state whenever the menu opens.
  connect(edit, &QMenu::aboutToShow, this, [this, pick, writer, indent, undoAction] {
    pick->setChecked(FieldPickList::instance().isVisible());
    writer->setChecked(Editors().codeWriterOn);
    indent->setChecked(Editors().autoIndent);
    undoAction->setEnabled(edit_->document()->isUndoAvailable());
  });
  // copyAvailable is sent only when a selection appears or goes away. Without a starting value of
  // false, both entries would look usable in a fresh editor with nothing selected.
  copyAction->setEnabled(false);
  cutAction->setEnabled(false);
  connect(edit_, &QPlainTextEdit::copyAvailable, copyAction, &QAction::setEnabled);
  connect(edit_, &QPlainTextEdit::copyAvailable, cutAction, &QAction::setEnabled);

  QMenu* datafile = menuBar_->addMenu(tr("&Datafile"));
  datafile->setObjectName(QStringLiteral("editorDatafileMenu"));
  // The preview needs the data form, which this program does not have yet;
  // the main window's Ctrl+T forwards to this action.
  previewAction_ = datafile->addAction(tr("&Preview Dataform"));
  previewAction_->setEnabled(false);
  makeDatafileAction_ = datafile->addAction(tr("&Make datafile"));
  // The window passes itself along, so the receiver knows which editor the command came from.
  connect(makeDatafileAction_, &QAction::triggered, this,
          [this] { emit makeDatafileRequested(this); });

  // Context menu entries beyond the clipboard ones.
  edit_->addAction(gotoAction);
  edit_->addAction(previewAction_);
}

// An empty `make` takes the document entries away again. The base name has no extension;
// saveDocumentAs adds it.
void EditorWindow::setDocumentMaker(DocumentMaker make, const QString& proposedBase) {
  documentMaker_ = std::move(make);
  documentBase_ = proposedBase;
  saveHtmlAction_->setVisible(static_cast<bool>(documentMaker_));
  savePdfAction_->setVisible(static_cast<bool>(documentMaker_));
}

void EditorWindow::saveDocumentAs(reports::render::DocumentFormat format) {
  if (!documentMaker_) return;
  const bool html = format == reports::render::DocumentFormat::Html;
  // A base of "report" is proposed as "report.html" or "report.pdf".
  const QString proposed = documentBase_ + (html ? QStringLiteral(".html") : QStringLiteral(".pdf"));
  const QString filter = html ? tr("Web pages (*.html *.htm)") : tr("PDF documents (*.pdf)");
  const QString path = QFileDialog::getSaveFileName(this, html ? tr("Save as Web Page") : tr("Save as PDF"),
                                                    proposed, filter);
  if (!path.isEmpty()) saveDocument(format, path);
}

// The maker runs again for each document, so what is written comes from it and not from the text
// in the edit; changes typed into the window do not reach the document.
bool EditorWindow::saveDocument(reports::render::DocumentFormat format, const QString& path) {
  if (!documentMaker_) return false;
  const reports::render::DocumentFileResult r = reports::render::WriteDocumentFile(
      PathFromQt(path), format,
      [this](reports::render::DocumentWriter& out) { return documentMaker_(ui_, out); });
  if (!r.written) {
    // With an empty error text nothing is shown here, and the caller just gets false.
    if (!r.error.empty())
      core::ErrorMsg(ui_, core::Format(core::GetText(22106), {PathFromQt(path)}) + "\r" + r.error);
    return false;
  }
  // A set callback takes the place of the desktop's program altogether; it is not called in
  // addition to it.
  if (openDocument)
    openDocument(path);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  return true;
}

void EditorWindow::setMenuBarVisible(bool visible) {
  // Keys added through AddAction go on working with the bar hidden, because the window holds those
  // actions as well.
  menuBar_->setVisible(visible);
}

QList<QMenu*> EditorWindow::menus() const {
  // The menus stay owned by the menu bar, so the returned pointers are good only as long as this
  // window lives.
  QList<QMenu*> list;
  for (QAction* a : menuBar_->actions())
    if (a->menu()) list << a->menu();
  return list;
}

void EditorWindow::closeWindow() {
  // Inside the main window the frame closes, not just the editor in it.
  QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  (frame ? frame : static_cast<QWidget*>(this))->close();
}

void EditorWindow::printerSetup() {
#ifdef QUENDRA_HAVE_PRINTING
  // Changes the shared printer directly, so the next print() in any editor window starts from this
  // page setup.
  QPageSetupDialog dialog(&SharedPrinter(), this);
  dialog.exec();
#endif
}

void EditorWindow::newFile(EditorKind kind) {
  kind_ = kind;
  // The number is shared by the windows and is not lowered when one closes: with the count at 2,
  // the next window gets number 3 even if the first two are gone.
  ++Editors().untitledCount;
  held_.reset();
  setFileName(Tr(22100) + QLatin1Char(' ') + QString::number(Editors().untitledCount));
  untitled_ = true;
  edit_->clear();
  edit_->document()->setModified(false);
  applyFont();
}

// Reads the whole file before touching the window, so a failed open leaves the old text, name,
// encoding and held file as they were.
bool EditorWindow::openFile(const QString& path) {
  const std::string name = FromQt(path);
  if (!QFileInfo::exists(path)) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22126), {name}));
    return false;
  }
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) {
    core::ErrorMsg(
        ui_, core::Format(core::GetText(22104), {name}) + TwoLineBreaks() + core::GetText(20208));
    return false;
  }
  const QByteArray bytes = file->readAll();
  // readAll returns whatever it got, even after a read error. Without this check a file cut short
  // would be shown, and later saved, as if it were complete.
  if (file->error() != QFileDevice::NoError) {
    core::ErrorMsg(
        ui_, core::Format(core::GetText(22104), {name}) + TwoLineBreaks() + core::GetText(20208));
    return false;
  }
  EditorFileText read =
      ReadEditorFile(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  QString text = read.text;
  encoding_ = read.encoding;
  if (text.contains(QLatin1Char('\t'))) {
    // Replacing tabs in a long file can take a while, so a status text and the wait cursor stand
    // until it is done. Each override cursor needs its own restore, or the wait cursor would stay.
    if (Editors().showStatus) Editors().showStatus(QLatin1Char(' ') + Tr(22130), true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    text = ReplaceTabs(text, Editors().settings.numTab);
    QApplication::restoreOverrideCursor();
    if (Editors().showStatus) Editors().showStatus(QString(), false);
  }
  kind_ =
      LowerExtension(path) == QLatin1String(".log") ? EditorKind::Documentation : EditorKind::Text;
  // Also clears the undo history, so undo cannot go back to the text shown before. The flag is
  // reset next, as loading is not an edit by the user.
  edit_->setPlainText(text);
  edit_->document()->setModified(false);
  // The handle stays open from here on; writeFile and closeEvent release it.
  held_ = std::move(file);
  untitled_ = false;
  // Stored as an absolute path, so a later save reaches the same file even if the current
  // directory has changed.
  setFileName(QFileInfo(path).absoluteFilePath());
  applyFont();
  if (Editors().addRecentFile) Editors().addRecentFile(PathFromQt(fileName_));
  return true;
}

// Being untitled, a report goes through Save As when saved. The file held before is released,
// since the text no longer belongs to it.
void EditorWindow::showReport(const QString& title, const std::string& text, EditorKind kind) {
  kind_ = kind;
  held_.reset();
  untitled_ = true;
  // Set anew because the window may have shown a UTF-8 file before.
  encoding_ = TextEncoding::Cp1252;
  setFileName(title);
  edit_->setPlainText(EditorTextFromFile(text));
  edit_->moveCursor(QTextCursor::Start);
  edit_->document()->setModified(false);
  applyFont();
  // A report comes after a dialog or a progress window has gone: the window
  // manager need not give the focus back by itself.
  window()->activateWindow();
  window()->raise();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub != nullptr && sub->mdiArea() != nullptr)
    sub->mdiArea()->setActiveSubWindow(sub);
  edit_->setFocus(Qt::OtherFocusReason);
}

bool EditorWindow::isUntitled() const {
  return untitled_;
}

bool EditorWindow::isModified() const {
  return edit_->document()->isModified();
}

std::string EditorWindow::text() const {
  return EditorTextToFile(edit_->toPlainText());
}

void EditorWindow::setText(const std::string& cp1252) {
  // Replaces the text through a cursor, because setPlainText would throw the undo history away.
  // Tabs are replaced as in openFile.
  QTextCursor c(edit_->document());
  c.select(QTextCursor::Document);
  c.insertText(ReplaceTabs(EditorTextFromFile(cp1252), Editors().settings.numTab));
}

// writeFile gives up the held handle, so after a good write the file is opened again. saveAs does
// this for itself.
bool EditorWindow::save() {
  if (isUntitled()) return saveAs();
  if (!writeFile(fileName_)) return false;
  holdFile();
  return true;
}

bool EditorWindow::saveAs() {
  // Filters in the order questionnaire, check, documentation, notes; the
  // current extension (or the kind of a new window) picks the first choice.
  struct Filter {
    int text;
    const char* extension;
  };
  const Filter filters[] = {{2102, ".qes"}, {2106, ".chk"}, {2110, ".log"}, {2108, ".not"}};
  // A new window of kind Text starts with ".qes", other new windows with ".log". A file "a.not"
  // gives ".not" and so selects the third filter.
  QString wanted =
      isUntitled() ? (kind_ == EditorKind::Text ? QStringLiteral(".qes") : QStringLiteral(".log"))
                   : LowerExtension(fileName_);
  QStringList list;
  QString selected;
  for (const Filter& f : filters) {
    const QString entry = Tr(f.text);
    list << entry;
    if (wanted == QLatin1String(f.extension)) selected = entry;
  }
  list << Tr(2112);
  // An extension outside the table, such as ".txt", or none at all, falls back to the last entry.
  if (selected.isEmpty()) selected = list.last();
  QFileDialog dialog(this, tr("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(list);
  dialog.selectNameFilter(selected);
  if (!isUntitled()) dialog.selectFile(fileName_);
  // mid(1) drops the dot, as in ".qes" to "qes". A file without an extension gets no default
  // suffix.
  if (!wanted.isEmpty()) dialog.setDefaultSuffix(wanted.mid(1));
  // Cancelling gives false, which maybeSave passes on, so the window stays open.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return saveAs(dialog.selectedFiles().constFirst());
}

// Name and kind change only after the write has succeeded; on failure the window still belongs to
// its old file.
bool EditorWindow::saveAs(const QString& path) {
  if (!writeFile(path)) return false;
  // maybeSave never asks for error reports. Once the text has a file of its own, later edits would
  // be lost on closing without a question, so it becomes ordinary text.
  if (kind_ == EditorKind::ErrorReport) kind_ = EditorKind::Text;
  untitled_ = false;
  // The name must be set before holdFile, which opens fileName_.
  setFileName(QFileInfo(path).absoluteFilePath());
  holdFile();
  return true;
}

bool EditorWindow::writeFile(const QString& path) {
  // For Windows-1252 the bytes are turned back into text and compared with the edit. A character
  // the code page lacks comes back different, and the user is asked before anything on disk is
  // touched. UTF-8 files skip the question.
  const std::string bytes = EditorFileBytes(edit_->toPlainText(), encoding_);
  // Text pasted from elsewhere may hold characters the file's code page lacks.
  if (encoding_ == TextEncoding::Cp1252 && EditorTextFromFile(bytes) != edit_->toPlainText() &&
      core::WarningDlg(ui_, core::Format("Some characters of %s cannot be stored in a "
                                         "Windows-1252 text file and would be saved as \"?\"."
                                         "\r\rSave anyway?",
                                         {FromQt(path)})) != core::mbOK)
    return false;
  // Written beside the old file and renamed over it, so a failed write never
  // leaves a half-written questionnaire behind.
  held_.reset();
  // The held handle is closed by now because Windows refuses to replace a file that is still open
  // this way.
  QSaveFile out(path);
  bool ok = out.open(QIODevice::WriteOnly);
  // A short write, as on a full disk, counts as a failure, so an incomplete file is never
  // committed.
  if (ok)
    ok = out.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
  // Only commit puts the new file in place of the old one, and it can fail too; its result
  // therefore decides `ok`.
  if (ok)
    ok = out.commit();
  else
    out.cancelWriting();
  if (!ok) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22106), {FromQt(path)}));
    // The old file is still there, so it is held again. An untitled window has no file to hold.
    if (!isUntitled()) holdFile();
    return false;
  }
  edit_->document()->setModified(false);
  if (Editors().addRecentFile) Editors().addRecentFile(PathFromQt(QFileInfo(path).absoluteFilePath()));
  return true;
}

// A failed open is not reported: the text is already saved, and the window works without the
// handle.
void EditorWindow::holdFile() {
  auto file = std::make_unique<QFile>(fileName_);
  if (file->open(QIODevice::ReadOnly)) held_ = std::move(file);
}

bool EditorWindow::maybeSave() {
  if (kind_ == EditorKind::ErrorReport || !isModified()) return true;
  const core::Button answer =
      core::ConfirmDlg(ui_, core::Format(core::GetText(22108), {FromQt(fileName_)}),
                       core::mbYes | core::mbNo | core::mbCancel);
  // If the save fails or its dialog is cancelled, the result is false and the window stays open
  // with its changes.
  if (answer == core::mbYes) return save();
  if (answer == core::mbNo) {
    // Clearing the flag keeps a second close from asking the same question again.
    edit_->document()->setModified(false);
    return true;
  }
  return false;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  if (!maybeSave()) {
    event->ignore();
    return;
  }
  // Closing may only hide the widget, so the file is released now and does not wait for the
  // destructor.
  held_.reset();
  if (findDialog_) findDialog_->close();
  event->accept();
}

void EditorWindow::setFileName(const QString& name) {
  fileName_ = name;
  // Qt shows "[*]" as a marker while the window is modified and as nothing otherwise, so the title
  // needs the placeholder before the flag can show.
  setWindowTitle(name + QStringLiteral("[*]"));
  setWindowModified(isModified());
  emit fileNameChanged(name);
}

// Error reports use the normal font and colours. Must be called again whenever kind_ or the
// settings change.
void EditorWindow::applyFont() {
  const EditorSettings& s = Editors().settings;
  const bool docu = kind_ == EditorKind::Documentation;
  edit_->setFont(docu ? s.docuFont : s.font);
  QPalette palette = edit_->palette();
  const QColor text = docu ? s.docuTextColor : s.textColor;
  const QColor base = docu ? s.docuBackground : s.background;
  // An unset colour is invalid and leaves the palette entry as it is.
  if (text.isValid()) palette.setColor(QPalette::Text, text);
  if (base.isValid()) palette.setColor(QPalette::Base, base);
  edit_->setPalette(palette);
}

QString EditorWindow::statusText() const {
  // Qt counts from 0 and the status from 1, so the very start of the text shows 1 and 1. A
  // selection from position 3 to 8 counts 5 characters; a line break inside it counts as one.
  const QTextCursor c = edit_->textCursor();
  QString status = QLatin1Char(' ') +
                   ToQt(core::Format(core::GetText(22110), {std::to_string(c.positionInBlock() + 1),
                                                            std::to_string(c.blockNumber() + 1)}));
  if (c.hasSelection()) {
    status += QLatin1Char(' ') + QString::number(c.selectionEnd() - c.selectionStart()) +
              QLatin1Char(' ') + Tr(22112);
  }
  return status;
}

void EditorWindow::updateStatus() {
  if (Editors().showStatus) Editors().showStatus(statusText(), false);
}

void EditorWindow::undo() {
  edit_->undo();
}
void EditorWindow::copy() {
  edit_->copy();
}
void EditorWindow::cut() {
  edit_->cut();
}
void EditorWindow::paste() {
  edit_->paste();
}
void EditorWindow::selectAll() {
  edit_->selectAll();
}

void EditorWindow::gotoLine() {
  core::TextRequest request;
  request.caption = core::GetText(22122);
  request.prompt = core::GetText(22124);
  const auto answer = ui_.askText(request);
  if (!answer) return;
  bool ok = false;
  const int line = ToQt(*answer).trimmed().toInt(&ok);
  // Input that is no number or out of range is ignored without a message. In a text of 10 lines, 1
  // to 10 are accepted, and 10 goes to block 9.
  if (!ok || line < 1 || line > edit_->document()->blockCount()) return;
  QTextCursor c(edit_->document()->findBlockByNumber(line - 1));
  edit_->setTextCursor(c);
  edit_->centerCursor();
  edit_->setFocus();
}

void EditorWindow::find() {
  // Find and replace share one dialog per window. The guarded pointer turns null if the dialog is
  // deleted, and the next call makes a new one.
  if (!findDialog_) findDialog_ = new EditorFindDialog(ui_, this);
  findDialog_->start(edit_, false);
}

void EditorWindow::replace() {
  if (!findDialog_) findDialog_ = new EditorFindDialog(ui_, this);
  findDialog_->start(edit_, true);
}

void EditorWindow::print() {
#ifdef QUENDRA_HAVE_PRINTING
  QPrinter& printer = SharedPrinter();
  printer.setDocName(fileName_);
  QPrintDialog dialog(&printer, this);
  // Selection is offered, and chosen at first, only when there is one. The edit's own print then
  // honours the range picked in the dialog.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, edit_->textCursor().hasSelection());
  if (edit_->textCursor().hasSelection()) dialog.setPrintRange(QAbstractPrintDialog::Selection);
  if (dialog.exec() != QDialog::Accepted) return;
  edit_->print(&printer);
#else
  core::InfoMsg(ui_, "Printing is not available in this build.");
#endif
}

void EditorWindow::alignEntryFields() {
  // toPlainText gives one line per block, so the cursor's block number is also the index into
  // `lines`.
  const QStringList qlines = edit_->toPlainText().split(QLatin1Char('\n'));
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(qlines.size()));
  for (const QString& l : qlines) lines.push_back(FromQt(l));
  const auto aligned =
      AlignEntryFields(lines, static_cast<std::size_t>(edit_->textCursor().blockNumber()),
                       Editors().settings.autoFieldNames);
  // No result leaves the document untouched; the user only gets a message.
  if (!aligned) {
    core::InfoMsg(ui_, core::GetText(22132));
    return;
  }
  QStringList out;
  for (const std::string& l : *aligned) out << ToQt(l);
  QTextCursor c(edit_->document());
  c.select(QTextCursor::Document);
  c.insertText(out.join(QLatin1Char('\n')));  // one undo step
  edit_->moveCursor(QTextCursor::Start);
}

void EditorWindow::chooseFont() {
  EditorSettings& s = Editors().settings;
  // The kind of this window decides which of the two shared fonts is changed.
  const bool docu = kind_ == EditorKind::Documentation;
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, docu ? s.docuFont : s.font, this);
  if (!ok) return;
  (docu ? s.docuFont : s.font) = font;
  // The font belongs to the program, so each open editor applies it again. Windows of the other
  // kind pick their own, unchanged font.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* editor = qobject_cast<EditorWindow*>(w)) editor->applyFont();
}

}  // namespace quendra::app
