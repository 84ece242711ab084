// The toolbars while data is entered: hidden as the first form opens (when so
// set), restored as they were only when the last of the forms closes; the
// Toolbars menu's commands remembered in the settings.

#include <QMainWindow>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "app/common/settings.h"
#include "app/shell/toolbar_visibility.h"

using namespace quendra;

class TestToolbarVisibility : public QObject {
  Q_OBJECT

 private slots:
  void hiddenWhileFormsAreOpen_data() {
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("editorShown");
    QTest::newRow("hiding set, editor bar shown") << true << true;
    QTest::newRow("hiding set, editor bar hidden") << true << false;
    QTest::newRow("hiding not set") << false << true;
  }
  void hiddenWhileFormsAreOpen() {
    QFETCH(bool, hide);
    QFETCH(bool, editorShown);
    app::Settings settings;
    settings.hideToolBars = hide;
    QMainWindow window;
    auto* process = window.addToolBar(QStringLiteral("process"));
    auto* editor = window.addToolBar(QStringLiteral("editor"));
    editor->setVisible(editorShown);
    int changes = 0;
    app::ToolbarVisibility bars(settings, window, *process, *editor, [&] { ++changes; });
    // Bare QObjects stand in for the forms: destroying one through reset() is how the test closes
    // it.
    auto first = std::make_unique<QObject>(), second = std::make_unique<QObject>();
    bars.formOpened(*first);
    bars.formOpened(*second);
    // The window itself is never shown, so isVisible() would be false for both bars. isVisibleTo()
    // asks whether the bar would appear if the window did.
    QCOMPARE(process->isVisibleTo(&window), !hide);
    QCOMPARE(editor->isVisibleTo(&window), !hide && editorShown);
    first.reset();
    QCOMPARE(process->isVisibleTo(&window), !hide);  // one form still open
    second.reset();
    QVERIFY(process->isVisibleTo(&window));
    // The bar returns to its state from before the first form: in the row where it started hidden
    // it must not appear now.
    QCOMPARE(editor->isVisibleTo(&window), editorShown);
    // With hiding set, the callback runs three times over the two openings and two closings;
    // without it no bar changes and it stays silent.
    QCOMPARE(changes, hide ? 3 : 0);
  }

  void menuCommandsAreRemembered() {
    app::Settings settings;
    QMainWindow window;
    auto* process = window.addToolBar(QStringLiteral("process"));
    auto* editor = window.addToolBar(QStringLiteral("editor"));
    app::ToolbarVisibility bars(settings, window, *process, *editor, [] {});
    bars.toggleProcess();
    QVERIFY(!process->isVisibleTo(&window) && !settings.prcsToolBar);
    bars.toggleBoth();  // not both shown: both show
    QVERIFY(process->isVisibleTo(&window) && editor->isVisibleTo(&window));
    QVERIFY(settings.prcsToolBar && settings.edToolBar);
    // Both bars are shown by now, so the same command takes the other branch and hides the two
    // together.
    bars.toggleBoth();
    QVERIFY(!process->isVisibleTo(&window) && !editor->isVisibleTo(&window) && !settings.edToolBar);
    // The starting value is read rather than assumed, so the check holds whichever way the setting
    // defaults.
    const bool hide = settings.hideToolBars;
    bars.toggleHideDuringEntry();
    QCOMPARE(settings.hideToolBars, !hide);
  }
};

QTEST_MAIN(TestToolbarVisibility)
#include "tst_toolbar_visibility.moc"
