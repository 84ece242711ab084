/*
 * Wraps one text control in a window that loads, saves, prints, searches and aligns its text. Text
 * from a file enters through EditorTextFromFile() and leaves through text(), which turns it back
 * into file bytes. held_ keeps a read-only handle on the open file; writeFile() lets it go before
 * replacing the file and holdFile() takes it again. kind_ decides the font, the proposed extension
 * and whether closing asks about changes, while untitled_ tells whether fileName_ is a path or
 * just a title. Settings, callbacks and the last focused window are shared through Editors().
 */
#include "app/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QSaveFile>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/code_writer.h"
#include "app/editor_file.h"
#include "app/editor_find.h"
#include "app/editor_state.h"
#include "app/editor_text_edit.h"
#include "app/pick_list.h"
#include "app/qt_text.h"
#include "core/interaction.h"
#include "core/texts.h"

#if __has_include(<QPrintDialog>)
#include <QPrintDialog>
#include <QPrinter>
// Without the print dialog's header the program still builds, and print() shows a message instead.
#define QUENDRA_HAVE_PRINTING 1
#endif

namespace quendra::app {
namespace {

// The shortcut acts only while the owner or one of its children has the focus, so several open
// editors do not compete for the same keys. addAction() is needed too, as a shortcut works only
// for an action that belongs to a widget.
QAction* AddAction(QWidget* owner, const QString& caption, const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, owner);
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  owner->addAction(action);
  return action;
}

std::string TwoLineBreaks() { return "\r\r"; }

}  // namespace

EditorState& Editors() {
  static EditorState state;
  return state;
}

