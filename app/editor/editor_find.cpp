/*
 * Searches and replaces in a plain text editor, and offers that in a dialog that can stay open
 * beside it. The search functions share FindFrom and work forward only, without wrapping to the
 * top. The dialog keeps no search position of its own: each click reads its boxes through
 * options() and goes on from the editor's cursor. start() must name an editor before the buttons
 * have any effect.
 */
#include "app/editor/editor_find.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {
namespace {

QTextDocument::FindFlags Flags(const FindOptions& o) {
  QTextDocument::FindFlags flags;
  if (o.matchCase) flags |= QTextDocument::FindCaseSensitively;
  if (o.wholeWord) flags |= QTextDocument::FindWholeWords;
  return flags;
}

// The start cursor has no selection, so the search begins exactly at position. A miss comes back
// as a null cursor, and the editor's own cursor is not touched.
QTextCursor FindFrom(QPlainTextEdit& edit, const FindOptions& o, int position) {
  QTextCursor from(edit.document());
  from.setPosition(position);
  return edit.document()->find(o.text, from, Flags(o));
}

bool SelectionIsHit(const QPlainTextEdit& edit, const FindOptions& o) {
  const QTextCursor c = edit.textCursor();
  if (!c.hasSelection()) return false;
  const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return c.selectedText().compare(o.text, cs) == 0;
}

}  // namespace

bool FindNext(QPlainTextEdit& edit, const FindOptions& options) {
  if (options.text.isEmpty()) return false;
  // Starting at the end of the selection keeps the current hit from being found again.
  QTextCursor hit = FindFrom(edit, options, edit.textCursor().selectionEnd());
  if (hit.isNull()) return false;
  edit.setTextCursor(hit);
  return true;
}

bool ReplaceAndFindNext(QPlainTextEdit& edit, const FindOptions& options) {
  if (options.text.isEmpty()) return false;
  // When the selection is not a hit, nothing is replaced and the call only moves to the next hit,
  // so the user sees it before replacing it.
  if (SelectionIsHit(edit, options)) {
    QTextCursor c = edit.textCursor();
    c.insertText(options.replacement);
    edit.setTextCursor(c);  // the caret now stands after the replacement
  }
  return FindNext(edit, options);
}

int ReplaceAll(QPlainTextEdit& edit, const FindOptions& options) {
  if (options.text.isEmpty()) return 0;
  int count = 0;
  QTextCursor edit_block(edit.document());
  // The block belongs to the document, so it also covers the edits made through the separate hit
  // cursors.
  edit_block.beginEditBlock();
  int position = 0;
  for (;;) {
    QTextCursor hit = FindFrom(edit, options, position);
    if (hit.isNull()) break;
    hit.insertText(options.replacement);
    // Going on behind the inserted text lets the loop end even when the replacement contains the
    // search text. Replacing "a" by "aa" in "aba" goes on at 2, finds the hit at 3, goes on at 5
    // and stops with a count of 2.
    position = hit.position();
    ++count;
  }
  edit_block.endEditBlock();
  return count;
}

