// The data form with the audit trail on: records changed, added and marked
// for deletion with the keyboard, then the trail read back by a reader of its
// own (Python's json and hashlib, recomputing the chain), which also finds a
// line changed afterwards; Goto > Record History shows the current record's
// changes in a window that takes the focus.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/form/data_form_window.h"
#include "app/form/record_history_window.h"
#include "core/audit/audit_trail.h"
#include "core/audit/audit_verify.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"
#include "support/scripted_interaction.h"

using quendra::app::DataFormWindow;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;
namespace entry = quendra::entry;

namespace {

// Reads the trail as any program could: every line JSON, each "prev" the
// SHA-256 of the line before, seq counting up. Prints "bad N" for the first
// line that breaks the chain, else one "seq action record field:old>new" line
// per entry.
const char* kReader = R"PY(
import hashlib, json, sys
prev = "0" * 64
raw = open(sys.argv[1], "rb").read()
if not raw.endswith(b"\n"):
    print("cut short")
lines = raw.split(b"\n")[:-1]
out = []
for n, line in enumerate(lines, 1):
    e = json.loads(line)
    if e["prev"] != prev or e["seq"] != n:
        print("bad %d" % (n - 1 if e["seq"] == n else n))
        sys.exit(1)
    prev = hashlib.sha256(line).hexdigest()
    changes = ",".join("%s:%s>%s" % (f["name"], f.get("old", "?"), f.get("new", "?")) for f in e.get("fields", []))
    out.append("%d %s %s %s" % (e["seq"], e["action"], e.get("record", "-"), changes))
print("\n".join(out))
)PY";

}  // namespace

