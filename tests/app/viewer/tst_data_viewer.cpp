// The data viewer driven as a user would: opened through its flow, labels
// and values toggled with the keys, record and key order, copying a block.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/settings.h"
#include "app/viewer/data_viewer_flow.h"
#include "app/viewer/data_viewer_model.h"
#include "app/viewer/data_viewer_picker.h"
#include "app/viewer/data_viewer_window.h"
#include "entry/data_viewer_rows.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra::app;
using quendra::testing::ScriptedInteraction;

namespace {

QString Fixture(const char* name) { return QStringLiteral(QUENDRA_FIXTURES "/reports/") + QString::fromLatin1(name); }

// A private copy of the survey files and a context whose hooks lead back here. The context points
// at ui and settings and its hooks capture this, so a harness must stay where it was built. The
// window is declared last and so destroyed first, while the rest still exists.
struct Harness {
  QTemporaryDir dir;
  ScriptedInteraction ui;
  Settings settings;
  DocFlowContext context;
  std::unique_ptr<DataViewerWindow> window;
  // With keys, a block that makes NAME the first key is appended to the check file; without it the
  // viewer has no key order to offer.
  explicit Harness(bool keys) {
    QFile::copy(Fixture("survey.rec"), dir.filePath("survey.rec"));
    QFile::copy(Fixture("survey.chk"), dir.filePath("survey.chk"));
    // The copy has the permissions of its source, and the append below needs to write.
    QFile::setPermissions(dir.filePath("survey.chk"), QFile::ReadOwner | QFile::WriteOwner);
    if (keys) {
      QFile chk(dir.filePath("survey.chk"));
      chk.open(QIODevice::Append);
      chk.write("\r\nNAME\r\n  KEY 1\r\nEND\r\n");
    }
    context.ui = &ui;
    context.settings = &settings;
    context.askDataFile = [this](const QString&, const QString&, const QString&) {
      return dir.filePath("survey.rec");
    };
    // Takes ownership of the viewer. A flow that adds no window leaves the pointer null, which is
    // how a refused file is recognised.
    context.addChild = [this](QWidget* w) { window.reset(qobject_cast<DataViewerWindow*>(w)); };
  }
  // Reads through the model's display role, so it returns a label or a raw value, whichever the
  // viewer is showing, and an empty string for an empty cell.
  QString cell(int row, int column) const {
    return window->model()->data(window->model()->index(row, column)).toString();
  }
};

}  // namespace

