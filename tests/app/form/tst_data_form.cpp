// The data form driven through its real controls: keys typed into the entry
// fields, dialogs answered by the scripted interaction, the data file's bytes
// checked afterwards.
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/form/data_form_window.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"
#include "support/scripted_interaction.h"

using quendra::app::DataFormWindow;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;
namespace entry = quendra::entry;

// Checks data entry from the keyboard down to the bytes on disk. Before each test init() lays down
// a fresh copy of the fixture data file and resets the scripted interaction. Most tests then call
// open(), which shows a live form on that copy, and send keys to its line edits, found by object
// name. Answers to dialogs are queued in the shared interaction before the keys that raise them,
// and its recorded messages are checked afterwards.
class TestDataForm : public QObject {
  Q_OBJECT

 private:
  // One directory serves every test in the run, so a file left by one test is still there for the
  // next.
  QTemporaryDir dir_;
  QString rec_;
  ScriptedInteraction ui_;

  // Returns null when the file cannot be opened, the form cannot be built or the window is never
  // exposed, so callers check the result first. start() comes last, after showing and activating,
  // because a widget has keyboard focus only in an active window.
  std::unique_ptr<DataFormWindow> open(entry::FormMode mode = entry::FormMode::Entry) {
    auto opened = entry::OpenForEntry(ui_, rec_.toStdString());
    if (!opened.df) return nullptr;
    // Ownership of the data file moves to the form here; tests reach it afterwards through
    // form->datafile().
    auto form = DataFormWindow::create(std::move(opened.df), ui_, core::QesSettings{}, mode);
    if (!form) return nullptr;
    form->resize(600, 400);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->activateWindow();
    form->start();
    return form;
  }
  QByteArray fileBytes() {
    QFile f(rec_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private slots:
  void init() {
    ui_ = ScriptedInteraction();
    QVERIFY(dir_.isValid());
    rec_ = dir_.filePath("visits.rec");
    // QFile::copy does not overwrite, so the previous test's copy has to go first.
    QFile::remove(rec_);
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/entry/visits.rec"), rec_));
    // The copy takes over the fixture's permissions, which may be read-only, and the saving tests
    // need to write.
    QFile::setPermissions(rec_, QFile::ReadOwner | QFile::WriteOwner);
  }

  void buildsFieldsFromTheLayout() {
    auto form = open();
    QVERIFY(form);
    QCOMPARE(form->entryField(0), nullptr);  // a question line has no entry field
    QLineEdit* id = form->findChild<QLineEdit*>("ID");
    QVERIFY(id);
    QCOMPARE(id->maxLength(), 4);
    QCOMPARE(id->x(), form->datafile().FieldList[1]->FFieldLeft);
    QVERIFY(id->hasFocus());
    // The form starts on a new record, not on one of the two stored ones, so going back is
    // possible and deleting is not.
    QCOMPARE(form->recordBoxText(), QString(" ") + QString::fromStdString(core::GetText(21652)) + "/2");
    QVERIFY(form->findChild<QToolButton*>("previousRecord")->isEnabled());
    QVERIFY(form->findChild<QToolButton*>("firstRecord")->isEnabled());
    QVERIFY(!form->findChild<QToolButton*>("deleteRecord")->isEnabled());
    QCOMPARE(form->statusPanel(1), QString(" ID"));
  }

  // Placing the fields reports progress from 0 to max(2, fields - 2), then done.
  void buildingReportsProgress() {
    std::vector<std::pair<int, int>> steps;
    quendra::app::SetFormBuildProgress([&](int step, int total) { steps.emplace_back(step, total); });
    auto form = open();
    // The callback refers to the local steps, so it is removed before any check can leave the
    // function.
    quendra::app::SetFormBuildProgress(nullptr);
    QVERIFY(form);
    // Ten fields would give a total of 8; three would give 2, not 1.
    const int total = std::max(2, static_cast<int>(form->datafile().FieldList.size()) - 2);
    QVERIFY(steps.size() >= 3);
    QCOMPARE(steps.front(), std::make_pair(0, total));
    QCOMPARE(steps.back(), std::make_pair(-1, 0));
    QCOMPARE(steps[steps.size() - 2], std::make_pair(total, total));
    // The loop stops short of the last entry, as the closing (-1, 0) would break the rising order.
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) QVERIFY(steps[i].first >= steps[i - 1].first);
  }

  void typedRecordIsSaved() {
    auto form = open();
    QVERIFY(form);
    // Queued before typing, because filling the last field raises the save question with no
    // further key.
    ui_.answers = {core::mbYes};
    QTest::keyClicks(form->findChild<QLineEdit*>("ID"), "3\r");
    QLineEdit* name = form->findChild<QLineEdit*>("NAME");
    QVERIFY(name->hasFocus());
    QTest::keyClicks(name, "Brown");
    QTest::keyClick(name, Qt::Key_Tab);
    QTest::keyClicks(form->findChild<QLineEdit*>("AGE"), "51\r");
    // The accepted character fills the field, so focus moves to VISIT without Enter.
    QTest::keyClicks(form->findChild<QLineEdit*>("SEX"), "x1");  // x is refused, 1 becomes Y
    QCOMPARE(form->findChild<QLineEdit*>("SEX")->text(), QString("Y"));
    QLineEdit* visit = form->findChild<QLineEdit*>("VISIT");
    QVERIFY(visit->hasFocus());
    QTest::keyClicks(visit, "05032003\r");
    QCOMPARE(visit->text(), QString("05/03/2003"));
    QTest::keyClicks(form->findChild<QLineEdit*>("WEIGHT"), "71550");  // comma put in: 715,50
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QCOMPARE(ui_.messages[0].text, core::GetText(21666));
    QByteArray bytes = fileBytes();
    // 34 characters of field data plus "!", CR and LF make 37; the decimal sign is stored as a
    // point.
    QCOMPARE(bytes.right(37), QByteArray("   3Brown      51Y05/03/2003715.50!\r\n"));
    QVERIFY(form->findChild<QLineEdit*>("ID")->hasFocus());
    QCOMPARE(form->findChild<QLineEdit*>("NAME")->text(), QString());
  }

  void illegalValueKeepsTheFocus() {
    auto form = open();
    QVERIFY(form);
    QLineEdit* visit = form->findChild<QLineEdit*>("VISIT");
    // Index 5 is VISIT, since the question line at index 0 is counted too.
    form->session().requestFocus(5);
    QVERIFY(visit->hasFocus());
    // April has 30 days, so 31/4 is refused when Enter is pressed.
    QTest::keyClicks(visit, "31/4\r");
    QVERIFY(visit->hasFocus());
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(ui_.messages[0].text).startsWith("Illegal date entered."));
    // Clicking another field runs the same checks: the focus comes back.
    QLineEdit* name = form->findChild<QLineEdit*>("NAME");
    name->setFocus(Qt::MouseFocusReason);
    QVERIFY(visit->hasFocus());
  }

