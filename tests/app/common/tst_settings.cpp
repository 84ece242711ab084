#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/settings.h"
#include "app/shell/window_rules.h"

using quendra::app::Settings;

namespace {

std::vector<std::string> Keys(const std::vector<std::string>& lines) {
  std::vector<std::string> keys;
  for (const auto& l : lines) keys.push_back(l.substr(0, l.find('=')));
  return keys;
}

Settings Read(std::vector<std::string> lines) { return Settings::FromLines(lines, 1280, 1024); }

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT
 private slots:
  void writesEveryKeyInFixedOrder() {
    Settings s = Settings::Defaults(1280, 1024);
    s.mainWinTop = 10;
    s.mainWinLeft = 20;
    s.mainWinBot = 610;
    s.mainWinRight = 820;
    s.recent[0] = "C:\\data\\a.rec";
    s.recent[1] = "C:\\data\\b.qes";
    const std::vector<std::string> expected = {
        "Language", "MainWinTop", "MainWinLeft", "MainWinBot", "MainWinRight", "MainWinMax",
        "PrcsToolBar", "EdToolBar", "HideToolBars", "Recent1", "Recent2", "EdFontName",
        "EdFontColor", "EdFontSize", "EdFontStyle", "EdColor", "DataFormFontName",
        "DataFormFontColor", "DataFormFontSize", "DataFormFontStyle", "DataFormColor",
        "DocuFontName", "DocuFontColor", "DocuFontSize", "DocuFontStyle", "DocuColor",
        "CheckWinTop", "CheckWinLeft", "CheckWinBot", "CheckWinRight", "WelcomeWin",
        "FieldNaming", "UpdFName", "Backupdir", "NameCase", "TabValue", "EdNumTab", "FirstID",
        "StataVer", "StataCase", "AutoIndent", "ShowAllChecks", "ldWidth", "ldCols", "ldLabels",
        "ldSkip", "FieldColor", "FieldHColor", "FieldStyle", "FieldHLA", "ShowExprErr",
        "LineHeight", "SavePosX", "SavePosY", "WarningSounds", "RTDock", "RTTop", "RTLeft",
        "RTBot", "RTRight", "PickFormWidth", "PickFormHeight", "PickPosX", "PickPosY",
        "SearchPosX", "SearchPosY", "ViewerSort", "LangCounter", "NoLangError"};
    const auto lines = s.ToLines();
    QCOMPARE(Keys(lines), expected);
    QCOMPARE(lines[0], std::string("Language=English"));
    QCOMPARE(lines[15], std::string("EdColor=-2147483643"));
    QCOMPARE(lines[20], std::string("DataFormColor=-2147483633"));
    QCOMPARE(lines[26], std::string("CheckWinTop=381"));   // 1024 / 2 - 131
    QCOMPARE(lines[27], std::string("CheckWinLeft=1055"));  // 1280 - 225
    QCOMPARE(lines[33], std::string("Backupdir=C:\\"));
    // Reading what was written gives the same file again.
    QCOMPARE(Read(lines).ToLines(), lines);
  }

