#pragma once
// Find and replace in an editor: the searching itself (usable without the
// dialog) and the small modeless dialog that drives it.

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

struct FindOptions {
  QString text;
  QString replacement;
  bool matchCase = false;
  bool wholeWord = false;
};

// Searches forward from the end of the selection and selects the hit.
// Returns false (selection unchanged) when there is none.
bool FindNext(QPlainTextEdit& edit, const FindOptions& options);

// Replaces the selection when it equals the search text, then selects the
// next hit. Returns false when there is no next hit.
bool ReplaceAndFindNext(QPlainTextEdit& edit, const FindOptions& options);

// Replaces every hit from the start of the text, as one undo step, and
// returns the number of replacements. Replacement text is never searched again.
int ReplaceAll(QPlainTextEdit& edit, const FindOptions& options);

// The find (and replace) dialog. Messages go through `ui`: 22114 when the
// text is not found, 22116 when a replace finds no further hit, 22118 after
// Replace All.
class EditorFindDialog : public QDialog {
  Q_OBJECT
 public:
  EditorFindDialog(core::Interaction& ui, QWidget* parent = nullptr);

  // Shows the dialog for `edit`, with or without the replace part; the
  // search box starts with the selected text when there is one.
  void start(QPlainTextEdit* edit, bool withReplace);
  FindOptions options() const;

 public slots:
  void findClicked();
  void replaceClicked();
  void replaceAllClicked();

 private:
  core::Interaction& ui_;
  QPointer<QPlainTextEdit> edit_;
  QLineEdit* findBox_;
  QLineEdit* replaceBox_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QPushButton* findButton_;
  QPushButton* replaceButton_;
  QPushButton* replaceAllButton_;
  QWidget* replaceRow_;
};

}  // namespace quendra::app
