/*
 * Runs a modal text window with its own menu bar, an editor and an error pane that stays hidden
 * until a report arrives. Text comes in with any line ends, is edited with plain LF, and text()
 * gives it back with CR LF. Key presses pass through eventFilter to handleKey before the editor
 * sees them. OK goes through accept(), which may ask the opener's check first; the other ways out
 * go through reject(), and both end in done(). The two static functions build a window, run it and
 * turn its outcome into a return value.
 */
#include "app/common/value_label_editor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/common/help_window.h"
#include "app/common/qt_text.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

// One switch shared by all windows; it is returned by reference so that the menu entry and the
// constructor can write it.
bool& AutoIndentSwitch() {
  static bool on = true;
  return on;
}

}  // namespace

bool TLabelEditForm::autoIndent() { return AutoIndentSwitch(); }

// The focus widget is noted here, before this window is shown and takes the focus; done() needs it
// later. The QPointer turns null if that widget is destroyed meanwhile.
TLabelEditForm::TLabelEditForm(Mode mode, const QString& caption, const std::string& text, core::Interaction& ui,
                               QWidget* parent)
    : QDialog(parent), mode_(mode), ui_(ui), opener_(QApplication::focusWidget()) {
  AutoIndentSwitch() = true;
  setObjectName("labelEditForm");
  setWindowTitle(caption);
  setModal(true);
  resize(460, 340);

  auto* bar = new QMenuBar(this);
  QMenu* editMenu = bar->addMenu(Tr(3540));
  auto add = [this](QMenu* menu, int number, const QKeySequence& key, auto slot) {
    QAction* a = menu->addAction(Tr(number));
    a->setObjectName(QStringLiteral("labelEditAction%1").arg(number));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("labelEditText");
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("Courier New"), 10);
  mono.setStyleHint(QFont::TypeWriter);
  edit_->setFont(mono);
  add(editMenu, 3542, QKeySequence::Undo, [this] { edit_->undo(); });
  add(editMenu, 3544, QKeySequence::Copy, [this] { edit_->copy(); });
  add(editMenu, 3546, QKeySequence::Cut, [this] { edit_->cut(); });
  add(editMenu, 3548, QKeySequence::Paste, [this] { edit_->paste(); });
  add(editMenu, 3550, QKeySequence::SelectAll, [this] { edit_->selectAll(); });
  editMenu->addSeparator();
  QAction* indent = add(editMenu, 3562, QKeySequence(), [] { AutoIndentSwitch() = !AutoIndentSwitch(); });
  indent->setCheckable(true);
  // The check mark starts unset while the switch is on, so it is read from the switch each time
  // the menu opens. setChecked() does not emit triggered, so this does not flip the switch.
  connect(editMenu, &QMenu::aboutToShow, indent, [indent] { indent->setChecked(AutoIndentSwitch()); });
  QAction* ok = bar->addAction(Tr(4010));
  ok->setObjectName("labelEditAccept");
  connect(ok, &QAction::triggered, this, &TLabelEditForm::accept);
  QAction* cancel = bar->addAction(Tr(3830));
  cancel->setObjectName("labelEditCancel");
  connect(cancel, &QAction::triggered, this, &TLabelEditForm::reject);
  QAction* help = bar->addAction(Tr(1700));
  connect(help, &QAction::triggered, this, [this] {
    // Topic 11 of the help: the check editor's page.
    const QString page = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html"));
    if (HelpWindow* w = HelpWindow::instance(this)) w->showPage(page);
  });

  errors_ = new QListWidget(this);
  errors_->setObjectName("labelEditErrors");
  errors_->hide();
  // Where a double click also activates the item, gotoReportLine runs twice and ends at the same
  // place.
  connect(errors_, &QListWidget::itemDoubleClicked, this, &TLabelEditForm::gotoReportLine);
  connect(errors_, &QListWidget::itemActivated, this, &TLabelEditForm::gotoReportLine);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->addWidget(edit_);
  splitter_->addWidget(errors_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(bar);
  layout->addWidget(splitter_);

  QString shown = ToQt(text);
  // CR LF must be replaced before the lone CR: the other order would turn each CR LF into two line
  // breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  edit_->setPlainText(shown);
  // changed() counts from this point, so the text put in above is no change.
  edit_->document()->setModified(false);
  edit_->installEventFilter(this);
  setCaret(0);
}

std::string TLabelEditForm::text() const {
  std::string t = FromQt(edit_->toPlainText());
  std::string out;
  for (char c : t) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool TLabelEditForm::changed() const { return edit_->document()->isModified(); }

void TLabelEditForm::setCaret(int position) {
  QTextCursor c = edit_->textCursor();
  // characterCount() includes the closing paragraph mark, so it is at least 1 and the last caret
  // place is one less: "ab" counts 3 and allows 0 to 2.
  c.setPosition(std::clamp(position, 0, edit_->document()->characterCount() - 1));
  edit_->setTextCursor(c);
}

void TLabelEditForm::setCaretAtEndOfLine(int line) {
  QTextBlock block = edit_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  // The block length includes the line's end mark, hence the -1. In "ab", "cde" the second block
  // starts at 3 with length 4, so the caret goes to 6. A line past the end leaves the caret alone.
  setCaret(block.position() + block.length() - 1);
}

void TLabelEditForm::accept() {
  // An unchanged text closes without a check, so a check that fills in a result, as in
  // EditValueLabels, may never have run.
  if (mode_ != Mode::Plain && changed() && check_) {
    std::string report;
    if (!check_(text(), report)) {
      if (!report.empty()) showReport(report);
      edit_->setFocus();
      return;
    }
  }
  // Set before the base call so that closeEvent lets a resulting close through instead of starting
  // reject().
  closing_ = true;
  QDialog::accept();
}

void TLabelEditForm::reject() {
  // Esc, the cancel entry and closeEvent all arrive here. The question comes only for a changed
  // text, and any answer but Yes keeps the window open.
  if (changed() && core::ConfirmDlg(ui_, core::GetText(22514), core::mbYes | core::mbNo) != core::mbYes) {
    edit_->setFocus();
    return;
  }
  closing_ = true;
  edit_->document()->setModified(false);  // closed without a change kept
  QDialog::reject();
}

void TLabelEditForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activateWindow();
  raise();
  edit_->setFocus(Qt::OtherFocusReason);
}

// QDialog's accept() and reject() both end here. The base call comes first, so this window is
// hidden before the focus is given back.
void TLabelEditForm::done(int result) {
  QDialog::done(result);
  // The window manager may give the focus to no window at all: hand it back
  // to the control the window was opened from.
  QWidget* back = opener_ ? opener_.data() : parentWidget();
  // Without a living opener the parent stands in; a hidden or absent one gets nothing.
  if (back == nullptr || !back->isVisible()) return;
  back->window()->activateWindow();
  back->window()->raise();
  back->setFocus(Qt::OtherFocusReason);
}

void TLabelEditForm::closeEvent(QCloseEvent* event) {
  if (closing_) return QDialog::closeEvent(event);
  event->ignore();
  reject();  // the close button is Cancel
}

void TLabelEditForm::showReport(const std::string& report) {
  errors_->clear();
  std::string line;
  // The added line break flushes a last line that has none. CR is dropped and empty lines are
  // skipped, so "a\r\n\r\nb" gives two items.
  for (char c : report + "\n") {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty()) errors_->addItem(ToQt(line));
      line.clear();
    } else {
      line += c;
    }
  }
  errors_->show();
  const int total = splitter_->height();
  // The pane gets 50 pixels and the editor the rest, but at least 50: a height of 300 splits into
  // 250 and 50.
  splitter_->setSizes({std::max(total - 50, 50), 50});
}

