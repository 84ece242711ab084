// The Tools-menu flows: the rename grid checks names as they are typed, and
// the flows hand the chosen files to the tools (dialogs answered by hooks).

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/common/select_files_form.h"
#include "app/editor/editor_text_edit.h"
#include "app/editor/editor_window.h"
#include "app/tools/rename_fields_dialog.h"
#include "app/tools/tools_flows.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra;
using quendra::testing::ScriptedInteraction;

namespace {

// A file that cannot be opened reads as empty, so a check that expects content also fails when the
// file is missing.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestTools : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // Set anew by init(); the askDataFile hook reads it when it is called, not when the context is
  // built.
  QString rec_;

  // QFile::copy refuses to overwrite, so the copy from the test before is removed first. It also
  // carries over the source's permissions, hence the explicit write permission for tools that
  // change the file in place.
  void copyFixture(const char* name) {
    QString target = dir_.filePath(QString::fromLatin1(name));
    QFile::remove(target);
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/tools/") + QString::fromLatin1(name), target));
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }

  // Hooks for a user who picks rec_ and accepts each dialog unchanged; tests replace those they
  // need. The context keeps a pointer to ui, which must therefore outlive it.
  app::DocFlowContext context(ScriptedInteraction& ui) {
    app::DocFlowContext c;
    c.ui = &ui;
    c.askDataFile = [this](const QString&, const QString&, const QString&) { return rec_; };
    c.runDialog = [](QDialog& d) {
      d.accept();
      return d.result() == QDialog::Accepted;
    };
    return c;
  }

 private slots:
  // Runs before each test and each data row. Only these two files are renewed: results such as
  // visits.old.rec and visits-repaired.rec stay in dir_ and are met by later tests.
  void init() {
    copyFixture("visits.rec");
    copyFixture("visits.chk");
    rec_ = dir_.filePath(QStringLiteral("visits.rec"));
  }