  // Alt (or Ctrl) with a letter that no menu takes must never reach a field:
  // not an integer field, and not a stored date (which would be changed).
  void altLettersNeverReachAField() {
    auto form = open();
    QVERIFY(form);
    QLineEdit* id = form->findChild<QLineEdit*>("ID");
    QVERIFY(id->hasFocus());
    QTest::keyClick(id, Qt::Key_I, Qt::AltModifier);
    QTest::keyClick(id, Qt::Key_Q, Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(id->text(), QString());
    QVERIFY(!form->datafile().CurRecModified);
    // Moves to a stored record, so that VISIT holds a date that a stray letter could damage.
    form->session().firstRecord();
    QLineEdit* visit = form->findChild<QLineEdit*>("VISIT");
    form->session().requestFocus(5);
    QVERIFY(visit->hasFocus());
    const QString stored = visit->text();
    QCOMPARE(stored, QString("05/03/2003"));
    QTest::keyClick(visit, Qt::Key_End);
    QTest::keyClick(visit, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(visit, Qt::Key_Z, Qt::AltModifier);
    QCOMPARE(visit->text(), stored);
    QVERIFY(!form->datafile().CurRecModified);
    QVERIFY(ui_.messages.empty());
    // The editing keys keep working.
    QTest::keyClick(visit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(visit->selectedText(), stored);
  }

  // A data file opened read-only says so in the caption.
  void readOnlyFileSaysSoInTheCaption() {
    auto opened = entry::OpenForEntry(ui_, rec_.toStdString());
    QVERIFY(opened.df);
    // The flag must be set before create() takes the data file over, which is why open() is not
    // used here.
    opened.df->IsReadOnly = true;
    auto form = DataFormWindow::create(std::move(opened.df), ui_, core::QesSettings{}, entry::FormMode::Entry);
    QVERIFY(form);
    form->setWindowTitle("visits.rec");
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->start();
    QCOMPARE(form->windowTitle(), QString("visits.rec [") + QString::fromStdString(core::GetText(21674)) + "]");
    QCOMPARE(form->statusPanel(5), QString::fromStdString(core::GetText(21674)));
    QTest::keyClicks(form->findChild<QLineEdit*>("ID"), "7");
    QCOMPARE(form->findChild<QLineEdit*>("ID")->text(), QString());
    QTest::keyClick(form->findChild<QLineEdit*>("ID"), Qt::Key_F10);  // closes a read-only form too
    QVERIFY(!form->isVisible());
    QVERIFY(ui_.messages.empty());
  }

  void closingAsksAndCancelKeepsTheForm() {
    auto form = open();
    QVERIFY(form);
    const QByteArray before = fileBytes();
    // One typed digit changes the record, which makes closing ask.
    QTest::keyClicks(form->findChild<QLineEdit*>("ID"), "9");
    ui_.answers = {core::mbCancel};
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    // No closes the form and drops the typed digit, so the file must match the bytes read before.
    ui_.answers = {core::mbNo};
    QVERIFY(form->close());
    QCOMPARE(fileBytes(), before);
  }

  void previewHidesTheNavigationBar() {
    auto form = open(entry::FormMode::Preview);
    QVERIFY(form);
    QVERIFY(!form->findChild<QWidget*>("navigationBar")->isVisible());
  }
};

// Supplies main() with a QApplication and runs the private slots, with init() before each test.
// The .moc include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDataForm)
#include "tst_data_form.moc"