// A report line "Line n: message" moves the caret to the start of line n.
void TLabelEditForm::gotoReportLine(QListWidgetItem* item) {
  if (!item) return;
  const QString text = item->text();
  const int space = text.indexOf(QLatin1Char(' '));
  const int colon = text.indexOf(QLatin1Char(':'));
  if (space < 0 || colon <= space) return;
  bool ok = false;
  const int n = text.mid(space + 1, colon - space - 1).trimmed().toInt(&ok);
  // The text may have been shortened since the report was made, so the line may be gone.
  if (!ok || n < 1 || n > edit_->document()->blockCount()) return;
  errors_->setCurrentItem(item);
  setCaret(edit_->document()->findBlockByNumber(n - 1).position());
  edit_->setFocus();
  edit_->ensureCursorVisible();
}

// Returning true keeps the key from the editor; false lets the editor handle it as usual.
bool TLabelEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) return handleKey(static_cast<QKeyEvent*>(event));
  return QDialog::eventFilter(watched, event);
}

bool TLabelEditForm::handleKey(QKeyEvent* key) {
  QTextCursor c = edit_->textCursor();
  // Taken from the start of the selection, so a selection reaching from the first line into later
  // ones counts as the first line.
  const int firstBlock = edit_->document()->findBlock(c.selectionStart()).blockNumber();
  const bool backspace = key->key() == Qt::Key_Backspace;
  // The first line (field name or heading) stays as it is in these modes.
  if (mode_ != Mode::Label && firstBlock == 0) {
    // Arrow keys carry no text and still move the caret here, while Return carries one and is
    // swallowed. Paste and Cut are tested apart because Ctrl rules them out as typing.
    const bool typing = !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typing || backspace || key->key() == Qt::Key_Delete || key->matches(QKeySequence::Paste) ||
        key->matches(QKeySequence::Cut))
      return true;
  }
  // The second line is never joined to the first.
  if (backspace && !c.hasSelection() && c.blockNumber() == 1 && c.positionInBlock() == 0) return true;
  // Tab becomes two spaces, so it neither inserts a tab character nor moves the focus.
  if (key->key() == Qt::Key_Tab) {
    edit_->insertPlainText(QStringLiteral("  "));
    return true;
  }
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && AutoIndentSwitch() &&
      !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const QString line = c.block().text();
    int spaces = 0;
    while (spaces < line.size() && line[spaces] == QLatin1Char(' ')) ++spaces;
    // The new line repeats the leading spaces of the caret's line: after "  1 Male" it starts with
    // two. The count covers the whole line, wherever the caret stands in it.
    edit_->insertPlainText(QLatin1Char('\n') + QString(spaces, QLatin1Char(' ')));
    return true;
  }
  return false;
}

