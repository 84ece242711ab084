// The text window of the value label editor, the E&dit dialog and data
// entry's plain text boxes: keys typed into it, its closing rules and its
// error pane, in all three modes.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

#include "app/common/value_label_editor.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

using quendra::app::TLabelEditForm;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;
using Mode = TLabelEditForm::Mode;

class TestValueLabelEditor : public QObject {
  Q_OBJECT

 private:
  ScriptedInteraction ui_;

  std::unique_ptr<TLabelEditForm> make(Mode mode, const char* text) {
    auto form = std::make_unique<TLabelEditForm>(mode, QStringLiteral("caption"), text, ui_);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->editor()->setFocus();
    return form;
  }
  void caretTo(TLabelEditForm& f, int line, int column) {
    f.setCaret(f.editor()->document()->findBlockByNumber(line).position() + column);
  }

 private slots:
  void init() { ui_ = ScriptedInteraction(); }

  void firstLineIsKeptInPlainAndCheckTextModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << int(Mode::Plain) << QStringLiteral("AGE\n  x");
    QTest::newRow("check text") << int(Mode::CheckText) << QStringLiteral("AGE\n  x");
    QTest::newRow("label") << int(Mode::Label) << QStringLiteral("AGEzAGE\n  x");
  }
  void firstLineIsKeptInPlainAndCheckTextModes() {
    QFETCH(int, mode);
    QFETCH(QString, expected);
    auto f = make(Mode(mode), "AGE\r\n  x");
    QVERIFY(f);
    caretTo(*f, 0, 3);
    QTest::keyClick(f->editor(), Qt::Key_Z);
    QTest::keyClick(f->editor(), Qt::Key_Backspace);
    if (Mode(mode) == Mode::Label) QTest::keyClicks(f->editor(), "zAGE");
    caretTo(*f, 1, 0);
    QTest::keyClick(f->editor(), Qt::Key_Backspace);  // never joins the second line to the first
    QCOMPARE(f->editor()->toPlainText(), expected);
  }

  void tabAndAutoIndent() {
    auto f = make(Mode::Plain, "HEAD\r\n    indented");
    QVERIFY(f);
    QVERIFY(TLabelEditForm::autoIndent());
    caretTo(*f, 1, 12);
    QTest::keyClick(f->editor(), Qt::Key_Return);
    QTest::keyClick(f->editor(), Qt::Key_Tab);
    QTest::keyClicks(f->editor(), "x");
    QCOMPARE(f->editor()->toPlainText(), QStringLiteral("HEAD\n    indented\n      x"));
    QCOMPARE(f->text(), std::string("HEAD\r\n    indented\r\n      x"));
  }

  void cancelWithAChangedTextAsksFirst() {
    auto f = make(Mode::Plain, "HEAD\r\n");
    QVERIFY(f);
    caretTo(*f, 1, 0);
    QTest::keyClicks(f->editor(), "note");
    ui_.answers = {core::mbNo};
    QTest::keyClick(f->editor(), Qt::Key_Escape);
    QVERIFY(f->isVisible());
    QCOMPARE(ui_.messages.back().text, core::GetText(22514));
    ui_.answers = {core::mbYes};
    f->reject();
    QVERIFY(!f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Rejected));
  }

  void aRefusedCheckKeepsTheWindowOpenWithItsReport() {
    auto f = make(Mode::CheckText, "AGE\r\n  RANGE\r\nEND");
    QVERIFY(f);
    int checks = 0;
    f->setCheck([&checks](const std::string&, std::string& report) {
      ++checks;
      report = core::Format(core::GetText(22702), {"2", core::GetText(22712)}) + "\r\nnot a line report";
      return false;
    });
    f->accept();  // unchanged text: closes without a check
    QCOMPARE(checks, 0);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    f->show();
    caretTo(*f, 1, 7);
    QTest::keyClicks(f->editor(), " 1");
    f->accept();
    QCOMPARE(checks, 1);
    QVERIFY(f->isVisible());
    QVERIFY(f->errorPane()->isVisible());
    QCOMPARE(f->errorPane()->count(), 2);
    caretTo(*f, 0, 0);
    emit f->errorPane()->itemActivated(f->errorPane()->item(1));  // no line number: nothing happens
    QCOMPARE(f->editor()->textCursor().position(), 0);
    emit f->errorPane()->itemActivated(f->errorPane()->item(0));
    QCOMPARE(f->editor()->textCursor().blockNumber(), 1);
    QCOMPARE(f->editor()->textCursor().positionInBlock(), 0);
  }

  // The window takes the focus when it opens and hands it back to the
  // control it was opened from, whether it is accepted or cancelled.
  void focusGoesInAndComesBack_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("accept and close") << QStringLiteral("labelEditAccept");
    QTest::newRow("cancel") << QStringLiteral("labelEditCancel");
  }
  void focusGoesInAndComesBack() {
    QFETCH(QString, action);
    QWidget opener;
    auto* field = new QLineEdit(&opener);
    opener.show();
    opener.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    field->setFocus();
    TLabelEditForm form(Mode::Label, QStringLiteral("caption"), "LABEL x\r\n  1 one\r\nEND", ui_, &opener);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.editor()));
    form.findChild<QAction*>(action)->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
  }

  void plainTextEntryPointGivesTheTextBack() {
    QTimer::singleShot(0, [] {
      auto* f = qobject_cast<TLabelEditForm*>(QApplication::activeModalWidget());
      QVERIFY(f);
      QCOMPARE(f->mode(), Mode::Plain);
      f->editor()->appendPlainText("second");
      f->accept();
    });
    auto text = TLabelEditForm::EditPlainText(ui_, nullptr, QStringLiteral("Notes"), "first");
    QVERIFY(text.has_value());
    QCOMPARE(*text, std::string("first\r\nsecond"));
  }
};

QTEST_MAIN(TestValueLabelEditor)
#include "tst_value_label_editor.moc"
