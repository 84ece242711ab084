// Find record, Find again and Find field on a real data form: keys pressed
// in the entry fields, the criteria typed into the dialog's grid, messages
// answered by the scripted interaction.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/form/data_form_search.h"
#include "app/form/data_form_window.h"
#include "app/form/find_record_dialog.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"
#include "support/scripted_interaction.h"

using quendra::app::DataFormWindow;
using quendra::app::FieldSelectDialog;
using quendra::app::FindRecordDialog;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;
namespace entry = quendra::entry;

// Drives searches from the keyboard and checks which record or field the form ends up on. init()
// restores the survey files, open() shows the form on a new record, pressCtrlF() returns the
// dialog now on screen, and typeCell() fills its grid: field name in column 0, criterion in column
// 1. OK then either moves the form to a record or leaves a message in ui_. The form keeps the last
// search, so the tests of Find again depend on the record reached by the step before.
class TestFindRecord : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString rec_;
  ScriptedInteraction ui_;

  std::unique_ptr<DataFormWindow> open() {
    auto opened = entry::OpenForEntry(ui_, rec_.toStdString());
    if (!opened.df) return nullptr;
    auto form = DataFormWindow::create(std::move(opened.df), ui_, core::QesSettings{});
    if (!form) return nullptr;
    form->resize(600, 400);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->activateWindow();
    form->start();
    return form;
  }
  // Asks the data file which field is current rather than asking Qt for the focus widget, so keys
  // reach the right entry field even after a dialog has closed.
  QLineEdit* focused(DataFormWindow& form) { return form.entryField(form.datafile().CurField); }
  QString text(DataFormWindow& form, const char* field) {
    return form.findChild<QLineEdit*>(field)->text();
  }
  // Returns null when no dialog is visible, so callers check the result before they use the grid.
  FindRecordDialog* pressCtrlF(DataFormWindow& form) {
    QTest::keyClick(focused(form), Qt::Key_F, Qt::ControlModifier);
    // A dialog closed before may wait for its deletion: the open one counts.
    for (FindRecordDialog* dialog : form.findChildren<FindRecordDialog*>())
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }
  // Types into a grid cell as a user would: F2 opens the cell's editor, the
  // text replaces what it held, Tab leaves the cell.
  void typeCell(QTableWidget* grid, int row, int column, const QString& typed) {
    grid->setCurrentCell(row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    // An editor closed earlier can still be a child of the viewport until it is deleted, so only a
    // visible one is taken.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Tab);
  }

 private slots:
  void init() {
    ui_ = ScriptedInteraction();
    QVERIFY(dir_.isValid());
    rec_ = dir_.filePath("survey.rec");
    for (const char* name : {"survey.rec", "survey.chk"}) {
      // QFile::copy does not overwrite, so the last test's file must go first. The copy also takes
      // over the fixture's permissions, hence the write permission set afterwards.
      QFile::remove(dir_.filePath(name));
      QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/reports/") + name, dir_.filePath(name)));
      QFile::setPermissions(dir_.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
  }

  // Records of survey.rec: 1 Anna, 2 Bo, 3 Carl (no age), 4 Dora, 5 Eli (age
  // 999), 6 deleted, 7 Finn, 9 Hanne, 12 Karen, 22 Anna, 23 Bo.
  void findsByCriteria_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("criterion");
    // These texts are the object names of the dialog's radio buttons and are looked up as they
    // stand.
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("start");  // 0: from the new record
    QTest::addColumn<int>("found");  // -1: "not found"
    // The criterion is in lower case and still finds "Karen": case does not count.
    QTest::newRow("equal") << "NAME" << "karen" << "allRecords" << 0 << 12;
    QTest::newRow("not equal") << "NAME" << "<>anna" << "allRecords" << 0 << 2;
    QTest::newRow("greater") << "AGE" << ">100" << "allRecords" << 0 << 5;
    // Carl in record 3 has no age, which compares as 0 and so is less than 5.
    QTest::newRow("less, empty is 0") << "AGE" << "<5" << "allRecords" << 0 << 3;
    QTest::newRow("begins with") << "NAME" << "ka*" << "allRecords" << 0 << 12;
    QTest::newRow("ends with") << "NAME" << "*ra" << "allRecords" << 0 << 4;
    QTest::newRow("contains") << "NAME" << "*ar*" << "allRecords" << 0 << 3;
    QTest::newRow("empty value") << "VISIT" << "=." << "allRecords" << 0 << 1;
    // From record 5 the search passes the deleted 6 and Finn in 7, and stops at Hanne in 9.
    QTest::newRow("forward") << "NAME" << "*a*" << "forward" << 5 << 9;
    QTest::newRow("backward") << "NAME" << "*a*" << "backward" << 5 << 4;
    // Record 23 is itself a Bo, but the search begins after the current record, wraps at the end
    // and finds the Bo in 2.
    QTest::newRow("all wraps") << "NAME" << "bo" << "allRecords" << 23 << 2;
    // Record 22 is an Anna but is not counted as a hit for itself; 23 is Bo, and a forward search
    // does not wrap to record 1.
    QTest::newRow("forward stops at the end") << "NAME" << "anna" << "forward" << 22 << -1;
    QTest::newRow("no hit") << "NAME" << "nobody" << "allRecords" << 0 << -1;
  }
  void findsByCriteria() {
    QFETCH(QString, field);
    QFETCH(QString, criterion);
    QFETCH(QString, direction);
    QFETCH(int, start);
    QFETCH(int, found);
    auto form = open();
    QVERIFY(form);
    // A start of 0 leaves the form on the new record it opened with.
    if (start > 0) form->session().changeRecord(entry::RecordMove::Goto, start);
    // Kept to show that a search without a hit leaves the form on the record it was on.
    const std::int32_t before = form->datafile().CurRecord;
    FindRecordDialog* dialog = pressCtrlF(*form);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QTableWidget* grid = dialog->grid();
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("ID"));  // row 1 holds the current field
    QCOMPARE(grid->item(5, 0)->text(), QStringLiteral("Criteria samples:"));
    // Replaces the ID filled in beforehand, so this row is the only criterion.
    typeCell(grid, 0, 0, field);
    typeCell(grid, 0, 1, criterion);
    dialog->findChild<QRadioButton*>(direction)->click();
    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible() || QTest::qWaitFor([&] { return form->findChild<FindRecordDialog*>() == nullptr; }));
    if (found > 0) {
      QCOMPARE(form->datafile().CurRecord, found);
      QVERIFY(ui_.messages.empty());
    } else {
      QCOMPARE(form->datafile().CurRecord, before);
      QCOMPARE(ui_.messageTexts(), std::vector<std::string>{core::GetText(22402)});
    }
  }

  void findAgainGoesOnFromTheRecordFound() {
    auto form = open();
    QVERIFY(form);
    QVERIFY(!form->menuAction(3439)->isEnabled());  // no search yet
    FindRecordDialog* dialog = pressCtrlF(*form);
    QVERIFY(dialog);
    typeCell(dialog->grid(), 0, 0, "NAME");
    typeCell(dialog->grid(), 0, 1, "anna");
    // No direction is clicked, so the default of all records applies. The hits run 1, 22, 1 and,
    // after the cancelled dialog, 22 again.
    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QCOMPARE(form->datafile().CurRecord, 1);
    QCOMPARE(text(*form, "NAME"), QStringLiteral("Anna"));
    QVERIFY(form->menuAction(3439)->isEnabled());
    QTest::keyClick(focused(*form), Qt::Key_F3);
    QCOMPARE(form->datafile().CurRecord, 22);
    QTest::keyClick(focused(*form), Qt::Key_F3);
    QCOMPARE(form->datafile().CurRecord, 1);  // all records: round again

    // Cancel keeps the last search for F3.
    dialog = pressCtrlF(*form);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTest::keyClick(focused(*form), Qt::Key_F3);
    QCOMPARE(form->datafile().CurRecord, 22);
  }

  void badCriteriaKeepTheDialogOpen() {
    auto form = open();
    QVERIFY(form);
    FindRecordDialog* dialog = pressCtrlF(*form);
    QVERIFY(dialog);
    QTableWidget* grid = dialog->grid();
    typeCell(grid, 0, 0, "NAME");
    // Rows 0 and 1 are both wrong, yet one click on OK gives one message: checking stops at the
    // first bad row and makes it the current one.
    typeCell(grid, 0, 1, "a*b");
    typeCell(grid, 1, 0, "AGE");
    typeCell(grid, 1, 1, "old");
    QPushButton* ok = dialog->findChild<QPushButton*>("okButton");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(ui_.messages.size(), std::size_t(1));
    QVERIFY(ui_.messages[0].text.find("The wildcard * can only be used") != std::string::npos);
    QCOMPARE(grid->currentRow(), 0);
    typeCell(grid, 0, 1, "anna");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    // The message quotes the criterion in capitals, though "old" was typed.
    QCOMPARE(ui_.messages.back().text, core::Format(core::GetText(22412), {"OLD"}));
    QCOMPARE(grid->currentRow(), 1);
    typeCell(grid, 2, 0, "NOSUCH");
    typeCell(grid, 2, 1, "1");
    // Row 1 is mended before OK is pressed, so the unknown field name in row 2 is the first error
    // left.
    typeCell(grid, 1, 1, "<40");
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(ui_.messages.back().text, core::GetText(22708) + ": NOSUCH");
    QCOMPARE(grid->currentRow(), 2);
    // Removes the field name only. The "1" beside it stays, and a row without a field name does
    // not stop the search.
    grid->setItem(2, 0, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(form->datafile().CurRecord, 1);  // Anna, aged 34
  }

  void emptyFileSaysSo() {
    {
      QFile in(rec_);
      QVERIFY(in.open(QIODevice::ReadOnly));
      QByteArray header;
      // Ten lines are the fixture's whole header; cutting there keeps the fields but no records. A
      // fixture with a longer header needs a larger count.
      for (int i = 0; i < 10; ++i) header += in.readLine();
      in.close();
      QFile out(rec_);
      QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(header);
    }
    auto form = open();
    QVERIFY(form);
    QVERIFY(!form->menuAction(3438)->isEnabled());
    // The menu entry is disabled, so the search is called directly to reach its own check for an
    // empty file: one message and no dialog.
    form->findChild<quendra::app::DataFormSearch*>()->findRecord();
    QCOMPARE(form->findChild<FindRecordDialog*>(), nullptr);
    QCOMPARE(ui_.messages.size(), std::size_t(1));
  }

  void findFieldMovesTheFocus() {
    auto form = open();
    QVERIFY(form);
    QTest::keyClick(focused(*form), Qt::Key_F4);
    auto* list = form->findChild<FieldSelectDialog*>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QString::fromStdString(core::GetText(4102)));
    QListWidget* items = list->list();
    QCOMPARE(items->currentRow(), 0);
    QCOMPARE(items->count(), 9);
    items->setCurrentRow(5);
    QVERIFY(items->currentItem()->text().startsWith("NAME"));
    QTest::keyClick(items, Qt::Key_Return);
    QCOMPARE(form->datafile().CurField, form->datafile().GetFieldNumber("NAME"));
    // The current field changes at once, but the keyboard focus may need the event loop to run
    // after the list closes, so it is waited for.
    QVERIFY(QTest::qWaitFor([&] { return form->findChild<QLineEdit*>("NAME")->hasFocus(); }));
  }

  // F4 in the dialog puts the chosen field into the first empty row.
  void findFieldInTheDialog() {
    auto form = open();
    QVERIFY(form);
    FindRecordDialog* dialog = pressCtrlF(*form);
    QVERIFY(dialog);
    QTest::keyClick(dialog, Qt::Key_F4);
    auto* list = dialog->findChild<FieldSelectDialog*>();
    QVERIFY(list);
    list->list()->setCurrentRow(1);  // AGE
    QTest::keyClick(list->list(), Qt::Key_Return);
    // Row 0 already holds the current field ID, so AGE lands in row 1, with the cursor in column 1
    // ready for its criterion.
    QCOMPARE(dialog->grid()->item(1, 0)->text(), QStringLiteral("AGE"));
    QCOMPARE(dialog->grid()->currentRow(), 1);
    QCOMPARE(dialog->grid()->currentColumn(), 1);
  }
};

// Supplies main() with a QApplication. The .moc include below is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestFindRecord)
#include "tst_find_record.moc"
