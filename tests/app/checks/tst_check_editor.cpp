// The check editor over a real data form in check-editing mode (the small
// questionnaire of tests/fixtures/app/form): fields focused on the form, the
// range and jumps boxes typed into, the lists chosen, E&dit and the value
// label editor answered through their windows, and the check file read back.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/checks/add_checks_flow.h"
#include "app/checks/check_editor_window.h"
#include "app/common/settings.h"
#include "app/common/value_label_editor.h"
#include "app/form/data_form_window.h"
#include "app/shell/main_window.h"
#include "checks/check_obj.h"
#include "checks/process_state.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

using quendra::app::CheckEditorWindow;
using quendra::app::DataFormWindow;
using quendra::app::Settings;
using quendra::app::TLabelEditForm;
using quendra::testing::ScriptedInteraction;
namespace app = quendra::app;
namespace checks = quendra::checks;
namespace core = quendra::core;

namespace {

// A file that can't be opened reads as empty, so a missing file and an empty one look alike to the
// caller.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `action` on the modal window that opens next.
void WhenModalOpens(std::function<void(QWidget*)> action) {
  // The zero timer fires once an event loop runs, which is normally the loop of the modal window
  // itself. So this must be called before the step that opens the window, as that step doesn't
  // return until the window closes.
  QTimer::singleShot(0, [action] {
    QWidget* modal = QApplication::activeModalWidget();
    // No modal window yet: queue the same action for the next pass of the event loop. There is no
    // limit on the tries, so the action waits as long as events are being run.
    if (!modal) return WhenModalOpens(action);
    action(modal);
  });
}

}  // namespace

// Each test starts from fresh copies of the questionnaire made in init(), opens the editor through
// open() or the main window, and leaves whatever is still open to cleanup(). A test that doesn't
// use open() must set editor_ itself, since closeForm() and cleanup() find the form through it.
class TestCheckEditor : public QObject {
  Q_OBJECT

 private:
  // One directory serves all the tests, so init() has to clear away what the test before left in
  // it.
  QTemporaryDir dir_;
  QString rec_, chk_;
  // Stands in for the message boxes: a test puts its replies in `answers` before the question
  // comes, and reads what was shown from `messages`.
  ScriptedInteraction ui_;
  Settings settings_;
  // Turns null by itself when the editor is destroyed, which is how the tests see that closing the
  // form took the editor along.
  QPointer<CheckEditorWindow> editor_;