  void fileRoundTripKeepsValues() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("quendra.ini").toStdString();
    Settings s = Settings::Defaults(1280, 1024);
    s.language = "Dansk";
    s.recent[0] = "/data/study.rec";
    s.edFont = {"DejaVu Sans Mono", 255, 12, 3};
    s.warningSounds = false;
    s.homePage = "https://example.org/";
    QVERIFY(s.Save(path));
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("Language=Dansk\r\nMainWinTop=\r\n"));
    QVERIFY(bytes.endsWith("NoLangError=0\r\nHomePage=https://example.org/\r\n"));
    const Settings back = Settings::Load(path, 1280, 1024);
    QCOMPARE(back.ToLines(), s.ToLines());
    QVERIFY(!s.Save(dir.filePath("missing/quendra.ini").toStdString()));
  }

  void readsBadValues_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("line");  // the expected written line for the key
    QTest::newRow("StataCase 5 reads 1") << QStringList{"StataCase=5"} << "StataCase=1";
    QTest::newRow("StataCase 2 kept") << QStringList{"StataCase=2"} << "StataCase=2";
    QTest::newRow("StataCase follows NameCase") << QStringList{"NameCase=2"} << "StataCase=2";
    QTest::newRow("NameCase 7 reads 0") << QStringList{"NameCase=7"} << "NameCase=0";
    QTest::newRow("boolean only exactly 1") << QStringList{"WelcomeWin=yes"} << "WelcomeWin=0";
    QTest::newRow("empty value is absent") << QStringList{"Language="} << "Language=English";
    QTest::newRow("not a number keeps default") << QStringList{"TabValue=4O"} << "TabValue=40";
    QTest::newRow("RTDock above 2 reads 1") << QStringList{"RTDock=3"} << "RTDock=1";
    QTest::newRow("first of repeated key wins") << QStringList{"FirstID=5", "FirstID=9"} << "FirstID=5";
    QTest::newRow("key in other case") << QStringList{"ldwidth=132"} << "ldWidth=132";
    QTest::newRow("CR LF line") << QStringList{"EdNumTab=8\r"} << "EdNumTab=8";
    QTest::newRow("lines without =") << QStringList{"[section]", "garbage"} << "Language=English";
    QTest::newRow("value with =") << QStringList{"Recent1=/d/a=b.rec"} << "Recent1=/d/a=b.rec";
  }
  void readsBadValues() {
    QFETCH(QStringList, lines);
    QFETCH(QString, line);
    std::vector<std::string> in;
    for (const QString& l : lines) in.push_back(l.toStdString());
    const auto out = Read(in).ToLines();
    QVERIFY2(std::find(out.begin(), out.end(), line.toStdString()) != out.end(), qPrintable(line));
  }

  void mainWindowPlacement_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QRect>("rect");  // null: maximized
    const QStringList rect = {"MainWinMax=0", "MainWinTop=10", "MainWinLeft=20", "MainWinBot=610",
                              "MainWinRight=820"};
    QTest::newRow("no settings") << QStringList{} << QRect();
    QTest::newRow("saved rectangle") << rect << QRect(20, 10, 800, 600);
    QTest::newRow("maximized flag") << (QStringList(rect) << "MainWinMax=1").mid(1) << QRect();
    QTest::newRow("side missing") << rect.mid(0, 4) << QRect();
    QTest::newRow("side not a number") << (QStringList{"MainWinTop=x"} + rect) << QRect();
    QTest::newRow("as large as the screen")
        << QStringList{"MainWinMax=0", "MainWinTop=0", "MainWinLeft=0", "MainWinBot=1024",
                       "MainWinRight=1280"}
        << QRect();
  }
  void mainWindowPlacement() {
    QFETCH(QStringList, lines);
    QFETCH(QRect, rect);
    std::vector<std::string> in;
    for (const QString& l : lines) in.push_back(l.toStdString());
    const auto placed = quendra::app::MainWindowPlacement(Read(in), QSize(1280, 1024));
    QCOMPARE(placed.value_or(QRect()), rect);
  }

  // Every value the options dialog edits is moved away from its default; the
  // reset brings back all of them but the language and the warning sounds,
  // and touches nothing outside the dialog.
  void restoreOptionDefaultsKeepsLanguageAndSounds() {
    const Settings defaults = Settings::Defaults(1280, 1024);
    const std::vector<std::string> changed = {
        "Language=Dansk", "EdFontName=Arial", "EdFontSize=14", "EdFontStyle=3", "EdColor=255",
        "DataFormFontName=Arial", "DataFormColor=65280", "DocuFontColor=255", "DocuColor=0",
        "TabValue=60", "EdNumTab=2", "FirstID=100", "NameCase=2", "FieldNaming=0", "UpdFName=0",
        "ShowExprErr=1", "FieldColor=12", "FieldStyle=0", "FieldHLA=1", "FieldHColor=1",
        "LineHeight=2", "WarningSounds=0", "ldWidth=120", "Recent1=/data/a.rec"};
    Settings s = Read(changed);
    s.RestoreOptionDefaults();
    std::vector<std::string> expected = defaults.ToLines();
    for (std::string& line : expected) {
      if (line.rfind("Language=", 0) == 0) line = "Language=Dansk";
      if (line.rfind("WarningSounds=", 0) == 0) line = "WarningSounds=0";
      if (line.rfind("ldWidth=", 0) == 0) line = "ldWidth=120";
      if (line.rfind("StataCase=", 0) == 0) line = "StataCase=2";  // read from NameCase, not reset
    }
    expected.insert(std::find(expected.begin(), expected.end(), "EdFontName=Courier New"),
                    "Recent1=/data/a.rec");
    QCOMPARE(s.ToLines(), expected);
  }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