std::optional<std::string> TLabelEditForm::EditPlainText(core::Interaction& ui, QWidget* parent,
                                                         const QString& caption, const std::string& text) {
  TLabelEditForm form(Mode::Plain, caption, text, ui, parent);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  // An accepted text is returned even when it was not changed; plain mode runs no check.
  return form.text();
}

std::string TLabelEditForm::EditValueLabels(checks::CheckEditorSession& session, const std::string& entry,
                                            core::Interaction& ui, QWidget* parent) {
  checks::LabelEditorStart start = session.startLabelEdit(entry);
  TLabelEditForm form(Mode::Label, Tr(20852) + QStringLiteral(": ") + ToQt(start.name), start.text, ui, parent);
  form.setObjectName("valueLabelEditor");
  if (start.caretAtEnd) form.setCaretAtEndOfLine(1);
  checks::LabelEdit result;
  // The check leaves its finding in `result`, which outlives exec() and is read below. The report
  // stays empty, so the error pane is not opened from here.
  form.setCheck([&](const std::string& text, std::string&) {
    result = checks::CheckLabelText(ui, session.datafile(), text, start.fieldBlock);
    return result.outcome != checks::LabelOutcome::Refused;
  });
  if (form.exec() != QDialog::Accepted || result.outcome == checks::LabelOutcome::Unchanged ||
      result.outcome == checks::LabelOutcome::Refused)
    return {};
  // The session is changed only now, after the window has closed with an accepted set.
  return session.applyLabelEdit(result, start.name);
}

}  // namespace quendra::app