  // Gives null when the data file didn't open for editing or the form didn't appear in time, so
  // the callers verify the pointer first.
  CheckEditorWindow* open() {
    app::AddChecksContext context;
    context.ui = &ui_;
    context.settings = &settings_;
    CheckEditorWindow* editor = app::OpenForCheckEditing(context, rec_);
    if (!editor) return nullptr;
    editor->form().resize(600, 400);
    if (!QTest::qWaitForWindowExposed(&editor->form())) return nullptr;
    editor_ = editor;
    return editor;
  }
  // The form's entry boxes carry their field's name as object name; an unknown name gives null.
  QLineEdit* formField(CheckEditorWindow& e, const char* name) { return e.form().findChild<QLineEdit*>(name); }
  void focus(CheckEditorWindow& e, const char* name) {
    // As a click does: the form's window comes to the front first, then the field takes the focus.
    e.form().activateWindow();
    // Lets the activation settle first, as a window coming to the front may set a focus of its
    // own. The second run of events, after the focus is set, lets the editor catch up before the
    // test reads it.
    QCoreApplication::processEvents();
    formField(e, name)->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
  }
  // Types into a box of the editor and leaves it with Enter.
  void typeInto(CheckEditorWindow& e, const char* box, const QString& text) {
    auto* edit = e.findChild<QLineEdit*>(box);
    edit->setFocus();
    // Selected text is replaced by the first key; without this the new text would be mixed with
    // the range or jumps already in the box.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Reads the saved check file into a fresh copy of the data file.
  std::unique_ptr<core::TDatafileInfo> readBack() {
    // Goes through the real reading of the data file and its checks, so a test sees what reached
    // the disk and not what the open form holds in memory. Null when either step fails.
    auto df = core::NewDataFileInfo();
    df->RecFileName = rec_.toStdString();
    if (!core::OpenDataFile(ui_, *df)) return nullptr;
    checks::TCheckObj reader;
    reader.ShowLines = false;
    if (!reader.ParseChecks(*df, ReadAll(chk_).toStdString())) return nullptr;
    return df;
  }
  app::AppContext mainWindowContext() {
    app::AppContext context;
    // The same scripted interaction as in open(), so answers set in ui_ also reach the questions
    // asked by the main window.
    context.ui = &ui_;
    context.programDir = dir_.path();
    context.settings = Settings::Defaults(1280, 1024);
    context.settings.welcomeWin = false;
    return context;
  }
  // Checks in the main window's menu, answering its open dialog with the data file.
  void openChecksMenu(app::MainWindow& w) {
    // A copy for the lambda, which runs later from a timer and so needs nothing of this object.
    const QString rec = rec_;
    WhenModalOpens([rec](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), QString::fromStdString(core::GetText(20500)));
      dialog->selectFile(rec);
      // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();
    });
    // Comes after the dialog's answer is lined up, because the open dialog holds this call until
    // it is closed.
    w.action(1202)->trigger();
  }
  void closeForm(core::Button answer) {
    // Set before close(), which asks its question while it runs.
    ui_.answers = {answer};
    editor_->form().close();
    QCoreApplication::processEvents();
    // Objects given to deleteLater() are not destroyed by processEvents() here, so their deletion
    // is sent by hand. Without it editor_ would still be set after a successful close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    for (const char* name : {"form.rec", "form.chk"}) {
      const QString target = dir_.filePath(name);
      // QFile::copy() refuses to overwrite, so the copy of the test before has to go first.
      QFile::remove(target);
      QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/app/form/") + name, target));
      // A copy takes over the permissions of its source; with a read-only source tree the check
      // file could not be saved.
      QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    // A backup left by another test would make the check that Save writes none fail.
    QFile::remove(dir_.filePath("form.bak"));
    rec_ = dir_.filePath("form.rec");
    chk_ = dir_.filePath("form.chk");
    // Drops old messages and unused answers, so a test can count its messages from zero.
    ui_ = ScriptedInteraction();
  }
  // Runs after a failed test too, when the form may still be open with changed checks; the answer
  // No lets it close without saving them.
  void cleanup() {
    if (editor_) {
      // Fetched before closing, while editor_ is still set. It turns null if the close already
      // destroyed the form, and deleting null does nothing.
      QPointer<DataFormWindow> form = &editor_->form();
      ui_.answers = {core::mbNo};
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      delete form.data();
    }
    QCoreApplication::processEvents();
    // The mode belongs to the whole process, not to one form, so it would carry over into the next
    // test.
    checks::SetProcessReviseMode(false);
  }

  void followsTheFocusedField() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    QVERIFY(e->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(formField(*e, "AGE")->isReadOnly());
    focus(*e, "AGE");
    QCOMPARE(e->findChild<QComboBox*>("FieldNamesCombo")->currentText(), QStringLiteral("AGE"));
    QCOMPARE(e->findChild<QLineEdit*>("RangeEdit")->text(), QStringLiteral("0-120"));
    QCOMPARE(e->findChild<QComboBox*>("MustEnterCombo")->currentIndex(), 1);
    focus(*e, "SEX");
    QCOMPARE(e->findChild<QComboBox*>("ValLabelCombo")->currentText(), QStringLiteral("sexes"));
    // SEX has no range, so the box must be emptied and not go on showing the 0-120 of AGE.
    QCOMPARE(e->findChild<QLineEdit*>("RangeEdit")->text(), QString());
    // Question lines are not in the selector.
    QCOMPARE(e->findChild<QComboBox*>("FieldNamesCombo")->findText("LABEL1"), -1);
  }

  void tabbingThroughTheFormKeepsEditorAndFocusTogether() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    e->form().activateWindow();
    // Starts where the form itself stands, so that focus and current field agree before the first
    // Tab.
    QLineEdit* first = e->form().entryField(e->form().session().currentField());
    QVERIFY(first);
    first->setFocus();
    const auto& fields = e->form().datafile().FieldList;
    for (int step = 0; step < 12; ++step) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused);
      QTest::keyClick(focused, Qt::Key_Tab);
      QCoreApplication::processEvents();
      const int current = e->form().session().currentField();
      // The focused box must be the one of the form's current field; the editor's selector is then
      // held against the same field's name.
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->form().entryField(current)));
      const std::string name = fields[static_cast<std::size_t>(current)]->FName;
      // A negative index means the editor has no field to show, and then there is no name to
      // compare.
      if (e->session().currentField() >= 0)
        QCOMPARE(e->findChild<QComboBox*>("FieldNamesCombo")->currentText(), QString::fromStdString(name).trimmed());
    }
  }

  // Inside an MDI area as in the program: fast tabbing keeps the form's
  // focus, its current field and the editor together.
  void tabbingInsideAnMdiArea() {
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    app::AddChecksContext context;
    context.ui = &ui_;
    context.settings = &settings_;
    // Takes the place of showing the form as a window of its own: it goes into a subwindow that is
    // destroyed on closing, and the form inside goes with it.
    context.showForm = [&area](DataFormWindow* form) {
      QMdiSubWindow* sub = area.addSubWindow(form);
      sub->setAttribute(Qt::WA_DeleteOnClose);
      sub->show();
    };
    CheckEditorWindow* e = app::OpenForCheckEditing(context, rec_);
    QVERIFY(e);
    editor_ = e;
    area.activateWindow();
    QCoreApplication::processEvents();
    const auto& fields = e->form().datafile().FieldList;
    for (int step = 0; step < 12; ++step) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused);
      QTest::keyClick(focused, Qt::Key_Tab);
      // Unlike the test before, no events are run between the key and these checks, so the three
      // must agree at once and not after some queued update.
      const int current = e->form().session().currentField();
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->form().entryField(current)));
      if (e->session().currentField() >= 0)
        QCOMPARE(e->findChild<QComboBox*>("FieldNamesCombo")->currentText(),
                 QString::fromStdString(fields[static_cast<std::size_t>(current)]->FName).trimmed());
    }
    // Now whatever the twelve Tabs left queued is run, and none of it may pull the focus away from
    // the current field.
    QCoreApplication::processEvents();
    const int current = e->form().session().currentField();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->form().entryField(current)));
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing the subwindow was enough to destroy the editor as well, though it is a window of its
    // own.
    QVERIFY(!editor_);
  }

  // The Checks menu of the main window asks for the data file and opens its
  // form in check-editing mode, titled for it, with the editor beside it.
  void checksMenuOpensTheFormInTheMainWindow() {
    app::AppContext context = mainWindowContext();
    app::MainWindow w(context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    openChecksMenu(w);
    auto* e = w.findChild<CheckEditorWindow*>();
    QVERIFY(e);
    editor_ = e;
    QCOMPARE(e->form().windowTitle(), QString::fromStdString(core::Format(core::GetText(20504), {"form.rec"})));
    QVERIFY(w.mdiArea()->subWindowList().size() == 1);
    // The mode is on while the form is open for its checks and must be off again once CloseAll()
    // has closed it.
    QVERIFY(checks::ProcessReviseMode());
    ui_.answers = {core::mbNo};
    QVERIFY(w.CloseAll());
    QVERIFY(!editor_);
    QVERIFY(!checks::ProcessReviseMode());
  }

  // In the main window, the editor's own Alt keys win over the menu bar's
  // mnemonics (Alt+C is also the Checks menu), wherever its focus is.
  void altKeysOfTheEditorWinOverTheMenuBar_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("range box") << "RangeEdit";
    QTest::newRow("list") << "MustEnterCombo";
  }
  void altKeysOfTheEditorWinOverTheMenuBar() {
    QFETCH(QString, focused);
    app::AppContext context = mainWindowContext();
    app::MainWindow w(context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    openChecksMenu(w);
    auto* e = w.findChild<CheckEditorWindow*>();
    QVERIFY(e);
    editor_ = e;
    e->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e));
    QTest::keyClick(e, Qt::Key_J, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->findChild<QLineEdit*>("JumpsEdit")));
    QWidget* box = e->findChild<QWidget*>(focused);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
    // An open popup here would mean that Alt+C had dropped down the Checks menu instead of
    // reaching the editor.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // Alt+C closes the editor and the form with it. That is finished by later events, hence the
    // repeated try.
    QTRY_VERIFY(!editor_);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 0);
  }

  void rangeAndLegalValuesAreSaved() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "AGE");
    // A range with a single value after it: 99 becomes the maximum, while 999 is legal without
    // raising it. FLegal keeps the whole text.
    typeInto(*e, "RangeEdit", "0-99,999");
    focus(*e, "DIAG");
    typeInto(*e, "RangeEdit", "1,2,3");
    auto* save = e->findChild<QPushButton*>("saveButton");
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // The button is enabled by a change and goes grey once the change is on disk.
    QVERIFY(!save->isEnabled());
    QVERIFY(!QFile::exists(dir_.filePath("form.bak")));  // Save keeps no backup
    auto df = readBack();
    QVERIFY(df);
    const core::TeField* age = df->GetField("AGE");
    QCOMPARE(age->FMax, std::string("99"));
    QCOMPARE(age->FLegal, std::string("0-99,999"));
    QVERIFY(age->FMustEnter);
    QCOMPARE(df->GetField("DIAG")->FLegal, std::string("1,2,3"));
    QCOMPARE(df->GetField("SEX")->FValueLabel, std::string("sexes"));  // untouched checks stay
  }

  void aBadRangeIsRefusedAndNothingChanges() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "AGE");
    typeInto(*e, "RangeEdit", "1-x");
    // Also guards the next line, as back() on an empty list is undefined.
    QVERIFY(!ui_.messages.empty());
    QCOMPARE(QString::fromStdString(ui_.messages.back().text), QString::fromStdString(core::GetText(22806)));
    QCOMPARE(e->form().datafile().GetField("AGE")->FLegal, std::string("0-120"));
    QVERIFY(!e->findChild<QPushButton*>("saveButton")->isEnabled());
  }

  // The message box over the editor takes the activation, and closing it
  // hands it to the main window: the refused text is not refused again, and
  // the caret comes back to the box for mending.
  void aBadRangeIsToldOnceAndTheCaretReturns() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "AGE");
    // The editor must really be active first, or handing the activation to the form below would
    // not take it away from the box.
    e->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e));
    typeInto(*e, "RangeEdit", "1-6x");
    e->form().activateWindow();  // as the closing message box does
    QVERIFY(QTest::qWaitForWindowActive(&e->form()));
    QCoreApplication::processEvents();
    auto* range = e->findChild<QLineEdit*>("RangeEdit");
    // The caret may come back through queued events, so this waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(range));
    QCOMPARE(ui_.messages.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(ui_.messages[0].text), QString::fromStdString(core::GetText(22806)));
    QCOMPARE(range->text(), QStringLiteral("1-6x"));
    // Behind the last of the four characters of "1-6x", so one Backspace removes the x and leaves
    // the valid "1-6".
    QCOMPARE(range->cursorPosition(), 4);
    QTest::keyClick(range, Qt::Key_Backspace);
    QTest::keyClick(range, Qt::Key_Return);
    QCOMPARE(e->form().datafile().GetField("AGE")->FLegal, std::string("1-6"));
    QCOMPARE(ui_.messages.size(), std::size_t(1));
  }

  // Keys moving the form's focus while the editor's window is active reach no
  // focus event on the form; the editor follows the form all the same.
  void followsTheFormWhileItsOwnWindowIsActive() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    e->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e));
    const auto& fields = e->form().datafile().FieldList;
    for (int step = 0; step < 3; ++step) {
      QLineEdit* current = e->form().entryField(e->form().session().currentField());
      QVERIFY(current);
      // The key goes straight to the form's box although another window is active, so the current
      // field moves without a focus event.
      QTest::keyClick(current, Qt::Key_Tab);
      const std::string name = fields[static_cast<std::size_t>(e->form().session().currentField())]->FName;
      QCOMPARE(e->findChild<QComboBox*>("FieldNamesCombo")->currentText(), QString::fromStdString(name).trimmed());
      QVERIFY(e->findChild<QLineEdit*>("RangeEdit")->isEnabled());
    }
    // Ctrl+E now toggles the field the form shows.
    const int field = e->form().session().currentField();
    // Copied before the key, because `fields` refers to the live list that the key changes.
    const bool before = fields[static_cast<std::size_t>(field)]->FMustEnter;
    QTest::keyClick(e->form().entryField(field), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(fields[static_cast<std::size_t>(field)]->FMustEnter, !before);
  }

  // The status bar describes the field by its checks as they are now.
  void theStatusBarFollowsARevisedRange() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "AGE");
    QVERIFY(e->form().statusPanel(2).contains(QStringLiteral("0-120")));
    typeInto(*e, "RangeEdit", "18-95");
    QVERIFY2(e->form().statusPanel(2).contains(QStringLiteral("18-95")), qPrintable(e->form().statusPanel(2)));
    QCOMPARE(e->form().statusPanel(3), QStringLiteral("Must enter"));
    // AGE has MUSTENTER in the fixture, so the first Ctrl+E takes it away and the panel goes
    // empty.
    QTest::keyClick(formField(*e, "AGE"), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(e->form().statusPanel(3), QString());
  }

  void formKeysToggleCopyAndPaste() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "AGE");
    // Copies the checks of AGE; pasting them on CIGS gives that field the range 0-120.
    QTest::keyClick(formField(*e, "AGE"), Qt::Key_C, Qt::ControlModifier);
    focus(*e, "CIGS");
    QTest::keyClick(formField(*e, "CIGS"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e->form().datafile().GetField("CIGS")->FLegal, std::string("0-120"));
    QTest::keyClick(formField(*e, "CIGS"), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(e->form().datafile().GetField("CIGS")->FRepeat);
    QCOMPARE(e->findChild<QComboBox*>("RepeatCombo")->currentIndex(), 1);
    QVERIFY(formField(*e, "CIGS")->text().isEmpty());  // nothing typed into the form
  }

  void closingWithYesKeepsTheOldFileAsBak() {
    // Read before anything is saved, as the backup must match the old file byte for byte.
    const QByteArray before = ReadAll(chk_);
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "SMOKER");
    // Typed with a space after the comma, stored without it.
    typeInto(*e, "JumpsEdit", "Y>CIGS, N>DIAG");
    QCOMPARE(e->form().datafile().GetField("SMOKER")->FJumps, std::string("Y>CIGS,N>DIAG"));
    closeForm(core::mbYes);
    QVERIFY(!editor_);
    QCOMPARE(ReadAll(dir_.filePath("form.bak")), before);
    QVERIFY(!checks::ProcessReviseMode());
    auto df = readBack();
    QVERIFY(df);
    QCOMPARE(df->GetField("SMOKER")->FJumps, std::string("Y>CIGS,N>DIAG"));
  }

  void cancelOnCloseKeepsTheFormOpen() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "AGE");
    // Any change will do: it gives the close something to ask about.
    QTest::keyClick(formField(*e, "AGE"), Qt::Key_E, Qt::ControlModifier);
    closeForm(core::mbCancel);
    // closeForm() has already sent the pending deletions, so an editor still there was truly kept.
    QVERIFY(editor_);
    QVERIFY(e->form().isVisible());
    QCOMPARE(QString::fromStdString(ui_.messages.back().text),
             QString::fromStdString(core::Format(core::GetText(22108), {chk_.toStdString()})));
  }

  void editDialogReplacesTheFieldBlock() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "AGE");
    bool sawError = false;
    // Both attempts happen inside the one dialog: the first accept() is refused and leaves it open
    // with one error listed, the second closes it.
    WhenModalOpens([&sawError](QWidget* w) {
      auto* dialog = qobject_cast<TLabelEditForm*>(w);
      QVERIFY(dialog);
      QPlainTextEdit* text = dialog->editor();
      QCOMPARE(text->toPlainText(), QStringLiteral("AGE\n  RANGE 0 120\n  MUSTENTER\nEND"));
      // "AGE" and its line break take positions 0 to 3, so the second line starts at 4 and its
      // third character, the R of RANGE, is at 6.
      QCOMPARE(text->textCursor().position(), 6);  // third character of the second line
      text->setPlainText("AGE\n  RANGE 1\nEND");  // a line that does not read
      // setPlainText() clears the modified mark that typing would have set, so it is set by hand.
      text->document()->setModified(true);
      dialog->accept();
      QVERIFY(dialog->errorPane()->isVisible());
      sawError = dialog->errorPane()->count() == 1;
      text->setPlainText("AGE\n  RANGE 1 9\n  REPEAT\nEND");
      text->document()->setModified(true);
      dialog->accept();
    });
    e->editFieldBlock();
    // Set inside the dialog's action, so it also shows that the action ran that far.
    QVERIFY(sawError);
    const core::TeField* age = e->form().datafile().GetField("AGE");
    QCOMPARE(age->FLegal, std::string("1-9"));
    QVERIFY(age->FRepeat);
    // The new block replaces the old one whole: MUSTENTER is not in it, so the check is gone.
    QVERIFY(!age->FMustEnter);
    QCOMPARE(e->findChild<QLineEdit*>("RangeEdit")->text(), QStringLiteral("1-9"));
    QVERIFY(e->findChild<QPushButton*>("saveButton")->isEnabled());
  }

  void valueLabelEditorAddsASetForTheField() {
    CheckEditorWindow* e = open();
    QVERIFY(e);
    focus(*e, "DIAG");
    WhenModalOpens([](QWidget* w) {
      auto* dialog = qobject_cast<TLabelEditForm*>(w);
      QVERIFY(dialog);
      // For a field without labels the editor offers an empty set named after the field; the name
      // typed over it is the one the list then shows.
      QCOMPARE(dialog->editor()->toPlainText(), QStringLiteral("LABEL Label_DIAG\n  \nEND"));
      dialog->editor()->setPlainText("LABEL diagnoses\n  1 Healthy\n  2 \"Not so well\"\nEND");
      dialog->editor()->document()->setModified(true);
      dialog->accept();
    });
    QTest::mouseClick(e->findChild<QToolButton*>("valueLabelPlus"), Qt::LeftButton);
    QCOMPARE(e->findChild<QComboBox*>("ValLabelCombo")->currentText(), QStringLiteral("diagnoses"));
    QVERIFY(e->saveCheckFile());
    auto df = readBack();
    QVERIFY(df);
    const core::TeField* diag = df->GetField("DIAG");
    QCOMPARE(diag->FValueLabel, std::string("diagnoses"));
    // The name alone is not enough: reading the file must also have tied the field to the set
    // itself.
    QVERIFY(diag->FValueLabelRec);
    QCOMPARE(diag->FValueLabelRec->items.size(), std::size_t(2));
    // Items count from 0, so this is the line for value 2, with the quotes around its label
    // removed.
    QCOMPARE(diag->FValueLabelRec->items[1].label, std::string("Not so well"));
  }
};

QTEST_MAIN(TestCheckEditor)
#include "tst_check_editor.moc"
