// Real runs: small scripts started through QProcess append to a file, so the
// order of the lines in it shows what was waited for and what was not.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "launcher/batch_editor.h"
#include "launcher/launcher_window.h"
#include "launcher/qt_batch_platform.h"
#include "launcher/startup.h"
#include "launcher_test_support.h"

using namespace kaskader;

namespace {

const QString kFixtures = QStringLiteral(LAUNCHER_FIXTURES);

QStringList ReadLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A batch of orders on the scripts; `out` (with a blank in its path) collects.
QByteArray Batch(const QString& out, const QString& missing) {
  const QString append = kFixtures + "/append.sh";
  const QString fail = kFixtures + "/fail.sh";
  const QString q = "\"" + out + "\"";
  const QStringList lines = {
      "WN|" + append + " " + q + " first 1",  // waited for: "third" comes after it
      "CN|" + append + " " + q + " late 5",   // not waited for: lands after the end
      "",
      "WH|" + append + " " + q + " third",
      "WN|" + fail + " " + q + " failed",    // ends with code 3: the run goes on
      "WN|" + missing + " " + q + " never",  // cannot start: one warning
      "CN|" + append + " " + q + " last",
  };
  return lines.join("\r\n").toUtf8() + "\r\n";
}

}  // namespace

class TestKaskaderRun : public QObject {
  Q_OBJECT

 private slots:
  void ordersRunInTurnWithTheirWaits() {
    QTemporaryDir dir(QDir::tempPath() + "/kaskader run XXXXXX");
    const QString out = dir.filePath("out.txt");
    const QString missing = dir.filePath("missing.sh");
    WriteBytes(dir.filePath("run.wbt"), Batch(out, missing));

    ScriptedPrompts prompts;
    LauncherOptions o;
    o.folder = dir.path();
    o.prompts = &prompts;  // the real QProcess platform, warnings scripted
    o.tray_available = 0;
    LauncherWindow w(o);
    QSignalSpy finished(&w, &LauncherWindow::runFinished);
    QSignalSpy quit(&w, &LauncherWindow::quitRequested);
    QElapsedTimer clock;
    clock.start();
    w.runFileAndQuit(dir.filePath("run.wbt"));
    QVERIFY(finished.wait(30000));
    // Six orders about 0.6 s apart and one waited second.
    QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ReadLines(out), QStringList({"first", "third", "failed", "last"}));
    QCOMPARE(prompts.warnings,
             QStringList({"Err Com. : WN|" + missing + " \"" + out + "\" never"}));
    QCOMPARE(quit.count(), 1);
    // The order not waited for runs on by itself and ends later.
    QTRY_COMPARE_WITH_TIMEOUT(ReadLines(out).size(), 5, 15000);
    QCOMPARE(ReadLines(out).last(), QString("late"));
  }

  void quittingWhileWaitingEndsTheWaitAtOnce() {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    ScriptedPrompts prompts;
    QtBatchPlatform platform(prompts);
    QTimer::singleShot(300, &platform, [&] { platform.requestQuit(); });
    QElapsedTimer clock;
    clock.start();
    const auto result = platform.StartProgram(
        {(kFixtures + "/append.sh").toStdString(), out.toStdString(), "slow", "3"},
        ShowMode::Hidden, true, {});
    QCOMPARE(result, StartResult::Started);
    QVERIFY(clock.elapsed() < 2500);
    // The program itself goes on and finishes its work.
    QTRY_COMPARE_WITH_TIMEOUT(ReadLines(out), QStringList({"slow"}), 10000);
  }

  void missingFileOnTheCommandLine() {
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ScriptedPrompts prompts;
    const int code = RunLauncher(*app, {"/nonexistent/my", "batch.wbt"}, &prompts);
    QCOMPARE(code, 1);
    QVERIFY(!app->quitOnLastWindowClosed());
    QCOMPARE(prompts.warnings.size(), 1);
    QVERIFY(
        prompts.warnings[0].endsWith(":"
                                     " /nonexistent/my batch.wbt"));
  }

  void fileNameWithBlanksInSeveralArguments() {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("my batch.wbt"), "");
    QCOMPARE(BatchFileFromArguments({dir.filePath("my"), "batch.wbt"}, "/nonexistent"),
             dir.filePath("my batch.wbt"));
    QCOMPARE(BatchFileFromArguments({"my", "batch.wbt"}, dir.path()), dir.filePath("my batch.wbt"));
  }

  void programRunsAFileAndQuits() {
    // The real program, unseen, on a batch whose orders all start.
    QTemporaryDir dir(QDir::tempPath() + "/kaskader prog XXXXXX");
    const QString out = dir.filePath("out.txt");
    const QString q = "\"" + out + "\"";
    WriteBytes(dir.filePath("go now.wbt"), ("WN|" + kFixtures + "/append.sh " + q + " one\r\nCH|" +
                                            kFixtures + "/append.sh " + q + " two\r\n")
                                               .toUtf8());
    const QString program = QCoreApplication::applicationDirPath() + "/../../launcher/kaskader";
    if (!QFile::exists(program)) QSKIP("kaskader is not built");
    QProcess p;
    p.start(program, {dir.filePath("go"), "now.wbt"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ReadLines(out), QStringList({"one", "two"}), 5000);
  }
};

QTEST_MAIN(TestKaskaderRun)
#include "tst_kaskader_run.moc"