class TestRecordAudit : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString rec_, trail_;
  ScriptedInteraction ui_;

  std::unique_ptr<DataFormWindow> open() {
    auto opened = entry::OpenForEntry(ui_, rec_.toStdString());
    if (!opened.df) return nullptr;
    auto form = DataFormWindow::create(std::move(opened.df), ui_, core::QesSettings{},
                                       entry::FormMode::Entry);
    if (!form) return nullptr;
    form->resize(600, 400);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->activateWindow();
    form->start();
    return form;
  }
  QLineEdit* field(DataFormWindow& form, const char* name) {
    return form.findChild<QLineEdit*>(name);
  }
  QWidget* focused() { return QApplication::focusWidget(); }
  // Runs the reader; its output, trimmed.
  QString readBack() {
    const QString script = dir_.filePath("reader.py");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return "no script";
    f.write(kReader);
    f.close();
    QProcess python;
    python.start("python3", {script, trail_});
    if (!python.waitForFinished(30000)) return "python did not finish";
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(python.readAllStandardError());
  }
  // Record 1's NAME Smith -> Smyth, a new record 3, record 2 marked for
  // deletion: with keys only, each save answered Yes.
  void keyChanges(DataFormWindow& form) {
    QTest::keyClick(focused(), Qt::Key_Home,
                    Qt::ControlModifier | Qt::AltModifier);  // first record
    QCOMPARE(form.datafile().CurRecord, 1);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), field(form, "NAME"));
    for (int i = 0; i < 10; ++i) QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClicks(focused(), "Smyth");
    ui_.answers = {core::mbYes};
    QTest::keyClick(focused(), Qt::Key_N, Qt::ControlModifier);  // new record, saving record 1
    QCOMPARE(form.datafile().CurRecord, core::NewRecord);
    ui_.answers = {core::mbYes};
    QTest::keyClicks(field(form, "ID"), "3\r");
    QTest::keyClicks(focused(), "Brown\r");
    QTest::keyClicks(focused(), "51\r");
    QTest::keyClicks(focused(), "1");
    QTest::keyClicks(focused(), "05032003\r");
    QTest::keyClicks(focused(), "71550");  // the full last field saves
    QCOMPARE(form.datafile().NumRecords, 3);
    QTest::keyClick(focused(), Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(focused(), Qt::Key_PageDown, Qt::ControlModifier);  // record 2
    QCOMPARE(form.datafile().CurRecord, 2);
    QTest::keyClick(focused(), Qt::Key_Delete, Qt::ShiftModifier);
    ui_.answers = {core::mbYes};
    QTest::keyClick(focused(), Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(form.datafile().CurRecord, 1);
  }

 private slots:
  void init() {
    ui_ = ScriptedInteraction();
    QVERIFY(dir_.isValid());
    rec_ = dir_.filePath("visits.rec");
    trail_ = dir_.filePath("visits.audit");
    QFile::remove(rec_);
    QFile::remove(trail_);
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/entry/visits.rec"), rec_));
    QFile::setPermissions(rec_, QFile::ReadOwner | QFile::WriteOwner);
    std::string error;
    QVERIFY2(core::audit::EnableAudit(rec_.toStdString(), &error), error.c_str());
  }

  void keyedChangesAreReadBackByAReaderOfItsOwn() {
    {
      auto form = open();
      QVERIFY(form);
      keyChanges(*form);
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(readBack(),
             QString("1 enable - \n"
                     "2 change 1 NAME:Smith>Smyth\n"
                     "3 new 3 ID:>3,NAME:>Brown,AGE:>51,SEX:>Y,VISIT:>05/03/2003,WEIGHT:>715.50\n"
                     "4 deleted 2"));
    auto trail = core::audit::ReadTrail(trail_.toStdString(), nullptr);
    QVERIFY(trail);
    QVERIFY(core::audit::ReplayAgainstDataFile(*trail, rec_.toStdString()).matches);

    // Someone edits the logged change afterwards: both readers find line 2.
    QFile f(trail_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    bytes.replace("\"new\":\"Smyth\"", "\"new\":\"Smyke\"");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QCOMPARE(readBack(), QString("bad 2"));
    trail = core::audit::ReadTrail(trail_.toStdString(), nullptr);
    core::audit::ChainReport chain = core::audit::CheckChain(*trail);
    QCOMPARE(chain.fault, core::audit::ChainFault::Changed);
    QCOMPARE(chain.faultLine, 2LL);
  }

  void recordHistoryOpensWithTheFocusInIt() {
    auto form = open();
    QVERIFY(form);
    keyChanges(*form);
    if (QTest::currentTestFailed()) return;
    QTest::keyClick(focused(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    auto* window = form->findChild<quendra::app::RecordHistoryWindow*>("recordHistory");
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTableWidget* table = window->table();
    QCOMPARE(focused(), table);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 2)->text(), QString::fromStdString(core::GetText(24048)));
    QCOMPARE(table->item(0, 3)->text(), QString("NAME"));
    QCOMPARE(table->item(0, 4)->text(), QString("Smith"));
    QCOMPARE(table->item(0, 5)->text(), QString("Smyth"));
    QCOMPARE(table->item(0, 1)->text(), QString::fromStdString(core::audit::LoginName()));
    QTest::keyClick(table, Qt::Key_Escape);
    QTRY_VERIFY(form->findChild<quendra::app::RecordHistoryWindow*>("recordHistory") == nullptr);
    QCOMPARE(focused(), field(*form, "ID"));  // back in the form, where it was
    // Record 2: its deletion, one row without a field.
    QTest::keyClick(focused(), Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(focused(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    window = form->findChild<quendra::app::RecordHistoryWindow*>("recordHistory");
    QVERIFY(window);
    QCOMPARE(window->table()->rowCount(), 1);
    QCOMPARE(window->table()->item(0, 2)->text(), QString::fromStdString(core::GetText(24050)));
    window->close();
    // A new record has no history yet.
    QTest::keyClick(focused(), Qt::Key_N, Qt::ControlModifier);
    ui_.messages.clear();
    QTest::keyClick(focused(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QCOMPARE(ui_.messages[0].text, core::GetText(24024));
  }
};

QTEST_MAIN(TestRecordAudit)
#include "tst_record_audit.moc"
