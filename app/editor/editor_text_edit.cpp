/*
 * Handles keys, pasting and the context menu of an editor. A key press is tried as a Tab to be
 * filled with blanks, then as an auto-indented line break, then by the code writer; what none of
 * them takes goes to QPlainTextEdit. The text they produce goes in through insertCode. The
 * settings and the code writer's flag come from Editors(), so a change there takes effect at the
 * next key or paste.
 */
#include "app/editor/editor_text_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>

#include "app/common/qt_text.h"
#include "app/editor/editor_file.h"
#include "app/editor/editor_state.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

EditorTextEdit::EditorTextEdit(core::Interaction& ui, QWidget* parent)
    : QPlainTextEdit(parent), ui_(ui) {
  setObjectName(QStringLiteral("editorText"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(false);
}

void EditorTextEdit::insertCode(const QString& text) {
  QTextCursor c = textCursor();
  // insertText replaces a selection, so codes and blanks overwrite selected text as ordinary
  // typing does.
  c.insertText(text);
  setTextCursor(c);
}

void EditorTextEdit::keyPressEvent(QKeyEvent* event) {
  // The Enter key of the number pad carries KeypadModifier; if it were kept, that key would fail
  // the NoModifier test and skip the auto-indent.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
    insertCode(QString(qMax(Editors().settings.numTab, 0), QLatin1Char(' ')));
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (mods == Qt::NoModifier) && Editors().autoIndent) {
    // Only leading blanks count, taken from the whole line wherever the caret stands in it: after
    // a line with four blanks the new line starts with four.
    const QString line = textCursor().block().text();
    int blanks = 0;
    while (blanks < line.size() && line.at(blanks) == QLatin1Char(' ')) ++blanks;
    insertCode(QLatin1Char('\n') + QString(blanks, QLatin1Char(' ')));
    return;
  }
  // codeWriterKey comes last because calling it may change the bracket flag, which a shortcut or a
  // key in a read-only editor must not do.
  if (Editors().codeWriterOn && !isReadOnly() &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier)) && codeWriterKey(event->text()))
    return;
  QPlainTextEdit::keyPressEvent(event);
}

bool EditorTextEdit::codeWriterKey(const QString& typed) {
  if (typed.size() != 1 || typed.at(0).unicode() > 0x7F) return false;
  const char ch = static_cast<char>(typed.at(0).unicode());
  const CodeWriterStep step = Editors().codeWriter.Key(ch);
  switch (step.kind) {
    case CodeWriterStep::Kind::PassThrough:
      return false;
    case CodeWriterStep::Kind::Insert:
      insertCode(ToQt(step.text));
      return true;
    case CodeWriterStep::Kind::AskLength: {
      core::TextRequest request;
      request.caption = core::GetText(11030);
      request.prompt = core::GetText(22128);
      request.initial = step.proposed;
      const auto answer = ui_.askText(request);
      // Without a usable answer nothing is inserted, and the typed character is dropped too,
      // because the key counts as taken.
      if (answer) {
        const std::string code = CodeWriter::Complete(step.code, *answer);
        if (!code.empty()) insertCode(ToQt(code));
      }
      setFocus();
      return true;
    }
  }
  return false;
}

void EditorTextEdit::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  emit focusReceived();
}

void EditorTextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  const QString text = source->text();
  if (!text.contains(QLatin1Char('\t'))) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  // The message stands while the tabs are replaced and is cleared after the insertion.
  if (Editors().showStatus) Editors().showStatus(QLatin1Char(' ') + Tr(22130), true);
  insertCode(ReplaceTabs(text, Editors().settings.numTab));
  if (Editors().showStatus) Editors().showStatus(QString(), false);
}

void EditorTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The window adds its own entries (Goto line, Preview) through actions().
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), this, &QPlainTextEdit::copy);
  copy->setEnabled(textCursor().hasSelection());
  QAction* cut = menu.addAction(tr("Cu&t"), this, &QPlainTextEdit::cut);
  cut->setEnabled(textCursor().hasSelection() && !isReadOnly());
  menu.addAction(tr("&Paste"), this, &QPlainTextEdit::paste)->setEnabled(canPaste());
  menu.addAction(tr("Se&lect All"), this, &QPlainTextEdit::selectAll);
  if (!actions().isEmpty()) {
    menu.addSeparator();
    menu.addActions(actions());
  }
  // exec returns only when the menu has closed, so the menu can live on the stack.
  menu.exec(event->globalPos());
}

}  // namespace quendra::app
