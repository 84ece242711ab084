/*
 * Runs the real main window with a scripted interaction answering in place of the user, and checks
 * its captions, toolbars, dropped files, data forms, tiling and saved settings. Tests that build a
 * window first fill context_ from freshContext(), which also empties ui_, and only then create the
 * window on it. The window writes settings back into that context, so a test can read them there.
 * Files are made in, or copied to, one temporary folder that all tests share.
 */
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/editor/editor_window.h"
#include "app/shell/main_window.h"
#include "app/shell/window_rules.h"
#include "core/rec/datafile.h"
#include "core/text/texts.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra;
using app::ChildKind;

// Lets ChildKind be stored in a QVariant, which a QTest data column needs. It has to stand at
// global scope, ahead of its use in addColumn and QFETCH.
Q_DECLARE_METATYPE(app::ChildKind)

namespace {

// Creates the file or replaces what it held. The QFile closes when the function returns, so the
// content is on disk before a window opens it. A failed QVERIFY leaves only this function, not the
// calling test.
void Touch(const QString& path, const QByteArray& content) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
}

}  // namespace

// dir_ is not emptied between tests, so a test either uses file names of its own or has to cope
// with those left by an earlier one.
class TestMainWindow : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  testing::ScriptedInteraction ui_;
  app::AppContext context_;

  // Resets ui_ in place and points the new context at it, so messages and answers from an earlier
  // test do not carry over. The settings file lies in the temporary folder, away from the user's
  // own.
  app::AppContext freshContext() {
    ui_ = testing::ScriptedInteraction();
    app::AppContext c;
    c.ui = &ui_;
    c.programDir = dir_.path();
    c.settingsPath = dir_.filePath("quendra.ini");
    c.settings = app::Settings::Defaults(1280, 1024);
    c.settings.welcomeWin = false;
    return c;
  }

 private slots:
  void captionsAndToolbarLayout() {
    context_ = freshContext();
    app::MainWindow w(context_);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quendra 3.02"));
    QCOMPARE(w.action(1100)->text(), app::Tr(1100));
    QCOMPARE(w.action(1302)->text(), app::Tr(1302));
    QCOMPARE(w.action(1403)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    QCOMPARE(w.editorButton(11022)->toolTip(), app::Tr(11022));
    for (int n : {1010, 1011, 1012, 1013, 1014, 1015}) {
      QToolButton* b = w.processButton(n);
      QCOMPARE(b->text(), app::Tr(n));
      const int text = b->fontMetrics().horizontalAdvance(app::Tr(n).remove('&'));
      // The & marks the shortcut letter and is not drawn, so it is removed before measuring. A
      // caption 60 pixels wide gives a button of 77, or 83 for button 1013.
      QCOMPARE(b->width(), text + 17 + (n == 1013 ? 6 : 0));
    }
    // "Both" reads "None" while both toolbars are shown.
    QCOMPARE(w.action(1616)->text(), app::Tr(2065));
    w.action(1612)->trigger();
    QVERIFY(!w.processToolBar()->isVisibleTo(&w));
    QCOMPARE(w.action(1616)->text(), app::Tr(1616));
    // The setting changes together with the toolbar, without waiting for the window to close.
    QVERIFY(!context_.settings.prcsToolBar);
  }

  // Free means no child window at all, and textual an active editor or viewer. Opening is refused
  // only for a data form in use: the same kind of window as a preview still allows it.
  void buttonStatus_data() {
    QTest::addColumn<int>("children");
    QTest::addColumn<ChildKind>("active");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("free");
    QTest::addColumn<bool>("textual");
    QTest::addColumn<bool>("openOk");
    QTest::newRow("nothing open") << 0 << ChildKind::None << false << true << false << true;
    QTest::newRow("editor") << 1 << ChildKind::Editor << false << false << true << true;
    QTest::newRow("viewer") << 2 << ChildKind::Viewer << false << false << true << true;
    QTest::newRow("data form") << 1 << ChildKind::DataForm << false << false << false << false;
    QTest::newRow("preview form") << 2 << ChildKind::DataForm << true << false << false << true;
  }
  void buttonStatus() {
    QFETCH(int, children);
    QFETCH(ChildKind, active);
    QFETCH(bool, preview);
    const app::ButtonStatus s = app::ComputeButtonStatus(children, active, preview);
    // QTEST fetches the expected value from the named column itself, so these three columns need
    // no QFETCH.
    QTEST(s.free, "free");
    QTEST(s.textual, "textual");
    QTEST(s.openOk, "openOk");
  }

  // With an editor open a dropped .rec is refused, a .qes still opens; both go to the recent list.
  void dropRules() {
    context_ = freshContext();
    const QString qes = dir_.filePath("study.qes");
    const QString rec = dir_.filePath("study.rec");
    Touch(qes, "Name ______\r\n");
    Touch(rec, "1 1\r\n");
    app::MainWindow w(context_);
    QVERIFY(w.buttonStatus().free);
    QVERIFY(w.processButton(1012)->isEnabled());
    w.newEditor()->newFile();
    QVERIFY(w.buttonStatus().textual);
    QVERIFY(!w.processButton(1012)->isEnabled());  // Checks needs a free window
    QVERIFY(w.editorButton(11022)->isEnabled());    // Save follows the editor

    // The refused .rec comes first on purpose: its message must not stop the .qes after it from
    // opening. The two subwindows are the new editor and study.qes.
    w.openDroppedFiles({rec, qes});
    QCOMPARE(ui_.messageTexts(), std::vector<std::string>{core::GetText(20100)});
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    // The newest entry comes first, so the .qes dropped last is at index 0, with its absolute
    // path.
    QCOMPARE(QString::fromStdString(w.recentFiles()[0]), QFileInfo(qes).absoluteFilePath());

    QVERIFY(w.CloseAll());
    QVERIFY(w.buttonStatus().free);
    QCOMPARE(app::DecideDrop("X.REC", false), app::DropAction::OpenDataFile);
    QCOMPARE(app::DecideDrop("notes.not", true), app::DropAction::OpenEditor);
  }

  void openDataFileLimit() {
    context_ = freshContext();
    app::MainWindow w(context_);
    // The vector keeps each data file info alive, and with it its place in the count.
    // NewDataFileInfo returns null once the limit is reached, which ends the loop.
    std::vector<std::unique_ptr<core::TDatafileInfo>> open;
    while (auto df = core::NewDataFileInfo()) open.push_back(std::move(df));
    QCOMPARE(int(open.size()), core::kMaxOpenDataFiles);
    // any.rec does not exist, yet the only message is the one about the limit.
    QVERIFY(!w.DoOpenDatafile(dir_.filePath("any.rec")));
    QCOMPARE(ui_.messageTexts(),
             std::vector<std::string>{core::Format(core::GetText(20102), {"30"})});
  }

  // A data file opens in a data form; the toolbars hide while it is open.
  void openDataFileForEntry() {
    context_ = freshContext();
    const QString rec = dir_.filePath("ids.rec");
    // The form works on a copy, so the fixture itself stays unchanged.
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/entry/ids.rec"), rec));
    QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/entry/IDS.CHK"), dir_.filePath("IDS.CHK"));
    app::MainWindow w(context_);
    QVERIFY2(w.DoOpenDatafile(rec), ui_.messageTexts().empty() ? "" : ui_.messageTexts()[0].c_str());
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    QVERIFY(!w.buttonStatus().openOk);
    QVERIFY(!w.processToolBar()->isVisibleTo(&w));
    QVERIFY(w.CloseAll());
    QVERIFY(w.processToolBar()->isVisibleTo(&w));
    QVERIFY(w.buttonStatus().free);
  }

  // With two forms open, closing either keeps the toolbars hidden; closing
  // the last brings back what showed before, whatever the order.
  void toolbarsComeBackWithTheLastFormClosed_data() {
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::newRow("first opened closes first") << true;
    QTest::newRow("last opened closes first") << false;
  }
  void toolbarsComeBackWithTheLastFormClosed() {
    QFETCH(bool, firstClosesFirst);
    context_ = freshContext();
    // QFile::copy does not overwrite, and the test before this one and the first data row leave
    // their copies behind, so a file already there is accepted.
    for (const char* name : {"ids.rec", "visits.rec"})
      QVERIFY(QFile::copy(QUENDRA_FIXTURES "/entry/" + QString::fromLatin1(name), dir_.filePath(name)) ||
              QFile::exists(dir_.filePath(name)));
    app::MainWindow w(context_);
    // With one toolbar hidden beforehand, the test can tell bringing back what showed from simply
    // showing both.
    w.editorToolBar()->hide();  // only the work-process toolbar showed before
    QVERIFY(w.DoOpenDatafile(dir_.filePath("ids.rec")));
    QVERIFY(w.DoOpenDatafile(dir_.filePath("visits.rec")));
    // The list is in order of creation, so forms[0] is ids.rec until the swap below.
    QList<QMdiSubWindow*> forms = w.mdiArea()->subWindowList();
    QCOMPARE(forms.size(), 2);
    if (!firstClosesFirst) std::swap(forms[0], forms[1]);
    QVERIFY(forms[0]->close());
    // A closed form may be destroyed only by a later deleteLater() event. Handling it here means
    // the toolbars are checked with that form gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.processToolBar()->isVisibleTo(&w));
    QVERIFY(forms[1]->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.processToolBar()->isVisibleTo(&w));
    QVERIFY(!w.editorToolBar()->isVisibleTo(&w));
    QVERIFY(w.action(1612)->isChecked());
  }

  // Window > Tile horizontally and vertically: equal rows, then equal columns.
  void tileFromTheWindowMenu() {
    context_ = freshContext();
    for (const char* name : {"a.qes", "b.qes"}) Touch(dir_.filePath(name), "Age ##\r\n");
    app::MainWindow w(context_);
    w.resize(800, 600);
    // The window has to be shown first, so that the area has its final size when it is measured
    // and tiled.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.DoOpenQesfile(dir_.filePath("a.qes")));
    QVERIFY(w.DoOpenQesfile(dir_.filePath("b.qes")));
    const auto subs = w.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 2);
    const QRect area = w.mdiArea()->viewport()->rect();
    w.action(1602)->trigger();
    QCOMPARE(subs[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    // Halves are rounded down. In an area 501 pixels high both windows get 250, the second starts
    // at 250, and the last pixel row stays uncovered.
    QCOMPARE(subs[1]->geometry(), QRect(0, area.height() / 2, area.width(), area.height() / 2));
    w.action(1604)->trigger();
    QCOMPARE(subs[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    QCOMPARE(subs[1]->geometry(), QRect(area.width() / 2, 0, area.width() / 2, area.height()));
  }

  void closeWritesSettings() {
    context_ = freshContext();
    const QString qes = dir_.filePath("close.qes");
    Touch(qes, "Age ##\r\n");
    {
      // The inner block destroys the window before the settings file is read.
      app::MainWindow w(context_);
      QVERIFY(w.DoOpenQesfile(qes));
      QVERIFY(w.close());
    }
    QFile f(context_.settingsPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.startsWith("Language=English\r\nMainWinTop="));
    // The line ends on both sides are part of the search, so the whole line must match and not
    // just the start of a longer path.
    QVERIFY(text.contains("\r\nRecent1=" + QFileInfo(qes).absoluteFilePath().toUtf8() + "\r\n"));
    // The text was never edited, so closing has nothing to ask or report.
    QVERIFY(ui_.messages.empty());
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
