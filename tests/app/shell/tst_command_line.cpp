/*
 * Checks how the program's arguments and its list of recent files turn into file names and start
 * values. CommandLine::Parse sorts the arguments into switches and a start file, and
 * SettingsFilePath then uses the parsed line to choose the settings file. The recent list in turn
 * supplies the folder, name and filter an open dialog begins with. The paths are plain strings for
 * which no files are created, and the tests share no state.
 */
#include <QtTest>

#include "app/shell/command_line.h"
#include "app/shell/recent_files.h"

using quendra::app::CommandLine;

class TestCommandLine : public QObject {
  Q_OBJECT
 private slots:
  void iniFileName_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("file");
    QTest::newRow("other extension replaced") << "c:\\x\\my.cfg" << "c:\\x\\my.ini";
    QTest::newRow("upper-case INI kept") << "c:\\x\\my.INI" << "c:\\x\\my.INI";
    QTest::newRow("no extension") << "/home/u/study" << "/home/u/study.ini";
    // The last dot belongs to the folder u.v, so it must not be taken for the start of an
    // extension.
    QTest::newRow("dot in folder only") << "/home/u.v/study" << "/home/u.v/study.ini";
  }
  void iniFileName() {
    QFETCH(QString, argument);
    QFETCH(QString, file);
    QCOMPARE(quendra::app::IniFileName(argument), file);
  }

  void switches() {
    const CommandLine line = CommandLine::Parse(
        {"/ini=a.cfg", "/NoToolBars", "/showwelcomewindow", "/auto", "/CONFIRM", "/lang=Dansk",
         "/FysMenu", "/INI=b.cfg", "/unknown"});
    // Switch names match in any letter case, and the value gets the .ini extension too: b.cfg
    // becomes b.ini.
    QCOMPARE(line.iniFile, QStringLiteral("b.ini"));  // the last one wins
    QVERIFY(line.noToolbars && line.showWelcome && line.autoSave && line.confirm && line.fysMenu);
    QCOMPARE(line.language, QStringLiteral("Dansk"));
    QVERIFY(CommandLine::Parse({"/AUTOSAVE"}).autoSave);
    const CommandLine none = CommandLine::Parse({});
    QVERIFY(!none.noToolbars && !none.autoSave && none.iniFile.isEmpty() && none.startFile.isEmpty());
  }

  void startFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("startFile");
    QTest::newRow("data file") << QStringList{"/data/s.REC"} << "/data/s.REC";
    QTest::newRow("last one wins") << QStringList{"a.qes", "b.chk"} << "b.chk";
    // A file of another type is passed over and does not clear the a.qes found before it.
    QTest::newRow("other types ignored") << QStringList{"a.qes", "b.txt", "c.dta"} << "a.qes";
    QTest::newRow("notes and log") << QStringList{"x.not", "y.LOG"} << "y.LOG";
    // A leading slash alone does not make a switch, as absolute paths start with one too.
    // /LANG=a.rec ends like a data file but stays a switch.
    QTest::newRow("switches are no files") << QStringList{"/x.rec", "/AUTO", "/LANG=a.rec"} << "/x.rec";
    QTest::newRow("no extension") << QStringList{"study"} << "";
  }
  void startFile() {
    QFETCH(QStringList, args);
    QFETCH(QString, startFile);
    QCOMPARE(CommandLine::Parse(args).startFile, startFile);
  }

  void settingsLocation() {
    CommandLine line;
    QCOMPARE(quendra::app::SettingsFilePath(line, "/opt/q", true, "/home/u/.config/Quendra"),
             QStringLiteral("/opt/q/quendra.ini"));
    QCOMPARE(quendra::app::SettingsFilePath(line, "/opt/q", false, "/home/u/.config/Quendra"),
             QStringLiteral("/home/u/.config/Quendra/quendra.ini"));
    // A file named on the command line wins over both folders.
    line.iniFile = "/tmp/x.ini";
    QCOMPARE(quendra::app::SettingsFilePath(line, "/opt/q", false, "/c"), QStringLiteral("/tmp/x.ini"));
  }

  // Recent files: same file in another letter case moves to the front; the eighth drops out.
  void recentFiles() {
    quendra::app::RecentList list;
    // Nine files for eight places, newest first: f9 is at 0, f2 at 7, and f1 has dropped out.
    for (int i = 1; i <= 9; ++i) quendra::app::AddRecentFile(list, "/d/f" + std::to_string(i) + ".qes");
    QCOMPARE(list[0], std::string("/d/f9.qes"));
    QCOMPARE(list[7], std::string("/d/f2.qes"));
    // f5 stood at index 4. It goes to the front in its new spelling, f9 to f6 move down to 1 to 4,
    // and f4 stays at 5.
    quendra::app::AddRecentFile(list, "/D/F5.QES");
    QCOMPARE(list[0], std::string("/D/F5.QES"));
    QCOMPARE(list[1], std::string("/d/f9.qes"));
    QCOMPARE(list[5], std::string("/d/f4.qes"));  // the entries after it did not move
    QCOMPARE(std::count_if(list.begin(), list.end(),
                           [](const std::string& p) { return p == "/d/f5.qes"; }),
             0);
    QCOMPARE(list[7], std::string("/d/f2.qes"));
  }

  void openDialogStart() {
    quendra::app::RecentList list;
    quendra::app::AddRecentFile(list, "/other/x.rec");
    quendra::app::AddRecentFile(list, "/d/first.rec");
    quendra::app::AddRecentFile(list, "/d/notes.not");
    auto start = quendra::app::OpenCommandStart(list, false);
    QCOMPARE(start.folder, std::string("/d"));
    QCOMPARE(start.fileName, std::string("notes.not"));
    // The filter follows the extension of the newest file: 4 for .not here, 2 for .rec below. With
    // true as the second argument the name is empty and the filter is 1.
    QCOMPARE(start.filterIndex, 4);
    // Enter data: the first .rec of the list in the most recent file's folder.
    QCOMPARE(quendra::app::EnterDataStart(list), std::string("/d/first.rec"));
    // Now the newest file lies in /e, so the .rec files in /d no longer count.
    quendra::app::AddRecentFile(list, "/e/last.rec");
    start = quendra::app::OpenCommandStart(list, true);
    QVERIFY(start.fileName.empty());
    QCOMPARE(start.filterIndex, 1);
    QCOMPARE(quendra::app::OpenCommandStart(list, false).filterIndex, 2);
    QCOMPARE(quendra::app::EnterDataStart(list), std::string("/e/last.rec"));
  }
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
