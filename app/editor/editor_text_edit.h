#pragma once
// The edit control of an editor window: plain text without word wrap, with
// the Tab key, auto-indent, the code writer and tab-free pasting.

#include <QPlainTextEdit>

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class EditorTextEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  EditorTextEdit(core::Interaction& ui, QWidget* parent = nullptr);

  // Inserts `text` at the caret as one undo step (used by the pick list).
  void insertCode(const QString& text);

 signals:
  void focusReceived();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // True when the code writer took the typed character.
  bool codeWriterKey(const QString& typed);

  core::Interaction& ui_;
};

}  // namespace quendra::app
