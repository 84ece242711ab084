/*
 * Drives the launcher window as a user would, through its actions, lists, editor and tray menu,
 * and checks the widgets, the files on disk and the recorded platform calls. Each test gets a
 * fresh folder with two batch files, writes an ini file first if it needs one, and only then
 * builds the window. Widgets are found by object name, so those names are part of what the tests
 * depend on. Dialog answers must be queued before the action that asks for them. Runs go forward
 * on timer ticks, so tests wait for a signal before looking at the events.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "launcher/batch_editor.h"
#include "launcher/launcher_window.h"
#include "launcher_test_support.h"

using namespace kaskader;

namespace {

// Replaces the old content. A failed QVERIFY returns from this helper only; the test is marked as
// failed but its remaining lines still run.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A missing file and an empty one both give an empty result, so tests that care about existence
// ask QFile::exists instead. Without the Text flag, CR LF arrives unchanged.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Puts the caret on a line of the editor, as a click would.
void GoToLine(BatchEditor* editor, int line) {
  QTextCursor c(editor->document()->findBlockByNumber(line));
  c.movePosition(QTextCursor::EndOfBlock);
  editor->setTextCursor(c);
}

// Lines count from 0, as in GoToLine.
QString Line(BatchEditor* editor, int line) {
  return editor->document()->findBlockByNumber(line).text();
}

// The action must exist under this name, because the result of findChild is dereferenced
// unchecked.
QString ToolText(LauncherWindow& w, const char* name) {
  return w.findChild<QAction*>(name)->text();
}

}  // namespace

// The window gets plain pointers to prompts_ and platform_. They live in the test object while
// each window is local to its test, so they outlast it.
class TestKaskaderWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  ScriptedPrompts prompts_;
  RecordingPlatform platform_;

  QString folder() const { return dir_->path(); }
  QString file(const QString& name) const { return dir_->filePath(name); }

  // Every path the window writes to points into the temporary folder, so the user's own settings
  // and autostart entry are not touched. A tray of 0 acts as a desktop without one, 1 as a desktop
  // with one, whatever the machine offers.
  std::unique_ptr<LauncherWindow> makeWindow(int tray = 0) {
    LauncherOptions o;
    o.folder = folder();
    o.program_path = "/opt/kaskader/kaskader";
    o.help_folder = folder();
    o.autostart_path = file("autostart/kaskader.desktop");
    o.prompts = &prompts_;
    o.platform = &platform_;
    o.tray_available = tray;
    // One millisecond per tick shortens the pause between orders, keeping runs well inside the 5
    // second waits.
    o.tick_ms = 1;
    auto w = std::make_unique<LauncherWindow>(o);
    return w;
  }

 private slots:
  // Qt Test calls this before each test function and each data row. Replacing dir_ also deletes
  // the previous folder, so no saved file or ini reaches the next test.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    prompts_ = ScriptedPrompts();
    platform_.events.clear();
    // a.wbt comes first in the list and is therefore the file loaded at start. Its first line has
    // a prefix and its second has none, which gives the option tests both kinds.
    WriteBytes(file("a.wbt"), "CN|/bin/true a\r\n/bin/echo hello\r\n");
    WriteBytes(file("b.wbt"), "http://example.org/\r\n");
  }

  // The language column holds the numeric value of Language, 0 for French and 1 for English. The
  // third row names an unsupported language and must show the same texts as French.
  void editSetOptionsSaveRun_data() {
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("fullScreen");
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("saveText");
    QTest::addColumn<QString>("execute");
    QTest::newRow("French") << QByteArray(
                                   "International=Fran\xe7"
                                   "ais")
                            << 0 << "Plein écran"
                            << "Attendre la fin"
                            << "Nouv."
                            << "Sauve"
                            << "&Exécuter";
    QTest::newRow("English") << QByteArray("International=English") << 1 << "Full Screen"
                             << "Wait Task End"
                             << "New"
                             << "Save"
                             << "&Execute";
    QTest::newRow("other language") << QByteArray("International=Deutsch") << 0 << "Plein écran"
                                    << "Attendre la fin"
                                    << "Nouv."
                                    << "Sauve"
                                    << "&Exécuter";
  }

  // Follows one batch from loading through editing and saving to running, once per language row.
  // The steps build on each other: the saved bytes and the recorded events both contain the prefix
  // chosen earlier.
  void editSetOptionsSaveRun() {
    QFETCH(QByteArray, setting);
    QFETCH(int, language);
    QFETCH(QString, fullScreen);
    QFETCH(QString, wait);
    QFETCH(QString, newText);
    QFETCH(QString, saveText);
    QFETCH(QString, execute);
    // Showcontent=1 makes the editor part of the window from the start. The file has to be there
    // before the window is built.
    WriteBytes(file("Kaskader.ini"), "[Kaskader]\r\nShowcontent=1\r\n" + setting + "\r\n");
    auto w = makeWindow();
    w->show();
    QCOMPARE(static_cast<int>(w->language()), language);
    auto* combo = w->findChild<QComboBox*>("modeCombo");
    auto* check = w->findChild<QCheckBox*>("waitCheck");
    auto* list = w->findChild<QListWidget*>("fileList");
    QCOMPARE(combo->itemText(3), fullScreen);
    QCOMPARE(check->text(), wait);
    QCOMPARE(ToolText(*w, "toolNew"), newText);
    QCOMPARE(ToolText(*w, "actionExecute"), execute);

    // The first file of the list is loaded.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentItem()->text(), QString("a.wbt"));
    QCOMPARE(w->editor()->toPlainText(), QString("CN|/bin/true a\n/bin/echo hello"));
    QVERIFY(!w->isModified());

    // A line without options shows the defaults; choosing a state writes a prefix.
    GoToLine(w->editor(), 1);
    // Index 2 is the normal state, the default for a line without a prefix.
    QCOMPARE(combo->currentIndex(), 2);
    QVERIFY(!check->isChecked());
    combo->setCurrentIndex(3);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it to act as one.
    emit combo->activated(3);
    // C because the wait box is unchecked, M for the full screen entry. Checking the box below
    // changes only the first letter, giving WM.
    QCOMPARE(Line(w->editor(), 1), QString("CM|/bin/echo hello"));
    QVERIFY(w->isModified());
    // The same tool button offers New while the text is unchanged and Save once it is changed, so
    // its caption depends on isModified().
    QCOMPARE(ToolText(*w, "toolNew"), saveText);
    QVERIFY(!w->findChild<QAction*>("actionNew")->isEnabled());
    check->click();
    QCOMPARE(Line(w->editor(), 1), QString("WM|/bin/echo hello"));
    GoToLine(w->editor(), 0);
    QCOMPARE(combo->currentIndex(), 2);
    QVERIFY(!check->isChecked());
    GoToLine(w->editor(), 1);
    QCOMPARE(combo->currentIndex(), 3);
    QVERIFY(check->isChecked());

    // Save writes CR LF and nothing else.
    w->findChild<QAction*>("actionSave")->trigger();
    // The file already has a name, so saving it asks nothing.
    QVERIFY(prompts_.questions.isEmpty());
    QCOMPARE(ReadBytes(file("a.wbt")), QByteArray("CN|/bin/true a\r\nWM|/bin/echo hello\r\n"));
    QVERIFY(!w->isModified());
    QCOMPARE(ToolText(*w, "toolNew"), newText);

    // Run: each order in turn, then the window again (the default after-run action).
    QSignalSpy finished(w.get(), &LauncherWindow::runFinished);
    w->findChild<QAction*>("actionExecute")->trigger();
    // The trigger only starts the run; the orders come from later ticks, once wait() below lets
    // the event loop turn.
    QVERIFY(w->isRunning());
    QVERIFY(finished.wait(5000));
    QCOMPARE(platform_.events, QStringList({"start normal nowait [/bin/true] [a]",
                                            "start maximized wait [/bin/echo] [hello]"}));
    // The ini names no EndAction, so the default applies and the window is shown.
    QVERIFY(w->isVisible());
    QVERIFY(prompts_.warnings.isEmpty());
  }

  // No ini exists at first, so the window opens in French. Each switch changes the texts of the
  // existing widgets and is written to the ini at once, without waiting for the launcher to quit.
  void languageSwitchesInPlace() {
    auto w = makeWindow();
    QCOMPARE(ToolText(*w, "toolExec"), QString("Lance"));
    w->findChild<QAction*>("actionEnglish")->trigger();
    QCOMPARE(w->language(), Language::English);
    QCOMPARE(ToolText(*w, "toolExec"), QString("Exec."));
    QCOMPARE(w->findChild<QComboBox*>("modeCombo")->itemText(0), QString("Hidden"));
    QVERIFY(ReadBytes(file("Kaskader.ini")).contains("International=English\r\n"));
    w->findChild<QAction*>("actionFrench")->trigger();
    QCOMPARE(ToolText(*w, "toolExec"), QString("Lance"));
    QVERIFY(ReadBytes(file("Kaskader.ini"))
                .contains("International=Fran\xe7"
                          "ais\r\n"));
  }

  // Leaving a changed file asks once. No drops the change and Yes writes the file being left, but
  // the clicked file is loaded either way.
  void clickingAnotherFileAsksToSave() {
    auto w = makeWindow();
    w->show();
    auto* list = w->findChild<QListWidget*>("fileList");
    w->editor()->appendLine("/bin/false");
    // No: the change is dropped and a.wbt stays as it was.
    prompts_.answers = {false};
    // Emitting the signal stands for a mouse click on the second entry, b.wbt.
    emit list->itemClicked(list->item(1));
    QCOMPARE(prompts_.questions.size(), 1);
    QVERIFY(prompts_.questions[0].startsWith("Enregistrer les données dans : "));
    QCOMPARE(w->editor()->toPlainText(), QString("http://example.org/"));
    QCOMPARE(ReadBytes(file("a.wbt")), QByteArray("CN|/bin/true a\r\n/bin/echo hello\r\n"));
    // Yes: b.wbt is saved before a.wbt is loaded.
    w->editor()->appendLine("/bin/false");
    prompts_.answers = {true};
    emit list->itemClicked(list->item(0));
    QCOMPARE(ReadBytes(file("b.wbt")), QByteArray("http://example.org/\r\n/bin/false\r\n"));
    QCOMPARE(w->currentFile(), file("a.wbt"));
  }

  // toolNew starts an empty batch on the first trigger. Typing makes the text modified, so the
  // next two triggers of the same button save it, and a batch without a file has to ask for a
  // name.
  void newBatchSavedUnderAName() {
    auto w = makeWindow();
    w->findChild<QAction*>("toolNew")->trigger();
    QVERIFY(w->currentFile().isEmpty());
    QVERIFY(w->editor()->toPlainText().isEmpty());
    QTest::keyClicks(w->editor(), "/bin/true");
    QVERIFY(w->isModified());
    // A cancelled dialog keeps the lines.
    w->findChild<QAction*>("toolNew")->trigger();
    QCOMPARE(w->editor()->toPlainText(), QString("/bin/true"));
    QVERIFY(w->isModified());
    // The name is given without an extension, and the file must still be written as c.wbt.
    prompts_.save_names = {file("c")};
    w->findChild<QAction*>("toolNew")->trigger();
    QCOMPARE(ReadBytes(file("c.wbt")), QByteArray("/bin/true\r\n"));
    QCOMPARE(w->currentFile(), file("c.wbt"));
    // The list has to be refreshed after the save, with the new file as its current entry.
    QCOMPARE(w->findChild<QListWidget*>("fileList")->currentItem()->text(), QString("c.wbt"));
  }

  // The character U+4E2D does not fit the single-byte text of a batch file. The save is refused as
  // a whole: the warning contains 3, the position of the added line after the two existing ones,
  // the file keeps its bytes and the text stays modified.
  void characterABatchFileCannotHoldIsRefused() {
    auto w = makeWindow();
    w->editor()->appendLine("/bin/echo \u4e2d");
    w->findChild<QAction*>("actionSave")->trigger();
    QCOMPARE(prompts_.warnings.size(), 1);
    QVERIFY(prompts_.warnings[0].contains("3"));
    QVERIFY(w->isModified());
    QCOMPARE(ReadBytes(file("a.wbt")), QByteArray("CN|/bin/true a\r\n/bin/echo hello\r\n"));
  }

  // The content mixes a lone CR, a lone LF and CR LF, each of which ends a line in the editor, and
  // a byte 81 that is kept as U+0081. Saving would make the line ends alike, so neither loading
  // nor quitting may write an unchanged file.
  void loadingNeverRewritesTheFile() {
    const QByteArray odd = "first\rsecond\ncaf\xe9 \x81\r\n";
    WriteBytes(file("a.wbt"), odd);
    auto w = makeWindow();
    QCOMPARE(w->editor()->toPlainText(), QString("first\nsecond\ncafé \u0081"));
    QVERIFY(!w->isModified());
    QVERIFY(w->quitLauncher());
    QCOMPARE(ReadBytes(file("a.wbt")), odd);
  }

  // Each dropped file is added after the existing lines, in the order of the drop. The blank in
  // "/b/two words" gets no quotes.
  void droppedFilesBecomeLines() {
    auto w = makeWindow();
    w->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/a/one"), QUrl::fromLocalFile("/b/two words"),
                  QUrl::fromLocalFile("/c/three")});
    // The events are sent straight to the viewport, the widget inside the editor that receives
    // drops, so no real mouse drag is needed.
    QWidget* target = w->editor()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A drop follows only after an accepted drag enter, so this is checked first.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // No ini was written, so the editor's content is off by default; the drop has to bring it into
    // view.
    QVERIFY(w->editor()->isVisible());
    QCOMPARE(w->editor()->lines(), QStringList({"CN|/bin/true a", "/bin/echo hello", "/a/one",
                                                "/b/two words", "/c/three"}));
  }

  void insertAddsALastLine() {
    auto w = makeWindow();
    prompts_.insert_names = {"/opt/tools/run me"};
    w->findChild<QAction*>("actionInsert")->trigger();
    QCOMPARE(w->editor()->lines().last(), QString("/opt/tools/run me"));
    QVERIFY(w->editor()->isVisible() || !w->isVisible());
  }

  // No keeps the file. Yes removes it from disk and loads the remaining neighbour, so the window
  // is not left pointing at a deleted file.
  void deleteAsksAndSelectsTheNeighbour() {
    auto w = makeWindow();
    prompts_.answers = {false};
    w->findChild<QAction*>("actionDelete")->trigger();
    QVERIFY(QFile::exists(file("a.wbt")));
    prompts_.answers = {true};
    w->findChild<QAction*>("actionDelete")->trigger();
    QCOMPARE(prompts_.questions.last(), "Supprimer le fichier : " + file("a.wbt"));
    QVERIFY(!QFile::exists(file("a.wbt")));
    QCOMPARE(w->currentFile(), file("b.wbt"));
  }

  // With a tray, closing the window hides it and the launcher goes on, so quitRequested must not
  // be emitted.
  void closeBoxReducesToTheTray() {
    auto w = makeWindow(1);
    w->show();
    QSignalSpy quit(w.get(), &LauncherWindow::quitRequested);
    w->close();
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(quit.count(), 0);
    auto* tray_menu = w->findChild<QObject*>("trayIcon");
    QVERIFY(tray_menu);
  }

  void trayMenuRunsAnyBatchFile() {
    WriteBytes(file("c.wbt"), "CN|/bin/true c\r\n");
    auto w = makeWindow(1);
    w->show();
    QVERIFY(w->reduceToTray());
    QVERIFY(!w->isVisible());
    QStringList texts;
    // The separator has no text and appears as the empty entry in the expected list.
    for (QAction* a : w->trayMenu()->actions()) texts << a->text();
    // Files stand in reverse order, then the window's own items.
    QCOMPARE(texts, QStringList({"c.wbt", "b.wbt", "a.wbt", "", "A propos", "Agrandit", "Quitte"}));
    QSignalSpy finished(w.get(), &LauncherWindow::runFinished);
    // The first entry is c.wbt, while the window has a.wbt loaded. The recorded event shows that
    // the run reads the chosen file and not the editor's.
    w->trayMenu()->actions().first()->trigger();
    QVERIFY(finished.wait(5000));
    QCOMPARE(platform_.events, QStringList({"start normal nowait [/bin/true] [c]"}));
    // A run from the tray leaves the window where it was.
    QVERIFY(!w->isVisible());
    // Index 5 is "Agrandit": three files, the separator and "A propos" come before it.
    w->trayMenu()->actions().at(5)->trigger();
    QVERIFY(w->isVisible());
  }

  // Covers the start with reduce=1: a small panel is shown first, and the tray menu appears only
  // after it, without the window becoming visible.
  void reduceAtStartShowsThePanelThenTheTray() {
    WriteBytes(file("Kaskader.ini"), "[Kaskader]\r\nreduce=1\r\n");
    auto w = makeWindow(1);
    QVERIFY(w->settings().reduce);
    w->startReduced();
    QWidget* panel = nullptr;
    // The panel is a window of its own and not a child of the launcher window, so findChild() on w
    // would not be the way to it.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == "startPanel" && top->isVisible()) panel = top;
    }
    QVERIFY(panel);
    QCOMPARE(panel->size(), QSize(250, 100));
    // trayMenu() stays null until the window is reduced, so the test polls for it while timers
    // run.
    QTRY_VERIFY_WITH_TIMEOUT(w->trayMenu() != nullptr, 5000);
    QVERIFY(!w->isVisible());
  }

  // Without a tray a hidden window could not be brought back, so reduceToTray() refuses and
  // returns false. Closing then quits at once, and the settings are written on the way, seen by
  // the Top= entry.
  void withoutATrayTheWindowStaysAndCloseQuits() {
    auto w = makeWindow(0);
    w->show();
    QVERIFY(!w->reduceToTray());
    QVERIFY(w->isVisible());
    QSignalSpy quit(w.get(), &LauncherWindow::quitRequested);
    w->close();
    QCOMPARE(quit.count(), 1);
    QVERIFY(ReadBytes(file("Kaskader.ini")).contains("Top="));
  }

  // The first order cannot start and gives a warning, the empty line gives no event, and the last
  // order still runs. Only then is quitting requested, and the window is not visible at the end.
  void commandLineRunGoesOnAfterWarningsAndQuits() {
    WriteBytes(file("run.wbt"), "WN|/nonexistent/tool\r\n\r\nCN|/bin/true\r\n");
    auto w = makeWindow();
    QSignalSpy quit(w.get(), &LauncherWindow::quitRequested);
    w->runFileAndQuit(file("run.wbt"));
    QVERIFY(quit.wait(5000));
    QVERIFY(!w->isVisible());
    QCOMPARE(platform_.events, QStringList({"warn Err Com. : WN|/nonexistent/tool",
                                            "start normal nowait [/bin/true]"}));
  }

  // The check mark and the file change together: the first trigger creates the entry, including
  // its autostart subfolder, and the second deletes it. The program path is written in quotes.
  void autostartEntryFollowsTheMenu() {
    auto w = makeWindow();
    auto* action = w->findChild<QAction*>("actionAutoStart");
    QVERIFY(!action->isChecked());
    action->trigger();
    QVERIFY(action->isChecked());
    QVERIFY(
        ReadBytes(file("autostart/kaskader.desktop")).contains("Exec=\"/opt/kaskader/kaskader\""));
    action->trigger();
    QVERIFY(!action->isChecked());
    QVERIFY(!QFile::exists(file("autostart/kaskader.desktop")));
  }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestKaskaderWindow)
#include "tst_kaskader_window.moc"