EditorFindDialog::EditorFindDialog(core::Interaction& ui, QWidget* parent)
    : QDialog(parent), ui_(ui) {
  setObjectName(QStringLiteral("editorFindDialog"));
  setModal(false);
  findBox_ = new QLineEdit(this);
  findBox_->setObjectName(QStringLiteral("findText"));
  replaceBox_ = new QLineEdit(this);
  replaceBox_->setObjectName(QStringLiteral("replaceText"));
  matchCase_ = new QCheckBox(tr("Match &case"), this);
  matchCase_->setObjectName(QStringLiteral("matchCase"));
  wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);
  wholeWord_->setObjectName(QStringLiteral("wholeWord"));
  findButton_ = new QPushButton(tr("&Find Next"), this);
  findButton_->setObjectName(QStringLiteral("findNext"));
  findButton_->setDefault(true);
  replaceButton_ = new QPushButton(tr("&Replace"), this);
  replaceButton_->setObjectName(QStringLiteral("replace"));
  replaceAllButton_ = new QPushButton(tr("Replace &All"), this);
  replaceAllButton_->setObjectName(QStringLiteral("replaceAll"));
  auto* closeButton = new QPushButton(Tr(3005), this);

  auto* form = new QFormLayout;
  form->addRow(tr("Fi&nd what:"), findBox_);
  replaceRow_ = new QWidget(this);
  auto* replaceLayout = new QHBoxLayout(replaceRow_);
  replaceLayout->setContentsMargins(0, 0, 0, 0);
  auto* replaceLabel = new QLabel(tr("Re&place with:"), replaceRow_);
  // addRow sets the buddy of the find label itself; this label sits in a plain widget, so its
  // shortcut reaches the box only through this call.
  replaceLabel->setBuddy(replaceBox_);
  replaceLayout->addWidget(replaceLabel);
  replaceLayout->addWidget(replaceBox_);
  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(replaceRow_);
  left->addWidget(matchCase_);
  left->addWidget(wholeWord_);
  left->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findButton_);
  buttons->addWidget(replaceButton_);
  buttons->addWidget(replaceAllButton_);
  buttons->addWidget(closeButton);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  connect(findButton_, &QPushButton::clicked, this, &EditorFindDialog::findClicked);
  connect(replaceButton_, &QPushButton::clicked, this, &EditorFindDialog::replaceClicked);
  connect(replaceAllButton_, &QPushButton::clicked, this, &EditorFindDialog::replaceAllClicked);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  auto enable = [this] {
    const bool any = !findBox_->text().isEmpty();
    findButton_->setEnabled(any);
    replaceButton_->setEnabled(any);
    replaceAllButton_->setEnabled(any);
  };
  connect(findBox_, &QLineEdit::textChanged, this, enable);
  // textChanged has not fired yet, so this call disables the buttons for the empty box.
  enable();
}

void EditorFindDialog::start(QPlainTextEdit* edit, bool withReplace) {
  edit_ = edit;
  setWindowTitle(withReplace ? tr("Replace") : tr("Find"));
  // One dialog serves both uses, so each start sets the visibility of the replace parts anew.
  replaceRow_->setVisible(withReplace);
  replaceButton_->setVisible(withReplace);
  replaceAllButton_->setVisible(withReplace);
  if (edit && edit->textCursor().hasSelection()) {
    const QString selected = edit->textCursor().selectedText();
    // selectedText marks a line break with a paragraph separator. A selection over several lines
    // is left out, and the box keeps its earlier text.
    if (!selected.contains(QChar::ParagraphSeparator)) findBox_->setText(selected);
  }
  show();
  raise();
  activateWindow();
  findBox_->setFocus();
  findBox_->selectAll();
}

FindOptions EditorFindDialog::options() const {
  FindOptions o;
  o.text = findBox_->text();
  o.replacement = replaceBox_->text();
  o.matchCase = matchCase_->isChecked();
  o.wholeWord = wholeWord_->isChecked();
  return o;
}

void EditorFindDialog::findClicked() {
  // The QPointer turns null when the editor is destroyed, which can happen while this dialog still
  // exists.
  if (!edit_) return;
  const FindOptions o = options();
  if (!FindNext(*edit_, o))
    core::InfoMsg(ui_, core::Format(core::GetText(22114), {FromQt(o.text)}));
}

void EditorFindDialog::replaceClicked() {
  if (!edit_) return;
  if (!ReplaceAndFindNext(*edit_, options())) core::InfoMsg(ui_, core::GetText(22116));
}

void EditorFindDialog::replaceAllClicked() {
  if (!edit_) return;
  const int n = ReplaceAll(*edit_, options());
  core::InfoMsg(ui_, core::Format(core::GetText(22118), {std::to_string(n)}));
}

}  // namespace quendra::app
