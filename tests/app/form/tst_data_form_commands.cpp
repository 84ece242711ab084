// A record keyed through a real data form whose check file jumps with GOTO,
// computes a field with LET after entry and shows HELP boxes; dialogs are
// answered by the scripted interaction, the saved bytes are read back.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/settings.h"
#include "app/form/data_form_commands.h"
#include "app/form/data_form_window.h"
#include "checks/process_state.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"
#include "entry/run_flags.h"
#include "support/scripted_interaction.h"

using quendra::app::DataFormWindow;
using quendra::app::Settings;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;
namespace entry = quendra::entry;

namespace {

// Keys new records through a live form to see that check commands act between keystrokes, then
// reads the saved record back from disk. init() lays out a fresh data file, open() writes the
// check file a test hands it and shows the form, and record() cuts one saved line out of the file.
// Answers go into ui_ before the key that raises the dialog, and its messages are compared
// afterwards. The help box and execute helpers are called directly, without a form. Below, LET
// stands before HELP, so an AGE of 25 shows "Weight set to 50.00".
constexpr const char* kChecks =
    "ID\r\nAFTER ENTRY\r\n  GOTO AGE\r\nEND\r\nEND\r\n"
    "AGE\r\nAFTER ENTRY\r\n  LET WEIGHT=AGE*2\r\n"
    "  IF AGE>20 THEN\r\n    HELP \"Weight set to @WEIGHT\" TYPE=INFORMATION\r\n  ENDIF\r\nEND\r\nEND\r\n";

}  // namespace

