// The editor window driven as a user would: files, find and replace, the
// keys it takes over, closing, and the field pick list.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "app/editor/editor_find.h"
#include "app/editor/editor_state.h"
#include "app/editor/editor_text_edit.h"
#include "app/editor/editor_window.h"
#include "app/editor/pick_list.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

using quendra::app::EditorKind;
using quendra::app::Editors;
using quendra::app::EditorWindow;
using quendra::testing::ScriptedInteraction;

namespace {

// Drives the editor window with keys, clicks and scripted answers, and compares the bytes on disk,
// the text and the messages shown. The file tests write bytes into a temporary folder, open them
// in a window, save, and read them back outside the editor. ScriptedInteraction answers questions
// from lists that a test must fill before the action that asks. Settings, the code writer switch
// and the last focused editor are shared through Editors(), so they outlive a single window.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The file is closed when f goes out of scope, so the bytes are on disk before a window opens it.
// A short write counts as failure.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Messages are compared through their number, so a change of wording in the text table does not
// break the tests.
std::string Text(int number) {
  return quendra::core::GetText(number);
}

}  // namespace

class TestEditor : public QObject {
  Q_OBJECT
 private:
  // One folder serves every test of the class and is removed with the object; a file left by one
  // test is still there for the next.
  QTemporaryDir dir_;
  QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

 private slots:
  // QtTest calls this before each test function and each data row. It puts back the tab width,
  // auto-indent and code writer, which tests here change and which would otherwise carry over.
  void init() {
    Editors().settings.numTab = 4;
    Editors().autoIndent = false;
    quendra::app::SetCodeWriterOn(false);
  }