  // The message column holds the number of the expected text; 0 stands for a name that is
  // accepted.
  void renameGridChecksAsTyped_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("message");
    QTest::newRow("digit first") << 2 << "1AGE" << 23812;
    QTest::newRow("too long") << 2 << "ABCDEFGHIJK" << 23810;
    QTest::newRow("illegal") << 2 << "A_B" << 23814;
    QTest::newRow("exists") << 2 << "name" << 23818;
    QTest::newRow("fine") << 2 << "Years" << 0;
  }
  void renameGridChecksAsTyped() {
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, message);
    ScriptedInteraction ui;
    auto df = core::NewDataFileInfo();
    df->RecFileName = app::PathFromQt(rec_);
    QVERIFY(core::OpenDataFile(ui, *df));
    app::RenameFieldsDialog dialog(*df);
    // Changing the item makes the table report a changed cell, as an edit by hand would, and so
    // starts the check. Column 2 takes the new name.
    dialog.grid()->item(row, 2)->setText(name);
    auto* error = dialog.findChild<QLabel*>(QStringLiteral("renameError"));
    QVERIFY(error);
    std::string expected = message ? core::GetText(message) : std::string();
    // This text has a place for the offending name, so it is filled in before the comparison.
    if (message == 23818) expected = core::Format(expected, {app::FromQt(name)});
    QCOMPARE(app::FromQt(error->text()), expected);
    // The dialog must also refuse to close while an error stands: for "1AGE" the result is not
    // Accepted, for "Years" it is.
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, message == 0);
  }

  void renameFlowRenamesDataAndCheckFile() {
    ScriptedInteraction ui;
    app::DocFlowContext c = context(ui);
    c.runDialog = [](QDialog& d) {
      auto* grid = d.findChild<QTableWidget*>(QStringLiteral("renameGrid"));
      // One new name has to reach two files: the field's line in the data file and the condition
      // that uses the field in the check file.
      grid->item(2, 2)->setText(QStringLiteral("Years"));
      d.accept();
      return d.result() == QDialog::Accepted;
    };
    QVERIFY(app::RenameFieldsCommand(c));
    QVERIFY(Bytes(rec_).contains("\r\n#Years         1   3"));
    QVERIFY(Bytes(dir_.filePath(QStringLiteral("visits.chk"))).contains("IF Years < 18 THEN"));
    QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("visits.old.rec"))));
  }

  void packFlowAsksAndPacks() {
    ScriptedInteraction ui;
    ui.answers = {core::mbOK, core::mbOK};
    app::DocFlowContext c = context(ui);
    // Read before the command runs, because the file kept as visits.old.rec must match the
    // unpacked data byte for byte.
    const QByteArray before = Bytes(rec_);
    QVERIFY(app::PackCommand(c));
    QVERIFY(!Bytes(rec_).contains("Bob"));
    QCOMPARE(Bytes(dir_.filePath(QStringLiteral("visits.old.rec"))), before);
  }

  // A record cut short at the end (power lost while saving): the flow asks
  // for the damaged file and the new one, keeps the intact records, leaves
  // the damaged file as it was and shows the report in an editor window.
  void repairFlowKeepsTheIntactRecords() {
    QByteArray damaged = Bytes(rec_);
    // Seven bytes are more than a line end, so the last record itself loses data.
    damaged.chop(7);
    {
      // The inner block closes the file, so the shortened data is written out before the flow
      // reads it.
      QFile f(rec_);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(damaged);
    }
    ScriptedInteraction ui;
    ui.answers = {core::mbOK};
    app::DocFlowContext c = context(ui);
    const QString out = dir_.filePath(QStringLiteral("visits-repaired.rec"));
    QString proposed;
    // Notes the name the flow proposes; it must already be the one the test answers with.
    c.askNewDataFile = [&](const QString&, const QString& path) {
      proposed = path;
      return out;
    };
    // The test owns the window and the flow gets a bare pointer, so the report can still be read
    // after the command has returned.
    std::unique_ptr<app::EditorWindow> report;
    c.newEditor = [&] {
      report = std::make_unique<app::EditorWindow>(ui);
      return report.get();
    };
    QVERIFY(app::RepairCommand(c));
    QCOMPARE(proposed, out);
    QCOMPARE(Bytes(rec_), damaged);
    const QByteArray repaired = Bytes(out);
    QVERIFY(damaged.startsWith(repaired));
    QVERIFY(repaired.size() < damaged.size() && repaired.endsWith("\r\n"));
    // The repaired file is the intact start of the damaged one and this side file the rest:
    // joined, the two give the damaged file again.
    QCOMPARE(Bytes(dir_.filePath(QStringLiteral("visits-repaired.damaged"))), damaged.mid(repaired.size()));
    QVERIFY(report);
    const QString text = report->textEdit()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Kept:")) && text.contains(QStringLiteral("Not kept:")), qPrintable(text));
  }

  // A header that cannot be read: the flow offers to take the header of
  // another data file with the same fields, and recovers every record.
  void repairFlowRebuildsAnUnreadableHeader() {
    const QByteArray intact = Bytes(rec_);
    // Copied while the data is still intact, so it can lend its header later.
    const QString donor = dir_.filePath(QStringLiteral("visits-second-entry.rec"));
    QVERIFY(QFile::copy(rec_, donor));
    QByteArray damaged = intact;
    // Finds the start of the second line by stepping over the two bytes of the first line end; the
    // next statement puts a zero byte into that line's fourth character.
    const qsizetype line2 = damaged.indexOf("\r\n") + 2;
    damaged[line2 + 3] = '\0';
    {
      QFile f(rec_);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(damaged);
    }
    ScriptedInteraction ui;
    ui.answers = {core::mbOK, core::mbYes, core::mbOK};  // refusal, rebuild?, closing message
    app::DocFlowContext c = context(ui);
    const QString out = dir_.filePath(QStringLiteral("visits-repaired.rec"));
    c.askNewDataFile = [&](const QString&, const QString&) { return out; };
    QString filter;
    c.askOpenFile = [&](const QString&, const QString&, const QString& f) {
      filter = f;
      return donor;
    };
    std::unique_ptr<app::EditorWindow> report;
    c.newEditor = [&] {
      report = std::make_unique<app::EditorWindow>(ui);
      return report.get();
    };
    QVERIFY(app::RepairCommand(c));
    QVERIFY(filter.contains(QStringLiteral("*.qes")) && filter.contains(QStringLiteral("*.rec")));
    QCOMPARE(Bytes(rec_), damaged);
    // The donor has the same header as the undamaged file, so the rebuilt file must equal the
    // original byte for byte.
    QCOMPARE(Bytes(out), intact);
    const QByteArray side = Bytes(dir_.filePath(QStringLiteral("visits-repaired.damaged")));
    // The side file holds the start of the damaged file and reaches past its first line, into the
    // line with the zero byte.
    QVERIFY(damaged.startsWith(side) && side.size() > line2);
    QVERIFY(report);
    QVERIFY(report->textEdit()->toPlainText().contains(QStringLiteral("visits-second-entry.rec")));
  }

  void consistencyFlowShowsNothingWithoutAReportWindow() {
    copyFixture("consistency.chk");
    ScriptedInteraction ui;
    app::DocFlowContext c = context(ui);
    c.runSelectFiles = [this](app::TSelectFilesForm& form) {
      form.setFirstName(rec_);
      form.setSecondName(dir_.filePath(QStringLiteral("consistency.chk")));
      return true;
    };
    QVERIFY(app::ConsistencyCommand(c));  // no editor hook: the report is made, not shown
    QVERIFY(ui.messages.empty());
  }
};

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
