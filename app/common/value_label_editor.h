#pragma once
// TLabelEditForm: the small modal text window behind the value label editor
// (label mode), the check editor's E&dit dialog (check-text mode) and data
// entry's notes window and variables box (plain mode). The checks of the
// accepted text are given by the opener, so the window itself only edits.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "checks/check_editor.h"

class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QListWidgetItem;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class TLabelEditForm : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Label, CheckText, Plain };
  // Runs when OK is chosen with a changed text (label and check-text modes):
  // true lets the window close; false keeps it open, with `report` shown in
  // the error pane when it is not empty.
  using Check = std::function<bool(const std::string& text, std::string& report)>;

  TLabelEditForm(Mode mode, const QString& caption, const std::string& text, core::Interaction& ui,
                 QWidget* parent = nullptr);

  void setCheck(Check check) { check_ = std::move(check); }
  // Puts the caret at `position` (characters from the start of the text).
  void setCaret(int position);
  // The caret at the end of line `line` (0-based).
  void setCaretAtEndOfLine(int line);

  Mode mode() const { return mode_; }
  std::string text() const;  // Windows-1252, lines joined by CR LF
  bool changed() const;
  QPlainTextEdit* editor() const { return edit_; }
  QListWidget* errorPane() const { return errors_; }

  // The process-wide Auto indent switch (on again whenever a window is made).
  static bool autoIndent();

  // Plain mode: edits `text` under `caption`; the new text after OK, nullopt
  // after Cancel (or when closed without a change being kept).
  static std::optional<std::string> EditPlainText(core::Interaction& ui, QWidget* parent, const QString& caption,
                                                  const std::string& text);

  // Label mode for the check editor's "+": opens on the selected list entry,
  // and applies an accepted set. Returns the entry to select afterwards, or
  // an empty text when nothing changed.
  static std::string EditValueLabels(checks::CheckEditorSession& session, const std::string& entry,
                                     core::Interaction& ui, QWidget* parent);

 public slots:
  void accept() override;
  void reject() override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool handleKey(class QKeyEvent* key);
  void showReport(const std::string& report);
  void gotoReportLine(QListWidgetItem* item);

  Mode mode_;
  core::Interaction& ui_;
  QPlainTextEdit* edit_ = nullptr;
  QListWidget* errors_ = nullptr;
  QSplitter* splitter_ = nullptr;
  Check check_;
  bool closing_ = false;
  QPointer<QWidget> opener_;  // had the focus when the window was made
};

}  // namespace quendra::app
