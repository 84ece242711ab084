// The archive window and the Create/Restore Archive flows, driven with real
// key strokes; messages are answered by a scripted interaction.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/editor/make_datafile_flow.h"
#include "app/shell/main_window.h"
#include "app/tools/archive_flow.h"
#include "app/tools/archive_form.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

using namespace quendra;

namespace {

// A failed QVERIFY here returns from this helper only; the calling test goes on. The file is
// closed by its destructor, so the content is on disk when the call returns.
void Touch(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
}

// The marker keeps a file that cannot be opened apart from one that is there but empty.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// qFatal ends the test program on a wrong name or type, so callers use the result without a null
// check.
template <typename T>
T* Child(QWidget& w, const char* name) {
  T* child = w.findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("no child %s", name);
  return child;
}

// Replaces what the box holds, since the typed keys overwrite the selection. Focus stays in the
// box afterwards, so editingFinished is emitted by hand to start the work the form does when a box
// is left.
void Type(QWidget& form, const char* box, const QString& text) {
  auto* edit = Child<QLineEdit>(form, box);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  emit edit->editingFinished();
}

// Records whether the main window agreed to close while the work ran.
class CloseProbe : public testing::ScriptedInteraction {
 public:
  // While this is null no close is attempted; the round trip clears it before restoring.
  QWidget* mainWindow = nullptr;
  int closeAttempts = 0;
  int closesAccepted = 0;
  bool flagSeen = false;
  // Tries to close the window from inside the running work, at the first progress step after
  // mainWindow is set. The attempt is counted before close() is called, so a step arriving during
  // the close would not start a second one.
  void progressStep(long long position, const std::string& text) override {
    ScriptedInteraction::progressStep(position, text);
    flagSeen = flagSeen || app::ArchiveOperationRunning();
    if (mainWindow != nullptr && closeAttempts == 0) {
      ++closeAttempts;
      if (mainWindow->close()) ++closesAccepted;
    }
  }
};

}  // namespace