class TestDataFormCommands : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString rec_;
  ScriptedInteraction ui_;
  // The form is given this object's address, so it must outlive the form. init() does not reset
  // it.
  Settings settings_;

  // The check file has to be on disk before OpenForEntry runs. A null return means that a step
  // failed, so callers test it first.
  std::unique_ptr<DataFormWindow> open(const QByteArray& checks) {
    QFile chk(dir_.filePath("visits.chk"));
    if (!chk.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    chk.write(checks);
    chk.close();
    auto opened = entry::OpenForEntry(ui_, rec_.toStdString());
    if (!opened.df) return nullptr;
    auto form = DataFormWindow::create(std::move(opened.df), ui_, core::QesSettings{}, entry::FormMode::Entry,
                                       nullptr, &settings_);
    if (!form) return nullptr;
    form->resize(600, 400);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->activateWindow();
    form->start();
    return form;
  }
  QLineEdit* field(DataFormWindow& form, const char* name) { return form.findChild<QLineEdit*>(name); }
  QByteArray record(int n) {
    QFile f(rec_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray all = f.readAll();
    // Counts back from the end in lines of 37 bytes, line end included, for a file of three
    // records: n = 3 takes the last 37 bytes, n = 1 starts 111 bytes before the end.
    return all.mid(all.size() - (4 - n) * 37, 37);
  }

 private slots:
  void init() {
    ui_ = ScriptedInteraction();
    // Run flags and check state belong to the process, not the form, and would otherwise carry
    // over from the test before.
    entry::Flags() = entry::RunFlags{};
    quendra::checks::ResetProcessCheckState();
    QVERIFY(dir_.isValid());
    rec_ = dir_.filePath("visits.rec");
    for (const char* name : {"visits.rec", "visits.chk", "visits.eix", "visits.not"})
      QFile::remove(dir_.filePath(name));
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/entry/visits.rec"), rec_));
    QFile::setPermissions(rec_, QFile::ReadOwner | QFile::WriteOwner);
  }

  void gotoLetAndHelpWhileKeying() {
    auto form = open(kChecks);
    QVERIFY(form);
    QLineEdit* id = field(*form, "ID");
    QVERIFY(id->hasFocus());
    QTest::keyClicks(id, "7\r");
    QLineEdit* age = field(*form, "AGE");
    QVERIFY2(age->hasFocus(), "GOTO AGE skips NAME");
    ui_.answers = {core::mbOK, core::mbYes};  // the HELP box, then the save question
    QTest::keyClicks(age, "25\r");
    QCOMPARE(field(*form, "WEIGHT")->text(), QStringLiteral("50.00"));
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(ui_.messages[0].text), QStringLiteral("Weight set to 50.00"));
    QVERIFY(field(*form, "SEX")->hasFocus());
    QTest::keyClicks(field(*form, "SEX"), "Y");
    QTest::keyClicks(field(*form, "VISIT"), "1/2/2003\r");
    QTest::keyClicks(field(*form, "WEIGHT"), "\r");
    QCOMPARE(ui_.messages.size(), std::size_t{2});
    QCOMPARE(ui_.messages[1].text, core::GetText(21666));
    // The skipped NAME is saved as ten blanks, the date is padded to two-digit day and month, and
    // WEIGHT keeps the computed value because only Enter was pressed there.
    QCOMPARE(record(3), QByteArray("   7           25Y01/02/2003 50.00!\r\n"));
  }

  void runTimeErrorShowsOnceAndKeepsTheRecord() {
    settings_.showExprErr = true;
    auto form = open("AGE\r\nAFTER ENTRY\r\n  LET WEIGHT=AGE/0\r\nEND\r\nEND\r\n");
    QVERIFY(form);
    // The first answer closes the error message raised on leaving AGE, the second the save
    // question after WEIGHT.
    ui_.answers = {core::mbOK, core::mbYes};
    QTest::keyClicks(field(*form, "ID"), "8\r");
    QTest::keyClicks(field(*form, "NAME"), "Ann\r");
    QTest::keyClicks(field(*form, "AGE"), "30\r");
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(ui_.messages[0].text).startsWith(QString::fromStdString(core::GetText(21670))));
    QTest::keyClicks(field(*form, "SEX"), "N");
    QTest::keyClicks(field(*form, "VISIT"), "1/2/2003\r");
    QTest::keyClicks(field(*form, "WEIGHT"), "61\r");
    QCOMPARE(record(3), QByteArray("   8Ann        30N01/02/2003 61.00!\r\n"));
    // Put back by hand, since settings_ is shared with the tests that follow.
    settings_.showExprErr = false;
  }

  void helpBoxWithKeysClosesOnAKeyOfItsList() {
    quendra::app::HelpKeyBox box("Male or female?", 2, "mf", nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // X is not in "mf", so the box stays open; F, the second letter, closes it with result 2.
    QTest::keyClick(&box, Qt::Key_X);
    QVERIFY(box.isVisible());
    QTest::keyClick(&box, Qt::Key_F);
    QCOMPARE(box.result(), 2);
    QVERIFY(!box.isVisible());
  }

  void helpBoxesWithoutKeysOpenWhereTheLastWasLeft() {
    // The remembered place outlives the boxes, so it is cleared both before and after the test.
    quendra::app::ForgetHelpBoxPlace();
    QWidget first;
    first.move(7, 9);
    quendra::app::PlaceHelpBox(first);
    QCOMPARE(first.pos(), QPoint(7, 9));  // the first box stays at the platform's place
    first.move(123, 45);
    quendra::app::RememberHelpBox(first);
    QWidget second;
    quendra::app::PlaceHelpBox(second);
    QCOMPARE(second.pos(), QPoint(123, 45));
    quendra::app::ForgetHelpBoxPlace();
  }

  void executeRunsOnlyAfterYes() {
    entry::ExecuteRequest request{"true", {"a b"}, false, true};
    // Only the argument holding a space gets quotes.
    QCOMPARE(quendra::app::CommandLineText(request), std::string("true \"a b\""));
    ui_.answers = {core::mbNo};
    QCOMPARE(quendra::app::ConfirmAndExecute(ui_, request, nullptr).status, entry::ExecuteOutcome::Status::Declined);
    ui_.answers = {core::mbYes};
    // A real shell is run here; getting 3 back shows that the exit code of the finished command is
    // handed on.
    entry::ExecuteRequest failing{"sh", {"-c", "exit 3"}, false, true};
    entry::ExecuteOutcome ran = quendra::app::ConfirmAndExecute(ui_, failing, nullptr);
    QCOMPARE(ran.status, entry::ExecuteOutcome::Status::Started);
    QCOMPARE(ran.exitCode, 3);
    QVERIFY(QString::fromStdString(ui_.messages.back().text).contains("sh -c \"exit 3\""));
  }
};

QTEST_MAIN(TestDataFormCommands)
#include "tst_data_form_commands.moc"