  void saveKeepsBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CR LF lines") << QByteArray("Name ___\r\nAge ##\r\n");
    QTest::newRow("no final line end") << QByteArray("Name ___\r\nAge ##");
    QTest::newRow("Windows-1252 letters")
        << QByteArray("K\xf8n <A>\r\n\xc6\xd8\xc5 \x80 \x93quoted\x94\r\n");
    // These five bytes have no character in Windows-1252, yet they must come back unchanged when
    // the file is saved.
    QTest::newRow("undefined bytes") << QByteArray("a\x81\x8d\x8f\x90\x9d b\r\n");
    QTest::newRow("blank lines") << QByteArray("\r\n\r\nx\r\n\r\n");
    QTest::newRow("empty") << QByteArray();
  }
  void saveKeepsBytes() {
    QFETCH(QByteArray, bytes);
    const QString in = path("in.qes"), out = path("out.qes");
    QVERIFY(WriteAll(in, bytes));
    ScriptedInteraction ui;
    EditorWindow w(ui);
    QVERIFY(w.openFile(in));
    // Loading fills the text, which must not count as a change by the user.
    QVERIFY(!w.isModified());
    QCOMPARE(w.fileName(), QFileInfo(in).absoluteFilePath());
    QVERIFY(w.saveAs(out));
    QCOMPARE(ReadAll(out), bytes);
    // After saving under a new name the window belongs to the new file.
    QCOMPARE(w.fileName(), QFileInfo(out).absoluteFilePath());
    QVERIFY(ui.messages.empty());
  }

  void typedLinesAreSavedWithCrLf() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    w.newFile();
    w.show();
    QTest::keyClicks(w.textEdit(), QStringLiteral("Name ___"));
    QTest::keyClick(w.textEdit(), Qt::Key_Return);
    QTest::keyClicks(w.textEdit(), QStringLiteral("V\u00e6gt ##"));
    QVERIFY(w.isModified());
    QVERIFY(w.saveAs(path("typed.qes")));
    // The typed Return is stored as CR LF, and the letter as the single Windows-1252 byte E6, not
    // as two UTF-8 bytes.
    QCOMPARE(ReadAll(path("typed.qes")), QByteArray("Name ___\r\nV\xe6gt ##"));
    QVERIFY(!w.isModified());
    // A later save (its key) goes to the same file without asking for a name.
    QTest::keyClick(w.textEdit(), Qt::Key_Return);
    // Ctrl+S works as a shortcut, and Qt delivers shortcuts only to the active window, so the test
    // waits for activation before pressing it.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.textEdit(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!w.isModified());
    QCOMPARE(ReadAll(path("typed.qes")), QByteArray("Name ___\r\nV\xe6gt ##\r\n"));
  }

  void unstorableCharactersAsked() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    w.newFile();
    // The character does not exist in Windows-1252, the encoding this new text is saved in, so
    // saving has to ask first.
    w.textEdit()->insertPlainText(QStringLiteral("Name \u4e2d ___"));
    ui.answers = {quendra::core::mbCancel};
    // Cancelling must leave no file behind and keep the text marked as changed.
    QVERIFY(!w.saveAs(path("cjk.qes")));
    QVERIFY(!QFile::exists(path("cjk.qes")));
    QVERIFY(w.isModified());
    ui.answers = {quendra::core::mbOK};
    QVERIFY(w.saveAs(path("cjk.qes")));
    // With OK the character is replaced by a question mark. Two messages show that the question
    // comes once for each attempt.
    QCOMPARE(ReadAll(path("cjk.qes")), QByteArray("Name ? ___"));
    QCOMPARE(ui.messages.size(), std::size_t(2));
  }

  // A questionnaire written as UTF-8 shows its letters and is saved as UTF-8
  // again (its byte-order mark kept), characters outside Windows-1252 included.
  void utf8FilesKeepTheirEncoding_data() {
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("UTF-8") << QByteArray();
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF");
  }
  void utf8FilesKeepTheirEncoding() {
    QFETCH(QByteArray, prefix);
    const QString in = path("utf8.qes");
    QVERIFY(WriteAll(in, prefix + QByteArray("Hvorn\xC3\xA5r {Dato} <dd/mm/yyyy>\r\n\xE2\x9C\x93 ##\r\n")));
    ScriptedInteraction ui;
    EditorWindow w(ui);
    QVERIFY(w.openFile(in));
    // The byte-order mark, when there is one, must not show up as a character in the text. The
    // editor holds line ends as a plain newline; CR LF returns on saving.
    QCOMPARE(w.textEdit()->toPlainText(), QStringLiteral("Hvorn\u00e5r {Dato} <dd/mm/yyyy>\n\u2713 ##\n"));
    w.textEdit()->moveCursor(QTextCursor::End);
    w.textEdit()->insertPlainText(QStringLiteral("V\u00e6gt ##"));
    QVERIFY(w.save());
    QCOMPARE(ReadAll(in), prefix + QByteArray("Hvorn\xC3\xA5r {Dato} <dd/mm/yyyy>\r\n\xE2\x9C\x93 ##\r\nV\xC3\xA6gt ##"));
    // The check mark is outside Windows-1252, but UTF-8 can hold it, so nothing is asked.
    QVERIFY(ui.messages.empty());
  }

  void openReplacesTabs() {
    QVERIFY(WriteAll(path("tabs.qes"), QByteArray("a\tb\r\n\t\tc\r\n")));
    Editors().settings.numTab = 3;
    ScriptedInteraction ui;
    EditorWindow w(ui);
    QVERIFY(w.openFile(path("tabs.qes")));
    // Each tab becomes a full three blanks. Filling up to the next tab stop would put only two
    // after the a.
    QCOMPARE(w.text(), std::string("a   b\r\n      c\r\n"));
    QVERIFY(!w.isModified());
  }

  void openFailures() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    // Opening a missing file must return false with exactly one error message that names the file.
    QVERIFY(!w.openFile(path("missing.qes")));
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QVERIFY(ui.messages[0].text.find(FromPath(path("missing.qes"))) != std::string::npos);
    QCOMPARE(ui.messages[0].kind, quendra::core::MsgKind::Error);
  }

  void saveFailureKeepsWindowAndFile() {
    QVERIFY(WriteAll(path("keep.qes"), QByteArray("old\r\n")));
    ScriptedInteraction ui;
    EditorWindow w(ui);
    QVERIFY(w.openFile(path("keep.qes")));
    w.setText("new text");
    // The folder does not exist, so the save fails. The window must then keep its old name and its
    // changed mark, and the old file its bytes.
    QVERIFY(!w.saveAs(path("no/such/folder/x.qes")));
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QCOMPARE(ui.messages[0].text.substr(0, 13), std::string("Error saving "));
    QVERIFY(w.isModified());
    QCOMPARE(w.fileName(), QFileInfo(path("keep.qes")).absoluteFilePath());
    QCOMPARE(ReadAll(path("keep.qes")), QByteArray("old\r\n"));
  }

  void untitledWindowsCount() {
    ScriptedInteraction ui;
    EditorWindow a(ui), b(ui);
    a.newFile();
    b.newFile();
    const QString prefix = QString::fromStdString(Text(22100)) + QLatin1Char(' ');
    QVERIFY(a.fileName().startsWith(prefix));
    // Other tests may already have used up numbers, so the first one is read from the window and
    // only the step to the next is checked.
    const int na = a.fileName().mid(prefix.size()).toInt();
    QCOMPARE(b.fileName(), prefix + QString::number(na + 1));
    QVERIFY(a.isUntitled());
  }

  void closingAsks_data() {
    // One row for each button: cancel keeps the window open, no closes it without writing, and yes
    // saves the new text before closing.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("cancel") << int(quendra::core::mbCancel) << false << QByteArray("x\r\n");
    QTest::newRow("no") << int(quendra::core::mbNo) << true << QByteArray("x\r\n");
    QTest::newRow("yes") << int(quendra::core::mbYes) << true << QByteArray("changed");
  }
  void closingAsks() {
    QFETCH(int, answer);
    QVERIFY(WriteAll(path("close.qes"), QByteArray("x\r\n")));
    ScriptedInteraction ui;
    ui.answers.push_back(static_cast<quendra::core::Button>(answer));
    // Made with new because WA_DeleteOnClose lets Qt delete the window once it closes. Only when
    // closing was cancelled does the test delete it itself.
    auto* w = new EditorWindow(ui);
    QPointer<EditorWindow> guard(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(w->openFile(path("close.qes")));
    w->show();
    w->setText("changed");
    const bool closed = w->close();
    QTEST(closed, "closes");
    QCOMPARE(ui.messages.size(), std::size_t(1));
    // The question must name the file by its full path.
    QCOMPARE(ui.messages[0].text,
             quendra::core::Format(Text(22108),
                                   {FromPath(QFileInfo(path("close.qes")).absoluteFilePath())}));
    QTEST(ReadAll(path("close.qes")), "onDisk");
    if (!closed) delete w;
  }

  void errorReportClosesWithoutAsking() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    // A report is not the user's document, so even text typed into it may not bring up the save
    // question.
    w.showReport(QStringLiteral("Error log"), "line 1\r\nline 2");
    w.show();
    QTest::keyClicks(w.textEdit(), QStringLiteral("typed"));
    QVERIFY(w.close());
    QVERIFY(ui.messages.empty());
  }

  void findAndReplace() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    w.newFile();
    w.setText("cat Cat category\r\ncat");
    quendra::app::EditorFindDialog dialog(ui);
    dialog.start(w.textEdit(), true);
    dialog.findChild<QLineEdit*>(QStringLiteral("findText"))->setText(QStringLiteral("cat"));
    dialog.findChild<QLineEdit*>(QStringLiteral("replaceText"))->setText(QStringLiteral("a cat"));
    auto* wholeWord = dialog.findChild<QCheckBox*>(QStringLiteral("wholeWord"));
    auto* matchCase = dialog.findChild<QCheckBox*>(QStringLiteral("matchCase"));
    auto* edit = w.textEdit();

    // Find from the caret: the first hit, then the next, case ignored.
    edit->moveCursor(QTextCursor::Start);
    dialog.findClicked();
    QCOMPARE(edit->textCursor().selectionStart(), 0);
    dialog.findClicked();
    QCOMPARE(edit->textCursor().selectionStart(), 4);
    // Whole words skip "category"; case sensitivity skips "Cat".
    wholeWord->setChecked(true);
    matchCase->setChecked(true);
    dialog.findClicked();
    QCOMPARE(edit->textCursor().selectionStart(), 17);
    dialog.findClicked();  // nothing after the last one
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QCOMPARE(ui.messages.back().text, quendra::core::Format(Text(22114), {"cat"}));
    QCOMPARE(edit->textCursor().selectionStart(), 17);  // selection kept

    // Replace replaces the selected hit and selects nothing more: 22116.
    dialog.replaceClicked();
    QCOMPARE(w.text(), std::string("cat Cat category\r\na cat"));
    QCOMPARE(ui.messages.back().text, Text(22116));

    // Replace All from the very first character; the new text is not searched again.
    wholeWord->setChecked(false);
    matchCase->setChecked(false);
    dialog.replaceAllClicked();
    // Four hits are replaced: cat, Cat, the start of category, and the cat inside the a cat put in
    // before, which is why the second line reads a a cat.
    QCOMPARE(w.text(), std::string("a cat a cat a category\r\na a cat"));
    QCOMPARE(ui.messages.back().text, quendra::core::Format(Text(22118), {"4"}));
    // Replace All is one undo step.
    w.undo();
    // One undo takes back all four replacements but keeps the earlier single one.
    QCOMPARE(w.text(), std::string("cat Cat category\r\na cat"));
  }

  void tabAutoIndentAndCodeWriterKeys() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    w.newFile();
    w.show();
    auto* edit = w.textEdit();
    Editors().settings.numTab = 2;
    // The tab key writes blanks, two with this setting, and the Return below repeats them on the
    // next line through auto-indent.
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClicks(edit, QStringLiteral("Age"));
    Editors().autoIndent = true;
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("Wt "));
    quendra::app::SetCodeWriterOn(true);
    // The answer has to be queued first, since the question comes up while the key is being
    // handled.
    ui.texts.push_back(std::string("5,2"));
    QTest::keyClicks(edit, QStringLiteral("#"));
    // Dates and yes/no have a fixed length and ask nothing, so only the number sign and the text
    // code make up the two requests counted below.
    QTest::keyClicks(edit, QStringLiteral(" <d <Y"));
    ui.texts.push_back(std::string("3"));
    QTest::keyClicks(edit, QStringLiteral(" <a"));
    QCOMPARE(w.text(), std::string("  Age\r\n  Wt #####.## <dd/mm/yyyy> <Y> <A  >"));
    QCOMPARE(ui.textRequests.size(), std::size_t(2));
    QCOMPARE(ui.textRequests[0].prompt, Text(22128));
    // A cancelled length question inserts nothing.
    QTest::keyClicks(edit, QStringLiteral("_"));
    QCOMPARE(w.text(), std::string("  Age\r\n  Wt #####.## <dd/mm/yyyy> <Y> <A  >"));
  }

  void gotoLineAndStatus() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    w.newFile();
    w.setText("one\r\ntwo\r\nthree");
    ui.texts.push_back(std::string("3"));
    w.gotoLine();
    QCOMPARE(w.textEdit()->textCursor().blockNumber(), 2);
    QCOMPARE(w.statusText(), QStringLiteral(" Pos 1  Line 3"));
    ui.texts.push_back(std::string("9"));  // beyond the last line: stays
    w.gotoLine();
    QCOMPARE(w.textEdit()->textCursor().blockNumber(), 2);
    QTextCursor c = w.textEdit()->textCursor();
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    w.textEdit()->setTextCursor(c);
    // The five letters of the last word are selected and the caret stands behind them, at position
    // 6.
    QCOMPARE(w.statusText(), QStringLiteral(" Pos 6  Line 3 5 characters selected"));
  }

  void alignInWindow() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    w.newFile();
    w.setText("Heading\r\nAge      ##\r\nName ___");
    w.textEdit()->moveCursor(QTextCursor::Start);
    w.alignEntryFields();  // caret on the heading: no code there
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QCOMPARE(ui.messages[0].text, Text(22132));
    QTextCursor c(w.textEdit()->document()->findBlockByNumber(1));
    w.textEdit()->setTextCursor(c);
    Editors().settings.autoFieldNames = true;
    w.alignEntryFields();
    // The caret line has its code in column 10, which leaves 10 - 2 = 8 characters for each
    // question: five blanks and Age, four blanks and Name. The heading has no code and stays as it
    // is.
    QCOMPARE(w.text(), std::string("Heading\r\n     Age ##\r\n    Name ___"));
    // Aligning puts the caret back at the start of the text, so the caret line is not kept.
    QCOMPARE(w.textEdit()->textCursor().position(), 0);
    // The whole alignment must come back with a single undo.
    w.undo();
    QCOMPARE(w.text(), std::string("Heading\r\nAge      ##\r\nName ___"));
  }

  void pickListInsertsIntoLastEditor() {
    ScriptedInteraction ui;
    EditorWindow w(ui);
    w.newFile();
    w.show();
    QTest::keyClicks(w.textEdit(), QStringLiteral("Weight "));
    // The list inserts into the editor noted here, so the test sets it itself and does not depend
    // on the window getting the focus.
    Editors().lastFocused = w.textEdit();
    // The list is a single shared window that can hold input from before, so the tab is chosen and
    // the field cleared before typing.
    auto& pick = quendra::app::FieldPickList::instance();
    quendra::app::SetCodeWriterOn(true);
    pick.showList();
    QVERIFY(!Editors().codeWriterOn);  // showing the list turns the code writer off
    auto* tabs = pick.findChild<QTabWidget*>(QStringLiteral("pickTabs"));
    tabs->setCurrentIndex(0);
    auto* before = pick.findChild<QLineEdit*>(QStringLiteral("numBefore"));
    auto* after = pick.findChild<QLineEdit*>(QStringLiteral("numAfter"));
    auto* insert = pick.findChild<QPushButton*>(QStringLiteral("pickInsert"));
    auto* error = pick.findChild<QLabel*>(QStringLiteral("pickError"));
    before->clear();
    // Typed as keys so that the field's input check sees each one.
    QTest::keyClicks(before, QStringLiteral("1x0"));  // only digits get in
    QCOMPARE(before->text(), QStringLiteral("10"));
    // 10 + 1 + 4 = 15 characters is one over the limit, so the button is disabled and the reason
    // shown at once. With 2 decimals it is 13 and both clear.
    after->setText(QStringLiteral("4"));
    QVERIFY(!insert->isEnabled());
    QCOMPARE(error->text(), QString::fromStdString(Text(22906)));
    after->setText(QStringLiteral("2"));
    QVERIFY(insert->isEnabled());
    QVERIFY(error->text().isEmpty());
    // The code must land at the caret, right after the text typed earlier.
    QTest::mouseClick(insert, Qt::LeftButton);
    QCOMPARE(w.text(), std::string("Weight ##########.##"));
    // Turning the code writer on hides the list.
    quendra::app::SetCodeWriterOn(true);
    QVERIFY(!pick.isVisible());
    // Leaves the shared switch off for whatever runs next.
    quendra::app::SetCodeWriterOn(false);
  }

 public:
  // Outside the private slots, because QtTest would take a slot for a test. Test bodies above can
  // use it because a class is complete inside its member functions.
  static std::string FromPath(const QString& p) { return p.toStdString(); }
};

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
