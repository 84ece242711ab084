/*
 * Shows the main window once and checks its title, that it has an MDI area and that it agrees to
 * close.
 */
#include <QMdiArea>
#include <QtTest>

#include "app/main_window.h"

class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void startsWithTitleAndClosesCleanly() {
    quendra::app::MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quendra 3.02"));
    QVERIFY(w.mdiArea() != nullptr);
    QVERIFY(w.close());
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
