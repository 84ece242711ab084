/*
 * Works the options dialog through its named controls and checks what reaches the settings object
 * and the ini file. Where a result may be saved, a test goes through flow(): it packs the
 * settings, the file path and a callback that plays the user into a context, OptionsCommand runs
 * it, and the test then compares memory and file. init() saves fresh defaults first, while the
 * temporary folder, the recorded messages and the loaded texts outlive a single test. The later
 * tests cover file-type registration with the real desktop tools, the colour table window and the
 * About box.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/shell/about_box.h"
#include "app/shell/color_table_window.h"
#include "app/shell/file_types_install.h"
#include "app/shell/options_dialog.h"
#include "app/shell/options_flow.h"
#include "core/text/texts.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra;
using app::OptionsDialog;

namespace {

// A file that can't be opened reads as empty, so a caller that needs the file to exist must check
// for that itself.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only standard output counts, trimmed of its closing line break so that it compares equal to a
// bare name. A program that prints nothing gives an empty string.
QString Run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

// Qt Test calls the private slots in the order they stand here. A slot ending in _data fills the
// rows for the slot of the same name, which then runs once per row.
class TestOptionsDialog : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // Records the messages shown to the user. flow() replaces it but init() doesn't, so a test that
  // builds a dialog directly starts with the messages left by earlier ones.
  testing::ScriptedInteraction ui_;
  app::Settings settings_;
  int retranslated_ = 0;

  QString iniPath() const { return dir_.filePath("quendra.ini"); }

  // A flow over fresh default settings already on disk; `drive` works the
  // dialog and returns its result.
  app::OptionsContext flow(std::function<int(OptionsDialog&)> drive) {
    // A new object makes message counts start at zero; assigning in place keeps the address handed
    // out below valid.
    ui_ = testing::ScriptedInteraction();
    app::OptionsContext c;
    c.ui = &ui_;
    // The context points into the fixture instead of holding a copy, so after the command a test
    // can read the outcome straight from settings_.
    c.settings = &settings_;
    c.settingsPath = iniPath();
    c.programDir = dir_.path();
    c.retranslate = [this] { ++retranslated_; };
    c.run = std::move(drive);
    return c;
  }

  void resetSettings() {
    settings_ = app::Settings::Defaults(1280, 1024);
    QVERIFY(settings_.Save(app::PathFromQt(iniPath())));
  }

  // accept() can refuse, for instance on a number out of range, so the result is read back from
  // the dialog instead of being assumed.
  static int Accept(OptionsDialog& d) {
    d.accept();
    return d.result();
  }

  template <typename T>
  static T* Find(QWidget& d, const char* name) {
    // The missing name goes to the test log first, because callers use the returned pointer at
    // once.
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr) qWarning("no control %s", name);
    return w;
  }

  bool fileHas(const QString& line) const {
    // Splitting at the line feed leaves the carriage return on each piece, so adding it here
    // compares whole lines: "FirstID=1" is not found in a file that says "FirstID=1000".
    return ReadAll(iniPath()).split('\n').contains((line + "\r").toUtf8());
  }

 private slots:
  // Runs before each test function and also before each data row, so one row's change never shows
  // up in the next.
  void init() { resetSettings(); }
  // A failed check leaves its test function at once, skipping any text reset at its end; this one
  // still runs.
  void cleanupTestCase() { core::UseBuiltinTexts(); }

  void changeReachesFileOnlyOnOk() {
    const QByteArray before = ReadAll(iniPath());
    app::OptionsContext c = flow([&](OptionsDialog& d) {
      Find<QLineEdit>(d, "edNumTabBox")->setText("8");
      Find<QRadioButton>(d, "fieldStyle0")->setChecked(true);
      // Without accept() the result is still 0, the value of QDialog::Rejected, so the command
      // must report that nothing was taken over.
      return d.result();  // closed without OK
    });
    QVERIFY(!app::OptionsCommand(c));
    QCOMPARE(ReadAll(iniPath()), before);
    // 4 and 1 are the defaults that init() stored, so neither edit leaked into memory.
    QCOMPARE(settings_.edNumTab, 4);
    QCOMPARE(settings_.fieldStyle, 1);

    c = flow([&](OptionsDialog& d) {
      Find<QLineEdit>(d, "edNumTabBox")->setText("8");
      // While the dialog is open neither the settings nor the file change.
      if (ReadAll(iniPath()) != before || settings_.edNumTab != 4) return 0;
      // The 0 returned above stands for a failed check: QVERIFY returns without a value and so
      // can't be used in a lambda that returns int. The check on the command's result below then
      // fails.
      return Accept(d);
    });
    QVERIFY(app::OptionsCommand(c));
    QCOMPARE(settings_.edNumTab, 8);
    QVERIFY(fileHas("EdNumTab=8"));
    QCOMPARE(ReadAll(iniPath()).count("\r\n"), before.count("\r\n"));  // every other key still there
  }

  void cancelButtonChangesNothing() {
    const QByteArray before = ReadAll(iniPath());
    app::OptionsContext c = flow([&](OptionsDialog& d) {
      Find<QLineEdit>(d, "firstIdBox")->setText("500");
      Find<QListWidget>(d, "languageList")->setCurrentRow(0);
      QTest::mouseClick(Find<QPushButton>(d, "cancelButton"), Qt::LeftButton);
      return d.result();
    });
    QVERIFY(!app::OptionsCommand(c));
    QCOMPARE(ReadAll(iniPath()), before);
    QCOMPARE(settings_.firstId, 1);
  }

  // One change per row, through the control a user would use; after OK the
  // settings file holds the line(s), and a new dialog over the saved
  // settings shows the value again.
  void pageSettingsRoundTrip_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    // The style number is a sum of flags: bold and italic give 3. The documentation row further
    // down keeps underline as well, which adds 4 and gives 7.
    QTest::newRow("editor font") << "editorFontButton" << "" << QStringList{"EdFontName=DejaVu Sans", "EdFontSize=13", "EdFontStyle=3"};
    // Red sits in the lowest byte and blue in the highest. The colour chosen in the test is 99 66
    // 33 in hex, so the file gets hex 336699, which is 3368601.
    QTest::newRow("editor background") << "editorBackgroundButton" << "" << QStringList{"EdColor=3368601"};
    QTest::newRow("editor tab spaces") << "edNumTabBox" << "2" << QStringList{"EdNumTab=2"};
    QTest::newRow("tab spaces with sign") << "edNumTabBox" << "+7" << QStringList{"EdNumTab=7"};
    // No digits at all is not an error: an empty box and a lone sign both end up as 4, the
    // default.
    QTest::newRow("tab spaces empty") << "edNumTabBox" << "" << QStringList{"EdNumTab=4"};
    QTest::newRow("tab spaces sign alone") << "edNumTabBox" << "-" << QStringList{"EdNumTab=4"};
    QTest::newRow("data form font") << "dataFormFontButton" << "" << QStringList{"DataFormFontName=DejaVu Sans", "DataFormFontStyle=3"};
    QTest::newRow("data form background") << "dataFormBackgroundButton" << "" << QStringList{"DataFormColor=3368601"};
    QTest::newRow("field colour") << "fieldColourButton" << "" << QStringList{"FieldColor=3368601"};
    QTest::newRow("highlight") << "highlightBox" << "" << QStringList{"FieldHLA=1"};
    QTest::newRow("field style 3D") << "fieldStyle0" << "" << QStringList{"FieldStyle=0"};
    QTest::newRow("field style flat") << "fieldStyle2" << "" << QStringList{"FieldStyle=2"};
    QTest::newRow("line height 2") << "lineHeight2" << "" << QStringList{"LineHeight=2"};
    QTest::newRow("line height 1") << "lineHeight0" << "" << QStringList{"LineHeight=0"};
    QTest::newRow("data form tab stop") << "tabValueBox" << "64" << QStringList{"TabValue=64"};
    // Only the radio button is clicked, yet UpdFName=1 is expected in the file too.
    QTest::newRow("first word names") << "fieldNaming0" << "" << QStringList{"FieldNaming=0", "UpdFName=1"};
    QTest::newRow("lower-case names") << "nameCase1" << "" << QStringList{"NameCase=1"};
    QTest::newRow("names as written") << "nameCase2" << "" << QStringList{"NameCase=2"};
    QTest::newRow("documentation font keeps effects") << "docuFontButton" << "" << QStringList{"DocuFontName=DejaVu Sans", "DocuFontStyle=7"};
    QTest::newRow("documentation background") << "docuBackgroundButton" << "" << QStringList{"DocuColor=3368601"};
    QTest::newRow("first ID") << "firstIdBox" << "1000" << QStringList{"FirstID=1000"};
    QTest::newRow("calculation errors") << "showExprErrBox" << "" << QStringList{"ShowExprErr=1"};
    QTest::newRow("warning sounds") << "warningSoundsBox" << "" << QStringList{"WarningSounds=0"};
  }
  void pageSettingsRoundTrip() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    app::OptionsHooks hooks;
    QFont chosen(QStringLiteral("DejaVu Sans"), 13);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);  // only the documentation font keeps it
    // The hooks stand in for the font and colour choosers, which would otherwise wait for a user.
    // The same answer serves all rows, so the rows differ only in the control they use.
    hooks.askFont = [&](const QFont&, bool) { return std::optional<QFont>(chosen); };
    hooks.askColor = [](const QColor&) { return std::optional<QColor>(QColor(0x99, 0x66, 0x33)); };
    app::OptionsContext c = flow([&](OptionsDialog& d) {
      d.setHooks(hooks);
      // The kind of control decides how it is worked: line edits get the text, while push buttons,
      // radio buttons and check boxes are all QAbstractButton and get a click. A misspelt name
      // finds nothing, both casts give null, and the 0 returned makes the test fail.
      QWidget* w = d.findChild<QWidget*>(control);
      if (auto* box = qobject_cast<QLineEdit*>(w))
        box->setText(value);
      else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->click();
      else
        return 0;
      return Accept(d);
    });
    QVERIFY(app::OptionsCommand(c));
    for (const QString& line : lines) QVERIFY2(fileHas(line), qPrintable(line));

    // The saved settings read back and shown again.
    settings_ = app::Settings::Load(app::PathFromQt(iniPath()), 1280, 1024);
    // Built over the settings just loaded, so a value that was written but not read back would
    // show up here as the old one.
    OptionsDialog again(settings_, ui_, dir_.path());
    QWidget* w = again.findChild<QWidget*>(control);
    // The empty and lone-sign rows are left out because the box then shows the fallback, not the
    // typed text. Comparing as numbers lets "+7" match 7.
    if (auto* box = qobject_cast<QLineEdit*>(w) ; box && !value.isEmpty() && value != "-")
      QCOMPARE(box->text().toInt(), value.toInt());
    // Push buttons such as the font and colour ones are not checkable and are passed over here.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
      QCOMPARE(b->isChecked(), control != "warningSoundsBox");  // the one box ticked by default
    if (control.endsWith("FontButton")) {
      // "FontButton" has 10 letters, so "editorFontButton" gives "editor" and the label looked up
      // is "editorSample".
      const QString prefix = control.left(control.size() - 10);
      QVERIFY(again.findChild<QLabel*>(prefix + "Sample")->text().startsWith("DejaVu Sans, 13 p."));
    }
  }

  void outOfRangeIsRefusedWithMessage_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Index of the tab that holds the box, which a refused OK must bring to the front.
    QTest::addColumn<int>("page");
    QTest::newRow("no tab spaces") << "edNumTabBox" << "0" << 0;
    QTest::newRow("negative tab spaces") << "edNumTabBox" << "-3" << 0;
    QTest::newRow("negative tab stop") << "tabValueBox" << "-5" << 1;
    QTest::newRow("tab stop too wide") << "tabValueBox" << "5000" << 1;
    QTest::newRow("first ID zero") << "firstIdBox" << "0" << 4;
    // Twelve digits are more than a 32-bit int can hold, so this row covers a failing conversion
    // as well as the upper limit.
    QTest::newRow("first ID beyond any field") << "firstIdBox" << "999999999999" << 4;
  }
  void outOfRangeIsRefusedWithMessage() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, page);
    const QByteArray before = ReadAll(iniPath());
    // No tab has index -1, so the value also reveals a callback that never ran.
    int shownPage = -1;
    app::OptionsContext c = flow([&](OptionsDialog& d) {
      auto* edit = d.findChild<QLineEdit*>(box);
      edit->setMaxLength(20);  // past what typing allows, as pasting could
      edit->setText(text);
      // None of the rows expects page 5, so ending on the expected page proves that accept()
      // switched to it.
      d.pages()->setCurrentIndex(5);
      d.accept();
      shownPage = d.pages()->currentIndex();
      return d.result();
    });
    QVERIFY(!app::OptionsCommand(c));
    QCOMPARE(ReadAll(iniPath()), before);
    QCOMPARE(shownPage, page);  // the box's page is shown
    // Exactly one message: the refusal must not be reported twice. The count is reliable because
    // flow() started with an empty record.
    QCOMPARE(ui_.messages.size(), std::size_t(1));
    QCOMPARE(ui_.messages[0].kind, core::MsgKind::Error);
    // The text is compared only up to the upper limit, which differs from box to box.
    QVERIFY2(ui_.messages[0].text.find("please enter a whole number from 1 to") != std::string::npos,
             ui_.messages[0].text.c_str());
  }

  void numberBoxTakesOnlySignsAndDigits() {
    OptionsDialog d(settings_, ui_, dir_.path());
    auto* box = d.findChild<QLineEdit*>("edNumTabBox");
    box->clear();
    // Key events pass through the box's input checks, which setText() would bypass. The two
    // letters are dropped and only the digit stays.
    QTest::keyClicks(box, "a1x");
    QCOMPARE(box->text(), QStringLiteral("1"));
    QTest::keyClicks(box, "5");
    QTest::keyClicks(box, "7");  // a third character is refused
    QCOMPARE(box->text(), QStringLiteral("15"));
    box->clear();
    // Typing is filtered by character and not by order, so a text that is no number can stand in
    // the box until OK is pressed.
    QTest::keyClicks(box, "+-");
    QCOMPARE(box->text(), QStringLiteral("+-"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("+"));
  }

  void dependentControlsFollowTheirSwitch() {
    OptionsDialog d(settings_, ui_, dir_.path());
    // The dialog is neither shown nor accepted here: the click alone must enable the dependent
    // control.
    auto* colour = d.findChild<QAbstractButton*>("highlightColourButton");
    auto* upd = d.findChild<QCheckBox*>("updFNameBox");
    QVERIFY(!colour->isEnabled());
    d.findChild<QCheckBox*>("highlightBox")->click();
    QVERIFY(colour->isEnabled());
    QVERIFY(!upd->isEnabled());  // automatic names: nothing to update
    d.findChild<QRadioButton*>("fieldNaming0")->click();
    QVERIFY(upd->isEnabled());
  }

  void restoreDefaultsKeepsLanguageAndSounds() {
    // These values exist only in memory. The file on disk still holds the defaults from init().
    settings_.edNumTab = 9;
    settings_.tabValue = 80;
    settings_.warningSounds = false;
    settings_.edFont.name = "Arial";
    app::OptionsContext c = flow([&](OptionsDialog& d) {
      d.findChild<QLineEdit*>("firstIdBox")->setText("77");  // dropped: Restore is not OK
      // The button closes the dialog with an accepting result by itself, so the command goes on to
      // save without a call to accept().
      d.findChild<QPushButton*>("restoreDefaultsButton")->click();
      return d.result();
    });
    QVERIFY(app::OptionsCommand(c));
    QVERIFY(fileHas("EdNumTab=4"));
    QVERIFY(fileHas("TabValue=40"));
    QVERIFY(fileHas("FirstID=1"));
    QVERIFY(fileHas("EdFontName=Courier New"));
    // The default is 1, so this line shows both that the file was written again and that the sound
    // setting survived. The lines above match the defaults already on disk.
    QVERIFY(fileHas("WarningSounds=0"));
  }

  void opensOnThePageShownLast() {
    {
      OptionsDialog d(settings_, ui_, dir_.path());
      d.pages()->setCurrentIndex(3);
      // Leaving by reject() still has to remember the page. The inner block destroys this dialog
      // before the next one is built.
      d.reject();
    }
    OptionsDialog d(settings_, ui_, dir_.path());
    QCOMPARE(d.pages()->currentIndex(), 3);
    QCOMPARE(d.pages()->count(), 6);
    QCOMPARE(d.pages()->tabText(5), app::Tr(4440));
  }

  void languageChangeReloadsAndRetranslates() {
    // The folder is the one flow() gives as programDir. The dialog lists the language by the file
    // name without ".lang.txt".
    QFile lang(dir_.filePath("Testsprog.lang.txt"));
    QVERIFY(lang.open(QIODevice::WriteOnly));
    lang.write("100=Testsprog\r\n101=3.0\r\n4310=Redigering\r\n");
    lang.close();
    // Set to true beforehand so that the switch back to false on a language change can be seen.
    settings_.noLangError = true;
    retranslated_ = 0;
    app::OptionsContext c = flow([&](OptionsDialog& d) {
      auto* list = d.findChild<QListWidget*>("languageList");
      const auto items = list->findItems("Testsprog", Qt::MatchExactly);
      // English must be the first entry; otherwise the 0 returned makes the check on the command
      // fail.
      if (items.isEmpty() || list->item(0)->text() != "English") return 0;
      list->setCurrentItem(items[0]);
      return Accept(d);
    });
    QVERIFY(app::OptionsCommand(c));
    QCOMPARE(settings_.language, std::string("Testsprog"));
    QVERIFY(!settings_.noLangError);
    QVERIFY(fileHas("NoLangError=0"));
    // Texts are global to the process, so the new wording is visible outside the dialog as well.
    QCOMPARE(core::GetText(4310), std::string("Redigering"));
    QCOMPARE(retranslated_, 1);
    {
      OptionsDialog d(settings_, ui_, dir_.path());
      QCOMPARE(d.pages()->tabText(0), QStringLiteral("Redigering"));
    }
    // Later tests compare captions with the built-in English, so the loaded texts must not stay.
    core::UseBuiltinTexts();
  }

  // ---- file types ---------------------------------------------------------

  void fileTypesNeedATickedBox() {
    int calls = 0;
    OptionsDialog d(settings_, ui_, dir_.path());
    app::OptionsHooks hooks;
    std::vector<app::FileType> seen;
    // Replaces the real registration, so the test counts the calls and sees the chosen types
    // without touching the desktop. A result with filesWritten set and no failed tools leads to
    // the success message checked at the end.
    hooks.fileTypes = [&](bool, const std::vector<app::FileType>& types) {
      ++calls;
      seen = types;
      app::FileTypesResult r;
      r.filesWritten = true;
      return r;
    };
    d.setHooks(hooks);
    // Boxes may start out ticked, so all file-type boxes are cleared to reach the nothing-chosen
    // case.
    for (QCheckBox* box : d.findChildren<QCheckBox*>())
      if (box->objectName().startsWith("fileType")) box->setChecked(false);
    for (const char* button : {"associateButton", "removeAssociationButton"})
      d.findChild<QPushButton*>(button)->click();
    QCOMPARE(calls, 0);
    // One message per button, and the hook was not called. The whole list is compared, so ui_ must
    // hold nothing from earlier tests.
    QCOMPARE(ui_.messageTexts(), (std::vector<std::string>{core::GetText(50212), core::GetText(50212)}));

    d.findChild<QCheckBox*>("fileTypeRec")->setChecked(true);
    d.findChild<QCheckBox*>("fileTypeChk")->setChecked(true);
    d.findChild<QPushButton*>("associateButton")->click();
    QCOMPARE(calls, 1);
    QVERIFY((seen == std::vector<app::FileType>{app::FileType::Rec, app::FileType::Chk}));
    QCOMPARE(ui_.messages.back().text, core::GetText(50210));
  }

  void execLineQuotesTheProgram_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    // The path is quoted even when it has no special characters; %f stands for the one file to
    // open.
    QTest::newRow("plain") << "/opt/quendra/quendra" << "\"/opt/quendra/quendra\" %f";
    QTest::newRow("blank") << "/home/a b/quendra" << "\"/home/a b/quendra\" %f";
    // A desktop entry is unescaped twice, first as a string value and then as a quoted argument.
    // Two backslashes before the dollar sign become one, which then protects it.
    QTest::newRow("shell characters") << "/x/$HOME`id`/q" << "\"/x/\\\\$HOME\\\\`id\\\\`/q\" %f";
    // By the same two steps a quote gets two backslashes in front, and a single backslash in the
    // path becomes four.
    QTest::newRow("quote and backslash") << "/x/a\"b\\c" << "\"/x/a\\\\\"b\\\\\\\\c\" %f";
    // A percent sign starts a field code such as %f, so a literal one is doubled.
    QTest::newRow("percent") << "/x/100%/q" << "\"/x/100%%/q\" %f";
  }
  void execLineQuotesTheProgram() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(app::DesktopExecLine(program), exec);
  }

  // What a user installs and what packagers ship name each type alike.
  void installedTypesMatchThePackagedOnes() {
    const QString source = QStringLiteral(QUENDRA_SOURCE_DIR);
    const QByteArray mime = ReadAll(source + "/packaging/quendra-mime.xml");
    const QByteArray entry = ReadAll(source + "/packaging/quendra.desktop");
    // ReadAll() gives an empty array for a missing file, so this separates a wrong path from a
    // wrong type name.
    QVERIFY(!mime.isEmpty() && !entry.isEmpty());
    for (const app::FileTypeInfo& info : app::FileTypeTable()) {
      const QByteArray ext(info.extension);
      if (ext != ".rec" && ext != ".qes" && ext != ".chk") continue;  // what the packages hold
      const QByteArray type(info.mimeType);
      QVERIFY2(mime.contains("type=\"" + type + "\">"), type.constData());
      QVERIFY2(mime.contains("pattern=\"*" + ext + "\""), ext.constData());
      QVERIFY2(entry.contains(type + ";"), type.constData());
      QVERIFY(app::MimePackageText({info.type}).contains("<glob pattern=\"*" + QString::fromLatin1(ext) + "\""));
    }
  }

  // The real desktop tools on private folders: the written entry is valid,
  // each type is known by its extension in either letter case, the program is
  // the default for it, and removing takes it out again.
  void associateAndRemoveOnThePrivateDesktop() {
    // Checked before the environment is changed, so a skipped test leaves nothing to undo.
    for (const char* tool : {"update-mime-database", "update-desktop-database", "xdg-mime", "desktop-file-validate"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    QTemporaryDir xdg;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", xdg.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", xdg.filePath("config").toUtf8());
    // The guard runs on every way out, including the early return of a failed check. A variable
    // that was unset comes back empty, which the XDG base directory rules treat the same way.
    auto restore = qScopeGuard([&] {
      qputenv("XDG_DATA_HOME", oldData);
      qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    QDir().mkpath(xdg.filePath("config"));
    // The places are read from the variables set above, so the order matters. The blank in "bin
    // dir" makes the validator below see a program path that needs its quotes.
    const auto places = app::FileTypesPlaces::FromEnvironment(xdg.filePath("bin dir/quendra"));
    QCOMPARE(places.dataHome, xdg.filePath("data"));

    using app::FileType;
    // In the order InstalledFileTypes() reports, which is not the order of installing: Rec is
    // passed before Qes below, yet Qes comes first here.
    const std::vector<FileType> all = {FileType::Qes, FileType::Rec, FileType::Chk, FileType::Not, FileType::Log};
    app::FileTypesResult r = app::AssociateFileTypes(places, {FileType::Rec, FileType::Qes});
    QVERIFY2(r.filesWritten, qPrintable(r.error));
    QVERIFY2(r.failedTools.isEmpty(), qPrintable(r.failedTools.join(',')));
    r = app::AssociateFileTypes(places, {FileType::Chk, FileType::Not, FileType::Log});  // adds to them
    QVERIFY(r.filesWritten && r.failedTools.isEmpty());
    QVERIFY(app::InstalledFileTypes(places) == all);

    const QString entry = xdg.filePath("data/applications/quendra.desktop");
    QProcess validate;
    validate.start("desktop-file-validate", {entry});
    QVERIFY(validate.waitForFinished(30000));
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

    // Taken after the variables were changed, so the tools started by Run() look in the private
    // folders too.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const bool gio = !QStandardPaths::findExecutable("gio").isEmpty();
    if (gio) env.insert("XDG_CURRENT_DESKTOP", "GNOME");  // xdg-mime then asks the shared-mime-info database
    for (auto [name, type] : std::initializer_list<std::pair<const char*, const char*>>{
             {"a.rec", "application/x-quendra-data"}, {"B.QES", "text/x-quendra-questionnaire"},
             {"c.Chk", "text/x-quendra-checks"}, {"d.not", "text/x-quendra-notes"}}) {
      QFile f(xdg.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("x\r\n");
      f.close();
      if (gio) QCOMPARE(Run("xdg-mime", {"query", "filetype", xdg.filePath(name)}, env), QString::fromLatin1(type));
      QCOMPARE(Run("xdg-mime", {"query", "default", type}, env), QStringLiteral("quendra.desktop"));
    }
    // Log files use a general type instead of one of the program's own, so only the default
    // program is asked for.
    QCOMPARE(Run("xdg-mime", {"query", "default", "text/x-log"}, env), QStringLiteral("quendra.desktop"));

    r = app::RemoveFileTypes(places, {FileType::Rec, FileType::Log});
    QVERIFY(r.filesWritten && r.failedTools.isEmpty());
    QVERIFY((app::InstalledFileTypes(places) == std::vector<FileType>{FileType::Qes, FileType::Chk, FileType::Not}));
    QCOMPARE(Run("xdg-mime", {"query", "default", "application/x-quendra-data"}, env), QString());
    QCOMPARE(Run("xdg-mime", {"query", "default", "text/x-log"}, env), QString());
    QCOMPARE(Run("xdg-mime", {"query", "default", "text/x-quendra-checks"}, env), QStringLiteral("quendra.desktop"));

    // The list includes Rec and Log, which are already gone; removing them again must still
    // succeed. With the last type removed, the entry and the type package disappear as well.
    QVERIFY(app::RemoveFileTypes(places, all).filesWritten);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!QFile::exists(xdg.filePath("data/mime/packages/quendra-mime.xml")));
  }

  // ---- colour table and About box ----------------------------------------

  void colourCodesPaintTheirPaletteColours() {
    // A code holds the text colour in its low four bits and the background above them: 30 is 1
    // times 16 plus 14.
    QCOMPARE(app::CodeText(30), QColor(0xff, 0xff, 0x00));       // colour 14
    QCOMPARE(app::CodeBackground(30), QColor(0x00, 0x00, 0x80));  // colour 1
    QCOMPARE(app::CodeBackground(127), QColor(0xc0, 0xc0, 0xc0)); // (127 div 16) mod 8 = 7
    app::ColorTableWindow w;
    QCOMPARE(w.windowTitle(), app::Tr(8000));
    QCOMPARE(w.pages()->tabText(1), app::Tr(8006));
    w.pages()->setCurrentIndex(1);
    w.show();
    // The grid needs its final size before the cell width and height are worked out from it.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* codes = w.findChild<QWidget*>("numberCodesView");
    const int cellW = codes->width() / 16, cellH = codes->height() / 8;
    // Column 14 of row 1, with half a cell added to hit the middle, is code 1 times 16 plus 14, or
    // 30.
    QTest::mouseClick(codes, Qt::LeftButton, {}, QPoint(14 * cellW + cellW / 2, 1 * cellH + cellH / 2));
    QCOMPARE(w.selectedCode(), 30);
    QCOMPARE(w.findChild<QLabel*>("codeLabel")->text(), app::Tr(8014) + " 30");
    QCOMPARE(w.findChild<QLabel*>("colorsLabel")->text(),
             QStringLiteral("Background color is NAVY.   Text color is YELLOW"));
    QCOMPARE(w.findChild<QLabel*>("sampleText")->palette().color(QPalette::WindowText), QColor(0xff, 0xff, 0x00));
  }

  void aboutBoxShowsVersionAndReplaysLogo() {
    app::AboutBox box(dir_.path(), nullptr);
    QCOMPARE(box.windowTitle(), app::Tr(3006));
    QCOMPARE(box.findChild<QLabel*>("versionLabel")->text(), QStringLiteral("Version 3.02    (300404)"));
    QVERIFY(!box.translatorShown());  // English: no translator lines
    // The logo has already played once when the box is built, so the double click below makes it
    // two.
    QCOMPARE(box.logoPlays(), 1);
    QTest::mouseDClick(box.findChild<QLabel*>("firstProgrammer"), Qt::LeftButton);
    QCOMPARE(box.logoPlays(), 2);
    int topic = 0;
    app::AboutBox withHelp(dir_.path(), [&](int t) { topic = t; });
    // Emitting the signal replaces a click on the link text. The "#" carries no topic, so 110 must
    // come from the box itself.
    emit withHelp.findChild<QLabel*>("fundingLink")->linkActivated("#");
    QCOMPARE(topic, 110);
  }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOptionsDialog)
#include "tst_options_dialog.moc"