EditorWindow::EditorWindow(core::Interaction& ui, QWidget* parent)
    : QWidget(parent), ui_(ui), edit_(new EditorTextEdit(ui, this)) {
  setObjectName(QStringLiteral("editorWindow"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  setFocusProxy(edit_);

  // Commands with their own keys while the editor has the focus; the
  // clipboard and undo keys are the edit control's own.
  connect(AddAction(this, tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this,
          [this] { save(); });
  connect(AddAction(this, tr("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered,
          this, &EditorWindow::print);
  connect(AddAction(this, tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F)), &QAction::triggered,
          this, &EditorWindow::find);
  connect(AddAction(this, tr("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_R)),
          &QAction::triggered, this, &EditorWindow::replace);
  connect(AddAction(this, tr("&Field pick list"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
          &QAction::triggered, this, [] { FieldPickList::instance().toggle(); });
  connect(AddAction(this, tr("Code &writer"), QKeySequence(Qt::CTRL | Qt::Key_W)),
          &QAction::triggered, this, [] { SetCodeWriterOn(!Editors().codeWriterOn); });

  // The context menu's own entries.
  auto* gotoAction = new QAction(tr("&Goto line..."), this);
  gotoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  gotoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(gotoAction, &QAction::triggered, this, &EditorWindow::gotoLine);
  previewAction_ = new QAction(tr("&Preview Dataform"), this);
  previewAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  previewAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The preview needs the data form, which this program does not have yet.
  previewAction_->setEnabled(false);
  edit_->addAction(gotoAction);
  edit_->addAction(previewAction_);

  makeDatafileAction_ = new QAction(tr("&Make datafile"), this);
  connect(makeDatafileAction_, &QAction::triggered, this, [this] { emit makeDatafileRequested(this); });

  connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, &EditorWindow::updateStatus);
  connect(edit_, &QPlainTextEdit::selectionChanged, this, &EditorWindow::updateStatus);
  connect(edit_, &QPlainTextEdit::copyAvailable, this, &EditorWindow::copyAvailable);
  connect(edit_, &EditorTextEdit::focusReceived, this, [this] {
    Editors().lastFocused = this;
    updateStatus();
  });
  connect(edit_->document(), &QTextDocument::modificationChanged, this,
          [this](bool modified) { setWindowModified(modified); });
  Editors().lastFocused = this;
  applyFont();
}

EditorWindow::~EditorWindow() = default;

// The counter goes up before it is used: from 2, the new title gets number 3. Resetting held_ lets
// go of a file that this window had open before.
void EditorWindow::newFile(EditorKind kind) {
  kind_ = kind;
  ++Editors().untitledCount;
  held_.reset();
  setFileName(Tr(22100) + QLatin1Char(' ') + QString::number(Editors().untitledCount));
  untitled_ = true;
  edit_->clear();
  edit_->document()->setModified(false);
  applyFont();
}

// The checks and the reading come before any member is changed, so a failed open leaves the
// window's text and name as they were.
bool EditorWindow::openFile(const QString& path) {
  const std::string name = FromQt(path);
  if (!QFileInfo::exists(path)) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22126), {name}));
    return false;
  }
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22104), {name}) + TwoLineBreaks() +
                            core::GetText(20208));
    return false;
  }
  const QByteArray bytes = file->readAll();
  // readAll() returns what it got even after an error, so error() has to be asked whether the
  // bytes are complete.
  if (file->error() != QFileDevice::NoError) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22104), {name}) + TwoLineBreaks() +
                            core::GetText(20208));
    return false;
  }
  QString text = EditorTextFromFile(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (text.contains(QLatin1Char('\t'))) {
    if (Editors().showStatus) Editors().showStatus(QLatin1Char(' ') + Tr(22130), true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    text = ReplaceTabs(text, Editors().settings.numTab);
    QApplication::restoreOverrideCursor();
    if (Editors().showStatus) Editors().showStatus(QString(), false);
  }
  kind_ = LowerExtension(path) == QLatin1String(".log") ? EditorKind::Documentation : EditorKind::Text;
  edit_->setPlainText(text);
  // Tabs replaced while loading do not count as a change. This must come before setFileName(),
  // which copies the modified state into the window title.
  edit_->document()->setModified(false);
  // The handle stays open while the window shows the file; on Windows this keeps other programs
  // from deleting or renaming it.
  held_ = std::move(file);
  untitled_ = false;
  setFileName(QFileInfo(path).absoluteFilePath());
  applyFont();
  if (Editors().addRecentFile) Editors().addRecentFile(FromQt(fileName_));
  return true;
}

void EditorWindow::showReport(const QString& title, const std::string& text, EditorKind kind) {
  kind_ = kind;
  held_.reset();
  untitled_ = true;
  setFileName(title);
  edit_->setPlainText(EditorTextFromFile(text));
  edit_->moveCursor(QTextCursor::Start);
  edit_->document()->setModified(false);
  applyFont();
}

bool EditorWindow::isUntitled() const { return untitled_; }

bool EditorWindow::isModified() const { return edit_->document()->isModified(); }

std::string EditorWindow::text() const { return EditorTextToFile(edit_->toPlainText()); }

// Replaces the text through a cursor, so that undo can bring the old text back; setPlainText()
// would clear the undo history. Unlike openFile(), this does not reset the modified state.
void EditorWindow::setText(const std::string& cp1252) {
  QTextCursor c(edit_->document());
  c.select(QTextCursor::Document);
  c.insertText(ReplaceTabs(EditorTextFromFile(cp1252), Editors().settings.numTab));
}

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
  // A new text window proposes ".qes", a new window of another kind ".log", and a named file its
  // own extension. For "a.txt" no filter below matches, so the last entry is selected and "txt"
  // becomes the default suffix; a name without an extension sets no default suffix.
  QString wanted = isUntitled() ? (kind_ == EditorKind::Text ? QStringLiteral(".qes")
                                                             : QStringLiteral(".log"))
                                : LowerExtension(fileName_);
  QStringList list;
  QString selected;
  for (const Filter& f : filters) {
    const QString entry = Tr(f.text);
    list << entry;
    if (wanted == QLatin1String(f.extension)) selected = entry;
  }
  list << Tr(2112);
  if (selected.isEmpty()) selected = list.last();
  QFileDialog dialog(this, tr("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(list);
  dialog.selectNameFilter(selected);
  if (!isUntitled()) dialog.selectFile(fileName_);
  if (!wanted.isEmpty()) dialog.setDefaultSuffix(wanted.mid(1));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return saveAs(dialog.selectedFiles().constFirst());
}

bool EditorWindow::saveAs(const QString& path) {
  if (!writeFile(path)) return false;
  // A saved report becomes ordinary text, so that maybeSave() asks about later changes to it.
  if (kind_ == EditorKind::ErrorReport) kind_ = EditorKind::Text;
  untitled_ = false;
  // The name must be set before holdFile(), which opens fileName_.
  setFileName(QFileInfo(path).absoluteFilePath());
  holdFile();
  return true;
}

bool EditorWindow::writeFile(const QString& path) {
  const std::string bytes = text();
  // Written beside the old file and renamed over it, so a failed write never
  // leaves a half-written questionnaire behind.
  held_.reset();
  // The handle is released by now because Windows does not let a file be renamed over while it is
  // open, even by the program that holds it; commit() would fail.
  QSaveFile out(path);
  bool ok = out.open(QIODevice::WriteOnly);
  if (ok) ok = out.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
  if (ok) ok = out.commit();
  else out.cancelWriting();
  if (!ok) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22106), {FromQt(path)}));
    // The old file is still in place, so it is held again. fileName_ is unchanged here even when
    // the write was to a new path. An untitled window has no file to hold.
    if (!isUntitled()) holdFile();
    return false;
  }
  edit_->document()->setModified(false);
  if (Editors().addRecentFile) Editors().addRecentFile(FromQt(QFileInfo(path).absoluteFilePath()));
  return true;
}

// Failing to open is not reported: the window works without the handle, and held_ stays empty
// because writeFile() has cleared it.
void EditorWindow::holdFile() {
  auto file = std::make_unique<QFile>(fileName_);
  if (file->open(QIODevice::ReadOnly)) held_ = std::move(file);
}

