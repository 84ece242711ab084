#pragma once
// The batch lines: plain text without wrapping. Files dropped from the file
// manager are added as lines, one path each.
#include <QPlainTextEdit>

namespace kaskader {

class BatchEditor : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit BatchEditor(QWidget* parent = nullptr);

  // Adds a line at the end (after the last line unless that one is empty).
  void appendLine(const QString& line);
  // Lines of the editor; a final empty line is not a line of the batch.
  QStringList lines() const;

 signals:
  void filesDropped();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace kaskader