class TestDataViewer : public QObject {
  Q_OBJECT
 private slots:
  void labelsAndValuesToggleWithTheKeys() {
    Harness h(false);
    QVERIFY(ViewDataCommand(h.context));
    QVERIFY(h.window);
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    QTableView* grid = h.window->findChild<QTableView*>("viewerGrid");
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 23);
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral(" SEX "));
    QCOMPARE(h.cell(0, 3), QStringLiteral("Male"));
    // The third record has no SEX, and an empty value gets no label.
    QCOMPARE(h.cell(2, 3), QString());
    grid->setFocus();
    // Ctrl+U switches to the stored values, so "Male" becomes 1; Ctrl+L below brings the labels
    // back.
    QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(h.cell(0, 3), QStringLiteral("1"));
    QVERIFY(h.window->findChild<QAction*>("showValuesAction")->isChecked());
    QTest::keyClick(grid, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(h.cell(1, 3), QStringLiteral("Female"));
    // Without keys both sort entries are disabled.
    QVERIFY(!h.window->findChild<QAction*>("sortByIndexAction")->isEnabled());
    QVERIFY(!h.window->findChild<QAction*>("sortByRecordAction")->isEnabled());
    QCOMPARE(h.ui.messages.size(), std::size_t{0});
    // A picture is saved only when this variable names a folder; an ordinary run skips it.
    const QString folder = qEnvironmentVariable("QUENDRA_SCREENSHOTS");
    if (!folder.isEmpty()) {
      h.window->resize(760, 420);
      h.window->grab().save(folder + QStringLiteral("/data-viewer.png"));
    }
  }

  void keyOrderAndRecordOrder() {
    Harness h(true);
    QVERIFY(ViewDataCommand(h.context));
    QVERIFY(h.window);
    QAction* byIndex = h.window->findChild<QAction*>("sortByIndexAction");
    QAction* byRecord = h.window->findChild<QAction*>("sortByRecordAction");
    QVERIFY(byIndex->isEnabled());
    // Key order is what the viewer starts with when the file has a key.
    QVERIFY(byIndex->isChecked());
    // NAME is column 5; key order sorts by it.
    QCOMPARE(h.cell(0, 5), QStringLiteral("Anna"));
    // Records 1 to 3 are Anna, Bo and Carl. Sorted by name, a second Anna moves up to row 1, so
    // row 2 shows Bo here and Carl once record order is chosen.
    QCOMPARE(h.cell(2, 5), QStringLiteral("Bo"));
    byRecord->trigger();
    QVERIFY(byRecord->isChecked());
    // The choice is kept in the settings: true stands for record order, false for key order.
    QVERIFY(h.settings.viewerSort);
    QCOMPARE(h.cell(2, 5), QStringLiteral("Carl"));
    // In record order the row header is the row plus one: row 22 is record 23.
    QCOMPARE(h.window->model()->headerData(22, Qt::Vertical).toString(), QStringLiteral("23"));
    byIndex->trigger();
    QVERIFY(!h.settings.viewerSort);
    QCOMPARE(h.cell(1, 5), QStringLiteral("Anna"));
  }

  void copyGoesToTheClipboard() {
    Harness h(false);
    QVERIFY(ViewDataCommand(h.context));
    QTableView* grid = h.window->table();
    auto* model = grid->model();
    // Two separate blocks, columns 3 and 5 over the same three rows; column 4 between them must
    // not appear in the copy.
    grid->selectionModel()->select(QItemSelection(model->index(0, 3), model->index(2, 3)),
                                   QItemSelectionModel::Select);
    grid->selectionModel()->select(QItemSelection(model->index(0, 5), model->index(2, 5)),
                                   QItemSelectionModel::Select);
    h.window->findChild<QAction*>("copyAction")->trigger();
    // One line of field names, then one line per row, with tabs between cells and a line end after
    // the last row too. Carl's line begins with a tab because his SEX is empty.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("SEX\tNAME\r\nMale\tAnna\r\nFemale\tBo\r\n\tCarl\r\n"));
    // Select all: the record number column leads.
    grid->selectAll();
    h.window->copy();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    // 23 records, the line of names, and the empty piece that split() yields after the last line
    // end: 25 in all.
    QCOMPARE(lines.size(), 23 + 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("Rec.no.\tID\tAGE")));
    QVERIFY(lines[6].startsWith(QStringLiteral("6\t99\t")));
  }

  void refusedFileLeavesNoWindow() {
    Harness h(false);
    QFile chk(h.dir.filePath("survey.chk"));
    chk.open(QIODevice::Append);
    // Checks for a field that the data file does not have, which makes the whole check file
    // unusable.
    chk.write("\r\nNOSUCH\r\n  RANGE 1 2\r\nEND\r\n");
    // Closed before the command, so the added block is on disk when the flow reads the file.
    chk.close();
    QVERIFY(!ViewDataCommand(h.context));
    QVERIFY(!h.window);
    QVERIFY(!h.ui.messages.empty());
    QVERIFY(h.ui.messages.back().text.find("Could not apply checks.") != std::string::npos);
  }

  // In the main window: a tab per viewer, F8 one column on, F10 closes.
  void tabF8AndF10() {
    Harness h(true);
    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    // Kept narrow so that the columns do not fit and the grid has somewhere to scroll; the check
    // on maximum() guards this.
    main.resize(420, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Here the MDI area owns the viewer, not the harness. The QPointer turns null when the viewer
    // is destroyed, so it can be tested after the close.
    QPointer<DataViewerWindow> viewer;
    h.context.addChild = [&](QWidget* w) {
      viewer = qobject_cast<DataViewerWindow*>(w);
      QMdiSubWindow* sub = mdi->addSubWindow(w);
      // Without this attribute closing would merely hide the subwindow, and the wait for the
      // viewer to vanish would time out.
      sub->setAttribute(Qt::WA_DeleteOnClose);
      sub->showMaximized();
    };
    QVERIFY(ViewDataCommand(h.context));
    QVERIFY(viewer);
    // The test builds no tab bar itself; opening the viewer has put one into the main window.
    auto* tabs = main.findChild<QTabBar*>("viewerTabBar");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("survey.rec"));
    QVERIFY(main.findChild<QToolBar*>("viewerTabToolBar")->isVisible());

    QTableView* grid = viewer->table();
    grid->setFocus();
    QScrollBar* bar = grid->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const int before = bar->value();
    QTest::keyClick(grid, Qt::Key_F8);
    QVERIFY(bar->value() > before);

    QTest::keyClick(grid, Qt::Key_F10);
    // Qt deletes a closed window later, from the event loop, so the test has to let events run
    // before it looks.
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }));
    // The tab goes with its viewer, and the tool bar hides once no tab is left.
    QCOMPARE(tabs->count(), 0);
    QVERIFY(!main.findChild<QToolBar*>("viewerTabToolBar")->isVisible());
  }

  // The AUTOSEARCH LIST picker: the hits, then "New"; the picked row's record.
  // Record 6 of the fixture is marked for deletion: its row header carries
  // the data form's mark and the row its colour; the others stay plain.
  // The viewer reaches the window it lives in only through the hooks it is
  // handed: the main window's Document menu, its editors, Close All and the
  // work-process buttons.
  void mainWindowReachedThroughHooks() {
    Harness h(false);
    QMenu document;
    QAction* structure = document.addAction(QStringLiteral("Structure"));
    QAction documentEntry(QStringLiteral("Document"));
    documentEntry.setMenu(&document);
    QStringList opened;
    int closedAll = 0;
    QList<int> clicked;
    // Knows the one number 1400 and gives null for others, so the viewer has to cope with entries
    // the main window does not supply.
    h.context.main.action = [&](int number) { return number == 1400 ? &documentEntry : nullptr; };
    h.context.main.openInEditor = [&](const QString& path) { opened << path; };
    h.context.main.closeAll = [&] { ++closedAll; };
    h.context.main.clickProcessButton = [&](int number) { clicked << number; };
    // One questionnaire and one data file. notes.qes does not exist on disk; its name is enough
    // for the menu.
    h.context.main.recentFiles = [&] {
      return std::vector<std::string>{h.dir.filePath("notes.qes").toStdString(), h.dir.filePath("survey.rec").toStdString()};
    };
    QVERIFY(ViewDataCommand(h.context));
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));

    auto* documentMenu = h.window->findChild<QMenu*>("viewerMenu1400");
    QVERIFY(documentMenu);
    // Emitted by hand in place of opening the menu, which would need a real popup. The actions are
    // shared, not copied: the main window's own action must be in the viewer's menu.
    emit documentMenu->aboutToShow();
    QVERIFY(documentMenu->actions().contains(structure));

    auto* file = h.window->findChild<QMenu*>("viewerFileMenu");
    emit file->aboutToShow();
    h.window->findChild<QAction*>("openCheckFileAction")->trigger();
    // The check file is found from the data file's name: survey.rec leads to survey.chk.
    QCOMPARE(opened, QStringList{h.dir.filePath("survey.chk")});
    QStringList recent;  // the recent files that are not data files
    for (QAction* a : file->actions())
      if (a->text().startsWith(QLatin1Char('&')) && a->text().contains(QLatin1String(".qes"))) recent << a->text();
    QCOMPARE(recent.size(), 1);
    for (QAction* a : file->actions())
      if (a->text() == QStringLiteral("C&lose All")) a->trigger();
    // Exactly one entry had this text and triggering it ran the hook once.
    QCOMPARE(closedAll, 1);

    h.window->table()->setFocus();
    // Alt+1 stands for the first work-process button, which the hook receives as number 1010.
    QTest::keyClick(h.window->table(), Qt::Key_1, Qt::AltModifier);
    QCOMPARE(clicked, QList<int>{1010});
  }

  void deletedRecordIsMarked() {
    Harness h(false);
    QVERIFY(ViewDataCommand(h.context));
    DataViewerModel* model = h.window->model();
    // Rows count from 0 and records from 1, so row 5 is record 6. Row 4 is checked alongside as
    // the unmarked neighbour.
    QCOMPARE(model->headerData(5, Qt::Vertical).toString(), QStringLiteral("6 DEL"));
    QCOMPARE(model->headerData(4, Qt::Vertical).toString(), QStringLiteral("5"));
    QCOMPARE(model->headerData(5, Qt::Vertical, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    // An invalid value leaves the colour to the view's default, so plain rows do not force one of
    // their own.
    QVERIFY(!model->headerData(4, Qt::Vertical, Qt::ForegroundRole).isValid());
    QCOMPARE(model->data(model->index(5, 5), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(!model->data(model->index(4, 5), Qt::ForegroundRole).isValid());
    // The header is wide enough for the mark.
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    QHeaderView* rows = h.window->table()->verticalHeader();
    // Measured in bold, the wider form of the text, so that the mark is not cut off in either
    // weight.
    QFont bold = rows->font();
    bold.setBold(true);
    QVERIFY(rows->width() >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("6 DEL")));
  }

  void pickerShowsTheHitsAndNew() {
    Harness h(false);
    // Holds the open data file that the picker is given by dereferencing; declared first, it
    // outlives the picker.
    auto opened = quendra::entry::OpenForViewing(h.ui, h.dir.filePath("survey.rec").toStdString());
    QVERIFY(opened.df);
    // Two hits and one field to show. Rows follow the list of hits, not the record numbers: row 1
    // is record 23, and the row after the last hit is "New".
    RecordPickerDialog picker(h.ui, *opened.df, {2, 23}, {"NAME"});
    QAbstractItemModel* model = picker.table()->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" NAME "));
    QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("Bo"));
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("23"));
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("New"));
    QCOMPARE(model->data(model->index(2, 0)).toString(), QString());
    picker.table()->selectRow(1);
    QCOMPARE(picker.pickedRecord(), 23);
    picker.table()->selectRow(2);
    // "New" has no record behind it, so it is reported as 0, a number no record has because they
    // count from 1.
    QCOMPARE(picker.pickedRecord(), 0);
  }
};

QTEST_MAIN(TestDataViewer)
#include "tst_data_viewer.moc"