// True means that the window may close. Yes passes on the result of save(), so a cancelled Save As
// or a failed write keeps it open. No clears the modified state, so a second call does not ask
// again. Any other answer stops the closing. Error reports are dropped without a question.
bool EditorWindow::maybeSave() {
  if (kind_ == EditorKind::ErrorReport || !isModified()) return true;
  const core::Button answer =
      core::ConfirmDlg(ui_, core::Format(core::GetText(22108), {FromQt(fileName_)}),
                       core::mbYes | core::mbNo | core::mbCancel);
  if (answer == core::mbYes) return save();
  if (answer == core::mbNo) {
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
  held_.reset();
  if (findDialog_) findDialog_->close();
  event->accept();
}

// Qt shows "[*]" in a title as the modified mark, and as nothing while the window is unmodified.
void EditorWindow::setFileName(const QString& name) {
  fileName_ = name;
  setWindowTitle(name + QStringLiteral("[*]"));
  setWindowModified(isModified());
  emit fileNameChanged(name);
}

// Documentation has its own font and colours; the other kinds share the ordinary set. An invalid
// colour leaves the palette's present one in place.
void EditorWindow::applyFont() {
  const EditorSettings& s = Editors().settings;
  const bool docu = kind_ == EditorKind::Documentation;
  edit_->setFont(docu ? s.docuFont : s.font);
  QPalette palette = edit_->palette();
  const QColor text = docu ? s.docuTextColor : s.textColor;
  const QColor base = docu ? s.docuBackground : s.background;
  if (text.isValid()) palette.setColor(QPalette::Text, text);
  if (base.isValid()) palette.setColor(QPalette::Base, base);
  edit_->setPalette(palette);
}

// Qt counts from 0 and the user from 1: a caret before the third character of the first line gives
// 3 and 1, column first. A selection from position 4 to 9 adds a count of 5; a line break inside
// it counts as one character.
QString EditorWindow::statusText() const {
  const QTextCursor c = edit_->textCursor();
  QString status = QLatin1Char(' ') + ToQt(core::Format(core::GetText(22110),
                                                        {std::to_string(c.positionInBlock() + 1),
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

void EditorWindow::undo() { edit_->undo(); }
void EditorWindow::copy() { edit_->copy(); }
void EditorWindow::cut() { edit_->cut(); }
void EditorWindow::paste() { edit_->paste(); }
void EditorWindow::selectAll() { edit_->selectAll(); }

void EditorWindow::gotoLine() {
  core::TextRequest request;
  request.caption = core::GetText(22122);
  request.prompt = core::GetText(22124);
  const auto answer = ui_.askText(request);
  if (!answer) return;
  bool ok = false;
  const int line = ToQt(*answer).trimmed().toInt(&ok);
  // Input that is no number or lies outside the text is dropped without a message. With 10 lines,
  // 10 is accepted and goes to block 9, while 0 and 11 do nothing.
  if (!ok || line < 1 || line > edit_->document()->blockCount()) return;
  QTextCursor c(edit_->document()->findBlockByNumber(line - 1));
  edit_->setTextCursor(c);
  edit_->centerCursor();
  edit_->setFocus();
}

// find() and replace() share one dialog, made on first use; the flag passed to start() tells them
// apart.
void EditorWindow::find() {
  if (!findDialog_) findDialog_ = new EditorFindDialog(ui_, this);
  findDialog_->start(edit_, false);
}

void EditorWindow::replace() {
  if (!findDialog_) findDialog_ = new EditorFindDialog(ui_, this);
  findDialog_->start(edit_, true);
}

void EditorWindow::print() {
#ifdef QUENDRA_HAVE_PRINTING
  QPrinter printer;
  printer.setDocName(fileName_);
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, edit_->textCursor().hasSelection());
  if (edit_->textCursor().hasSelection()) dialog.setPrintRange(QAbstractPrintDialog::Selection);
  if (dialog.exec() != QDialog::Accepted) return;
  edit_->print(&printer);
#else
  core::InfoMsg(ui_, "Printing is not available in this build.");
#endif
}

void EditorWindow::alignEntryFields() {
  const QStringList qlines = edit_->toPlainText().split(QLatin1Char('\n'));
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(qlines.size()));
  for (const QString& l : qlines) lines.push_back(FromQt(l));
  // The caret's block number is also its index in `lines`, since each block is one line of the
  // split text: a caret on the third line passes 2. Without a result the document stays untouched.
  const auto aligned = AlignEntryFields(lines, static_cast<std::size_t>(edit_->textCursor().blockNumber()),
                                        Editors().settings.autoFieldNames);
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
  const bool docu = kind_ == EditorKind::Documentation;
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, docu ? s.docuFont : s.font, this);
  if (!ok) return;
  (docu ? s.docuFont : s.font) = font;
  // The font is a shared setting, so all open editors are updated; applyFont() chooses by kind, so
  // windows of the other kind keep theirs.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* editor = qobject_cast<EditorWindow*>(w)) editor->applyFont();
}

}  // namespace quendra::app
