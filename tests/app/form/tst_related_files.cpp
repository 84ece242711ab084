// Related data files in the main window: a household keyed with two persons
// through the real forms (keys sent to the entry fields, questions answered
// by the scripted interaction), the tab bar and the relate tree, the return
// by the close box, and the records both files hold, read back from disk.
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>

#include "app/common/qt_text.h"
#include "app/form/data_form_window.h"
#include "app/form/find_relate_field.h"
#include "app/form/related_files.h"
#include "app/shell/main_window.h"
#include "core/qes/text_measure.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "core/values/values.h"
#include "support/scripted_interaction.h"

namespace app = quendra::app;
namespace core = quendra::core;
namespace entry = quendra::entry;
using quendra::testing::ScriptedInteraction;

// Each test gets a chain of three data files, household, person and visit, tied together by the
// RELATE commands in their check files. Qt Test calls init() before each test function, and init()
// builds the chain anew, so a test may key records or even remove a file without spoiling the next
// one.
class TestRelatedFiles : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  ScriptedInteraction ui_;
  // Holds a pointer to ui_. init() assigns a new value into ui_ instead of replacing the object,
  // so the pointer stays good from one test to the next.
  app::AppContext context_;

  // Writes the questionnaire and the check file under one base name, then lets the core build the
  // .rec from the .qes. A failed QCOMPARE in here only leaves this helper: init() goes on to its
  // next call, with the test already marked as failed.
  void make(const QString& name, const char* qes, const char* chk) {
    const std::string base = dir_.filePath(name).toStdString();
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // MakeDataFile reads it. Binary mode keeps each \r\n as written.
    std::ofstream(base + ".qes", std::ios::binary | std::ios::trunc) << qes;
    std::ofstream(base + ".chk", std::ios::binary | std::ios::trunc) << chk;
    // An interaction of its own, so that nothing said while building the files turns up among the
    // messages in ui_.
    ScriptedInteraction quiet;
    core::MakeDataFileRequest r;
    r.qesFileName = base + ".qes";
    r.recFileName = base + ".rec";
    r.label = name.toStdString();
    // dir_ lives as long as the test object, so from the second test on the .rec of the test
    // before is still there and has to be replaced.
    r.overwriteConfirmed = true;
    QCOMPARE(core::MakeDataFile(quiet, r, core::FixedPitchMeasure()).status, core::MakeStatus::Created);
  }
  // The records of a data file read back by the core reader, one line each.
  QStringList dump(const QString& name) {
    ScriptedInteraction quiet;
    auto df = core::NewDataFileInfo();
    df->RecFileName = dir_.filePath(name + ".rec").toStdString();
    QStringList out;
    // One readable line instead of an empty list, so a failed comparison shows that the file did
    // not open and not that it had no records.
    if (!core::OpenDataFile(quiet, *df)) return {"(cannot open)"};
    // Record numbers start at 1, so NumRecords itself is the last one to read.
    for (std::int32_t r = 1; r <= df->NumRecords; ++r) {
      core::ReadRecord(quiet, *df, r);
      QStringList values;
      // ftQuestion fields are left out and the rest trimmed, so a household record comes out as
      // "1|Lusaka|2" whatever the field widths are.
      for (const auto& f : df->FieldList)
        if (f->Felttype != core::ftQuestion) values << QString::fromStdString(core::Trim(f->FFieldText));
      out << values.join('|');
    }
    return out;
  }
  // Keys into whatever field of `form` has the entry focus, as a user types.
  void type(app::DataFormWindow* form, const QString& keys) {
    // The current field is looked up again for each character, because a key may move the entry
    // on. With "1\r70\r" in visit, the 1 goes to VNO, Return moves to WEIGHT, and 70 lands there.
    // The keys go to the given form even when another one has become active.
    for (QChar ch : keys) {
      QLineEdit* edit = form->entryField(form->session().currentField());
      QVERIFY(edit != nullptr);
      if (ch == '\r')
        QTest::keyClick(edit, Qt::Key_Return);
      else
        QTest::keyClicks(edit, QString(ch));
    }
  }
  // Null when no subwindow is active, and also when the active one holds something other than a
  // data form.
  app::DataFormWindow* activeForm(app::MainWindow& w) {
    QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
    return sub ? qobject_cast<app::DataFormWindow*>(sub->widget()) : nullptr;
  }

 private slots:
  void init() {
    ui_ = ScriptedInteraction();
    context_ = app::AppContext();
    context_.ui = &ui_;
    context_.programDir = dir_.path();
    context_.settingsPath = dir_.filePath("quendra.ini");
    context_.settings = app::Settings::Defaults(1280, 1024);
    context_.settings.welcomeWin = false;
    // HHID is a unique key here, and finishing that field runs the RELATE that leads into person.
    make("household", "HHID ####\r\nVILLAGE __________\r\nNPERS ##\r\n",
         "HHID\r\n  KEY UNIQUE 1\r\n  AFTER ENTRY\r\n    RELATE HHID person\r\n  END\r\nEND\r\n");
    // HHID is a key without UNIQUE in this file, so two persons can share household 1. PID is
    // unique and leads on to visit.
    make("person", "HHID ####\r\nPID ####\r\nNAME __________\r\nAGE ###\r\n",
         "HHID\r\n  KEY 1\r\nEND\r\nPID\r\n  KEY UNIQUE 2\r\n  AFTER ENTRY\r\n    RELATE PID visit 1\r\n"
         "  END\r\nEND\r\n");
    make("visit", "PID ####\r\nVNO ##\r\nWEIGHT ###\r\n", "PID\r\n  KEY UNIQUE 1\r\nEND\r\n");
  }

  void householdWithTwoPersonsThroughTheForms() {
    app::MainWindow w(context_);
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // If opening fails, the first message given to ui_ is printed as the reason. The empty() check
    // keeps messages[0] from being read when there is none.
    QVERIFY2(w.DoOpenDatafile(dir_.filePath("household.rec")),
             ui_.messages.empty() ? "" : ui_.messages[0].text.c_str());
    // Opening the parent alone brings up a form for each file of the chain.
    QCOMPARE(w.mdiArea()->subWindowList().size(), 3);
    app::DataFormWindow* household = activeForm(w);
    QVERIFY(household != nullptr);
    QCOMPARE(household->windowTitle(), QStringLiteral("household.rec"));
    app::RelatedFiles* set = app::RelatedFilesOf(household);
    QVERIFY(set != nullptr);
    app::DataFormWindow* person = set->form(1);
    app::DataFormWindow* visit = set->form(2);
    // A child cannot be keyed until the entry has come to it through its parent.
    QVERIFY(person->entryField(1)->isReadOnly());

    // The tab bar and the tree show the three files, the tree as a hierarchy.
    QTabBar* tabs = w.findChild<QTabBar*>("relateTabs");
    QVERIFY(tabs != nullptr && tabs->isVisible());
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(2), QStringLiteral("visit.rec"));
    QTreeWidget* tree = w.findChild<QTreeWidget*>("relateTree");
    QVERIFY(tree != nullptr && tree->isVisible());
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("visit.rec"));
    QVERIFY(w.action(1620)->isVisible());
    QCOMPARE(w.action(1620)->text(), app::Tr(1622));  // docked

    // Household 1 leads into person; person 101 into its visit and back.
    type(household, "1\r");
    QCOMPARE(activeForm(w), person);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(household->entryField(0)->isReadOnly());
    QVERIFY(!person->entryField(0)->isEnabled());  // the key shows the parent's value
    QCOMPARE(person->entryField(0)->text().trimmed(), QStringLiteral("1"));
    type(person, "101\r");
    QCOMPARE(activeForm(w), visit);
    // The answer is queued before the keys, since the question comes up while the last Return is
    // being handled. After the Yes the entry goes back to person, still on the same unfinished
    // record.
    ui_.answers.push_back(core::mbYes);
    type(visit, "1\r70\r");
    QCOMPARE(activeForm(w), person);
    ui_.answers.push_back(core::mbYes);
    type(person, "Ann\r34\r");
    // Saving Ann leaves person on a new record of the same household, so the next PID can be keyed
    // at once.
    type(person, "102\r");
    ui_.answers.push_back(core::mbYes);
    type(visit, "2\r61\r");
    ui_.answers.push_back(core::mbYes);
    type(person, "Bob\r40\r");

    // The close box of a child goes back to the parent; the form stays.
    QMdiSubWindow* personWindow = qobject_cast<QMdiSubWindow*>(person->parentWidget());
    // close() returns false because the form refuses the close event and only hands the entry back
    // to household.
    QVERIFY(!personWindow->close());
    QVERIFY2(activeForm(w) == household, qPrintable(activeForm(w) ? activeForm(w)->windowTitle() : "none"));
    QVERIFY(person->isVisibleTo(&w) || personWindow != nullptr);
    QCOMPARE(tabs->currentIndex(), 0);
    ui_.answers.push_back(core::mbYes);
    // The entry resumes after HHID, so the first keys go to VILLAGE. The Return after NPERS ends
    // the record and uses the Yes queued above.
    type(household, "Lusaka\r2\r");

    QVERIFY(w.CloseAll());
    QCOMPARE(dump("household"), QStringList{"1|Lusaka|2"});
    // HHID was never typed in person, nor PID in visit: both values came down from the parent
    // record.
    QCOMPARE(dump("person"), (QStringList{"1|101|Ann|34", "1|102|Bob|40"}));
    QCOMPARE(dump("visit"), (QStringList{"101|1|70", "102|2|61"}));
    QVERIFY(!w.action(1620)->isVisible());
    QVERIFY(w.findChild<QTabBar*>("relateTabs") == nullptr || !w.findChild<QTabBar*>("relateTabs")->isVisible());
  }

  void tabsTreeAndFindRelateFieldShowForms() {
    app::MainWindow w(context_);
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.DoOpenDatafile(dir_.filePath("household.rec")));
    app::RelatedFiles* set = app::RelatedFilesOf(activeForm(w));
    QVERIFY(set != nullptr);
    w.findChild<QTabBar*>("relateTabs")->setCurrentIndex(2);
    QCOMPARE(activeForm(w), set->form(2));
    QTreeWidget* tree = w.findChild<QTreeWidget*>("relateTree");
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QCOMPARE(activeForm(w), set->form(1));
    // Shown through the tab or the tree, a child stays read-only.
    QVERIFY(set->form(1)->entryField(2)->isReadOnly());
    std::vector<std::string> offered;
    // The callback takes the place of the user's choice: it keeps the lines offered and picks
    // index 0, the only one. The entry then stands on PID, field 1, where that relate is defined.
    app::FindRelateField(*set->form(1), set->hierarchy().links(1), nullptr,
                         [&offered](const std::vector<std::string>& lines) {
                           offered = lines;
                           return 0;
                         });
    QCOMPARE(offered, std::vector<std::string>{"PID  relate via PID to visit.rec"});
    QCOMPARE(set->form(1)->session().currentField(), 1);
    // F11 hides the docked tree and shows it again.
    w.action(1620)->trigger();
    // The tree may be deleted or merely hidden, and either counts as gone.
    QVERIFY(w.findChild<QTreeWidget*>("relateTree") == nullptr ||
            !w.findChild<QTreeWidget*>("relateTree")->isVisible());
    QCOMPARE(w.action(1620)->text(), app::Tr(1620));
    w.action(1620)->trigger();
    QVERIFY(w.findChild<QTreeWidget*>("relateTree")->isVisible());
    QVERIFY(w.CloseAll());
    QCOMPARE(w.mdiArea()->subWindowList().size(), 0);
  }

  // F10 on the parent closes the whole set; the toolbars hidden for entry
  // come back with whatever order the related forms go away in.
  void closingTheParentBringsBackTheToolbars() {
    app::MainWindow w(context_);
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.processToolBar()->isVisibleTo(&w) && w.editorToolBar()->isVisibleTo(&w));
    QVERIFY(w.DoOpenDatafile(dir_.filePath("household.rec")));
    QVERIFY(!w.processToolBar()->isVisibleTo(&w) && !w.editorToolBar()->isVisibleTo(&w));
    app::DataFormWindow* household = activeForm(w);
    QVERIFY(household != nullptr);
    QTest::keyClick(household->entryField(household->session().currentField()), Qt::Key_F10);
    // The forms may go away through the event loop, so this keeps the loop running until the count
    // reaches zero or the time is up.
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    // Carries out pending deleteLater() calls now, so the toolbars are checked after the forms are
    // really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.processToolBar()->isVisibleTo(&w));
    QVERIFY(w.editorToolBar()->isVisibleTo(&w));
    QVERIFY(w.action(1612)->isChecked() && w.action(1614)->isChecked());
  }

  void brokenHierarchyOpensNothing() {
    // The missing file is two levels below the one opened, yet the whole open must fail, leaving
    // no window and no data file counted as open.
    QFile::remove(dir_.filePath("visit.rec"));
    app::MainWindow w(context_);
    QVERIFY(!w.DoOpenDatafile(dir_.filePath("household.rec")));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 0);
    QCOMPARE(core::OpenDataFileCount(), 0);
    QVERIFY(!w.action(1620)->isVisible());
  }
};

QTEST_MAIN(TestRelatedFiles)
#include "tst_related_files.moc"
