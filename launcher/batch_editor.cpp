/*
 * Keeps the batch as text blocks in the document, one per line, and turns dropped URLs into
 * further blocks. A drop of URLs passes through the enter and move handlers, then appendLine runs
 * once per URL and filesDropped is emitted once at the end; other drags go to the base class.
 */
#include "launcher/batch_editor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

namespace kaskader {

BatchEditor::BatchEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAcceptDrops(true);
}

void BatchEditor::appendLine(const QString& line) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // An empty document has one empty block, so the first line fills that block instead of leaving a
  // blank line above it.
  if (!cursor.block().text().isEmpty()) cursor.insertBlock();
  cursor.insertText(line);
  setTextCursor(cursor);
}

QStringList BatchEditor::lines() const {
  QStringList result = toPlainText().split(QChar('\n'));
  // Only one empty entry goes: "a\n\n" gives "a" and "", and an empty document gives no lines.
  if (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
  return result;
}

void BatchEditor::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragEnterEvent(event);
}

void BatchEditor::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragMoveEvent(event);
}

void BatchEditor::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) {
    QPlainTextEdit::dropEvent(event);
    return;
  }
  for (const QUrl& url : event->mimeData()->urls()) {
    appendLine(url.isLocalFile() ? url.toLocalFile() : url.toString());
  }
  event->acceptProposedAction();
  emit filesDropped();
}

}  // namespace kaskader