class TestArchive : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  // Runs once, and the folder is shared by the tests below, so files made by one are seen by the
  // next. The four files differ in extension and depth to show what the program-files choice takes
  // and that subfolders keep their place.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    Touch(path("study/a.rec"), "rec\r\n");
    Touch(path("study/a.qes"), "qes\r\n");
    Touch(path("study/notes.txt"), "txt");
    Touch(path("study/sub/b.chk"), "chk");
  }

  void createPageFollowsTheChoices() {
    testing::ScriptedInteraction ui;
    app::ArchiveForm form(ui, app::ArchiveForm::Page::Create);
    // A fixed date makes the proposed names predictable.
    form.setDateText("7Mar2026");
    QCOMPARE(form.windowTitle(), app::Tr(9200));
    auto* name = Child<QLineEdit>(form, "archiveNameEdit");
    auto* password = Child<QLineEdit>(form, "passwordEdit");
    auto* subfolders = Child<QCheckBox>(form, "subfoldersCheck");
    QVERIFY(!password->isEnabled());
    QVERIFY(subfolders->isChecked());

    // Leaving the source box proposes the default name beside the folder.
    Type(form, "sourceEdit", path("study"));
    QCOMPARE(name->text(), path("study_7Mar2026.zip"));

    // Encrypt adds ".key" and goes to the password; unchecking takes it away.
    auto* encrypt = Child<QCheckBox>(form, "encryptCheck");
    encrypt->click();
    QCOMPARE(name->text(), path("study_7Mar2026.zip.key"));
    QVERIFY(password->isEnabled());
    encrypt->click();
    QCOMPARE(name->text(), path("study_7Mar2026.zip"));

    // Single file: the chooser starts in the folder of the box; the label changes.
    QString startedIn;
    // Takes the place of the file chooser and notes the folder it was asked to start in.
    form.chooseExistingFile = [&](const QString&, const QString& start, const QString&) {
      startedIn = start;
      return path("study/a.rec");
    };
    Child<QRadioButton>(form, "singleFileRadio")->click();
    // Compared as folders, not as text, so a trailing separator makes no difference.
    QCOMPARE(QDir(startedIn), QDir(path("study")));
    QCOMPARE(Child<QLineEdit>(form, "sourceEdit")->text(), path("study/a.rec"));
    // For a single file the archive goes into the file's own folder and drops its extension:
    // study/a.rec gives study/a_7Mar2026.zip, while the folder study gave study_7Mar2026.zip next
    // to it.
    QCOMPARE(name->text(), path("study/a_7Mar2026.zip"));
    QVERIFY(!subfolders->isEnabled());
    QCOMPARE(Child<QLabel>(form, "sourceLabel")->text(), app::Tr(3312));
    // Back to all files: the file is cut to its folder.
    Child<QRadioButton>(form, "allFilesRadio")->click();
    QCOMPARE(Child<QLineEdit>(form, "sourceEdit")->text(), path("study"));
    QVERIFY(subfolders->isEnabled());
    QCOMPARE(Child<QLabel>(form, "sourceLabel")->text(), app::Tr(9206));

    // A name without extension gets ".zip" when the box is left.
    Type(form, "archiveNameEdit", path("out"));
    QCOMPARE(name->text(), path("out.zip"));
  }

  void createOkKeepsTheWindowOpenOnAFailure() {
    testing::ScriptedInteraction ui;
    app::ArchiveForm form(ui, app::ArchiveForm::Page::Create);
    form.show();
    // The visibility and focus checks below need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Type(form, "sourceEdit", path("study"));
    Type(form, "archiveNameEdit", path("short.zip"));
    Child<QCheckBox>(form, "encryptCheck")->click();
    // Seven characters as typed, five once the blanks at both ends are cut. The password is
    // refused, and the box is left holding the trimmed text with the focus in it.
    Type(form, "passwordEdit", " 12345 ");
    Type(form, "passwordAgainEdit", "12345");
    form.accept();
    QVERIFY(form.isVisible());
    QCOMPARE(ui.messageTexts(), std::vector<std::string>{core::GetText(9026)});
    QCOMPARE(Child<QLineEdit>(form, "passwordEdit")->text(), QStringLiteral("12345"));
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(form, "passwordEdit"));
    // Encryption added ".key" to the archive name, so this is the file a wrongly accepted request
    // would have left.
    QVERIFY(!QFile::exists(path("short.zip.key")));

    // Characters outside the single-byte set would be lost from the password.
    // (keyClicks types Latin-1 only; the text goes in as an input method would put it.)
    Child<QLineEdit>(form, "passwordEdit")->setText(QString::fromUtf8("пароль1"));
    Child<QLineEdit>(form, "passwordAgainEdit")->setText(QString::fromUtf8("пароль1"));
    form.accept();
    QVERIFY(form.isVisible());
    QCOMPARE(ui.messageTexts().back(), std::string(archive::kPasswordCharacterSetMessage));
    QVERIFY(!QFile::exists(path("short.zip.key")));
  }

  void encryptedRoundTripThroughTheFlows() {
    CloseProbe ui;
    app::AppContext context;
    context.ui = &ui;
    context.programDir = dir_.path();
    context.settingsPath = path("quendra.ini");
    context.settings = app::Settings::Defaults(1280, 1024);
    context.settings.welcomeWin = false;
    app::MainWindow window(context);
    ui.mainWindow = &window;

    app::FlowContext flow;
    flow.ui = &ui;
    app::ArchiveHooks hooks;
    // Stands in for running the dialog. accept() may refuse and leave the form open, so the
    // outcome is taken from result() and not from the call having returned.
    hooks.runForm = [&](app::ArchiveForm& form) {
      Type(form, "sourceEdit", path("study"));
      // Leaves notes.txt out of the archive; the restore below checks that it does not come back.
      Child<QRadioButton>(form, "programFilesRadio")->click();
      Type(form, "archiveNameEdit", path("flow.zip"));
      Child<QCheckBox>(form, "encryptCheck")->click();
      Type(form, "passwordEdit", "geheim1");
      Type(form, "passwordAgainEdit", "geheim1");
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    QVERIFY(app::CreateArchiveCommand(flow, hooks));
    QVERIFY(QFile::exists(path("flow.zip.key")));
    // Only the encrypted file may remain; the plain archive must be gone once the command returns.
    QVERIFY(!QFile::exists(path("flow.zip")));
    // The probe saw the running flag during the work, its one attempt to close the window was
    // turned down, and the flag is cleared again afterwards.
    QVERIFY(ui.flagSeen);
    QCOMPARE(ui.closeAttempts, 1);
    QCOMPARE(ui.closesAccepted, 0);
    QVERIFY(!app::ArchiveOperationRunning());

    // Restore over a folder that already holds an edited a.rec: it is kept and listed.
    Touch(path("back/a.rec"), "edited");
    ui.mainWindow = nullptr;
    QString kept;
    // Receives the list of files that were not replaced, in place of a window showing it.
    hooks.showKeptFiles = [&](const QString& text) { kept = text; };
    hooks.runForm = [&](app::ArchiveForm& form) {
      Type(form, "restoreArchiveEdit", path("flow.zip.key"));
      Type(form, "restorePasswordEdit", "geheim1");
      Child<QCheckBox>(form, "unzipCheck")->click();  // off
      Child<QCheckBox>(form, "unzipCheck")->click();  // on again: the folder box is emptied
      Type(form, "restoreFolderEdit", path("back"));
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    QVERIFY(app::RestoreArchiveCommand(flow, hooks));
    QCOMPARE(Read(path("back/a.rec")), QByteArray("edited"));
    QCOMPARE(Read(path("back/a.qes")), QByteArray("qes\r\n"));
    // The archive keeps paths relative to the source folder, so study/sub/b.chk comes back as
    // back/sub/b.chk.
    QCOMPARE(Read(path("back/sub/b.chk")), QByteArray("chk"));
    QVERIFY(!QFile::exists(path("back/notes.txt")));  // not a program file
    QVERIFY(kept.startsWith(
        "The following files already existed and has not been replaced:\n\na.rec\n"));
    QVERIFY(!QFile::exists(path("flow.zip")));  // the decrypted archive was a work file
  }

  // Needs flow.zip.key from the round trip above: Qt Test runs the slots in the order they are
  // declared, so this one fails when run alone.
  void restoreWithAWrongPasswordWritesNothing() {
    testing::ScriptedInteraction ui;
    app::FlowContext flow;
    flow.ui = &ui;
    app::ArchiveHooks hooks;
    hooks.runForm = [&](app::ArchiveForm& form) {
      Type(form, "restoreArchiveEdit", path("flow.zip.key"));
      // As long as the real password (seven characters), so its length cannot be what gives it
      // away.
      Type(form, "restorePasswordEdit", "wrong12");
      Type(form, "restoreFolderEdit", path("wrong"));
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    QVERIFY(!app::RestoreArchiveCommand(flow, hooks));
    QCOMPARE(ui.messageTexts().back(), core::GetText(9020));
    // Holds both when the folder was not created and when it was created but left empty.
    QVERIFY(QDir(path("wrong")).isEmpty());
    QVERIFY(!QFile::exists(path("flow.zip")));
  }
};

QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
