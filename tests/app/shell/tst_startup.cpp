/*
 * Runs PrepareContext with command-line options and made-up places, then checks the settings path,
 * the language and the captions that result. The tests share one temporary folder, and the loaded
 * texts are global to the process, so cleanup() puts English back after each test. The last test
 * leaves start-up aside and checks path conversion alone.
 */
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/shell/main_window.h"
#include "app/shell/startup.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra;

class TestStartup : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  QByteArray settingsText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private slots:
  // Qt Test calls this after each test function, even one that stopped at a failed check.
  void cleanup() {
    // Later tests in this process expect the built-in texts.
    testing::ScriptedInteraction ui;
    core::LanguageSettings english{"English", 0, false};
    core::LoadLanguage(ui, ".", english);
  }

  // Starting with "/INI=" and "/LANG=" and the example language file beside
  // the program: German captions, and the settings written where "/INI=" says.
  void iniAndLanguageFromTheCommandLine() {
    const QString programDir = dir_.filePath("program");
    QVERIFY(QDir().mkpath(programDir));
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_SOURCE_DIR "/examples/Deutsch.lang.txt"),
                        programDir + "/Deutsch.lang.txt"));
    testing::ScriptedInteraction ui;
    app::AppContext context;
    context.ui = &ui;
    app::StartupPlaces places{programDir, true, dir_.filePath("config"), QSize(1280, 1024)};
    app::PrepareContext(context, {"/INI=" + dir_.filePath("study.cfg"), "/LANG=Deutsch"}, places);

    // The option names study.cfg, but the settings path gets the extension .ini.
    QCOMPARE(context.settingsPath, dir_.filePath("study.ini"));
    QCOMPARE(QString::fromStdString(context.settings.language), QStringLiteral("Deutsch"));
    QCOMPARE(app::Tr(1100), QStringLiteral("&Datei"));
    context.settings.welcomeWin = false;
    {
      // The captions are read from a window built after the language was loaded. It is closed and
      // destroyed before the settings file is read.
      app::MainWindow window(context);
      QCOMPARE(window.action(1102)->text(), QStringLiteral("&Neu"));
      QCOMPARE(window.action(1302)->text(), QStringLiteral("Daten &eingeben"));
      QVERIFY(window.close());
    }
    const QByteArray written = settingsText(dir_.filePath("study.ini"));
    // The language must be the very first line of the file.
    QVERIFY2(written.startsWith("Language=Deutsch\r\n"), written.left(60).constData());
    QVERIFY(!QFile::exists(programDir + "/quendra.ini"));
  }

  // A missing language file falls back to English with a message, and the
  // settings then say English.
  void unknownLanguageFallsBackToEnglish() {
    testing::ScriptedInteraction ui;
    app::AppContext context;
    context.ui = &ui;
    app::StartupPlaces places{dir_.path(), true, dir_.filePath("config"), QSize(1280, 1024)};
    app::PrepareContext(context, {"/LANG=Klingon"}, places);
    QCOMPARE(QString::fromStdString(context.settings.language), QStringLiteral("English"));
    QCOMPARE(app::Tr(1100), QStringLiteral("&File"));
    QVERIFY(!ui.messages.empty());
  }

  // Names outside Windows-1252 reach the file system unchanged.
  void pathsKeepTheirFileSystemBytes() {
    // Cyrillic letters, which Windows-1252 lacks, stand beside the euro sign, which it has, so
    // both kinds go through the conversion.
    const QString name = dir_.filePath(QStringLiteral("\u0441\u0442\u0443\u0434\u0438\u044f \u20ac.rec"));
    QCOMPARE(app::PathToQt(app::PathFromQt(name)), name);
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    testing::ScriptedInteraction ui;
    // The file was created under the Qt name and is opened here by the converted path, so both
    // must lead to the same file on disk.
    QVERIFY(core::CheckFileCanOpen(ui, app::PathFromQt(name)));
  }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
