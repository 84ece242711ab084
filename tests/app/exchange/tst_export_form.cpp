// The export dialog in its modes and the export, structure and list flows,
// driven through their hooks with a scripted user.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/editor/editor_text_edit.h"
#include "app/editor/editor_window.h"
#include "app/exchange/export_flow.h"
#include "app/exchange/export_form.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "support/scripted_interaction.h"

using quendra::app::EditorWindow;
using quendra::app::ExportFlowContext;
using quendra::app::TExportForm;
using quendra::exchange::ExportKind;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;

// The tests share one sample data file, written and opened once, and read it through the forms and
// flows. What a test exports lands beside it in the same directory, so a test that checks for a
// file may first have to remove an older one.
class TestExportForm : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString rec_;
  // Shared by the form tests, so its messages pile up from one to the next. A test that counts
  // them clears the list first. The flow tests use an interaction of their own.
  ScriptedInteraction ui_;
  // Holds one current record at a time; reading another replaces the field texts and the deleted
  // mark.
  std::unique_ptr<core::TDatafileInfo> df_;

  QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

  // "ID|AGE|NAME" of every record the export takes (deleted ones are skipped).
  QStringList expectedRows() {
    QStringList rows;
    // Record numbers start at 1 and the last one is included.
    for (std::int32_t r = 1; r <= df_->NumRecords; ++r) {
      core::ReadRecord(ui_, *df_, r);
      if (df_->CurRecDeleted) continue;
      QStringList cells;
      // Looping over the names on the outside fixes the order as ID, AGE, NAME, wherever the
      // fields stand in the file. Names and values are trimmed before use, and the text is turned
      // from code page 1252 into UTF-8 to match what the Python readers print.
      for (const char* name : {"ID", "AGE", "NAME"})
        for (const auto& f : df_->FieldList)
          if (core::Trim(f->FName) == name) cells << QString::fromStdString(core::Cp1252ToUtf8(core::Trim(f->FFieldText)));
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  // Every form starts from the default options of its kind, so no test inherits choices made in
  // another.
  std::unique_ptr<TExportForm> form(ExportKind kind) {
    auto o = quendra::exchange::DefaultExportOptions(*df_, kind);
    return std::make_unique<TExportForm>(ui_, kind, *df_, o);
  }

 private slots:
  // Runs once, before all the tests. The 40 records set here are counted again in the structure
  // report further down, so the two must change together.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    rec_ = path("sample.rec");
    core::SampleOptions options;
    options.records = 40;
    QVERIFY(core::WriteSampleDataFile(ui_, quendra::app::PathFromQt(rec_), options));
    df_ = core::NewDataFileInfo();
    df_->RecFileName = quendra::app::PathFromQt(rec_);
    // Set before opening: the flows open the same file again by its path while this one stays
    // open.
    df_->IsReadOnly = true;
    QVERIFY(core::OpenDataFile(ui_, *df_));
  }

  // Qt Test runs modes() once for each row. The file column tells whether the page for the output
  // file shows: reports go to an editor window and need no file name, exports do. Groups are named
  // by their object names in the form.
  void modes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("text") << int(ExportKind::Text) << quendra::app::Tr(25600) << true
                          << QStringList{"TextGroup"} << QStringList{"StataGroup", "ListGroup", "CodebookGroup"};
    QTest::newRow("stata") << int(ExportKind::Stata) << quendra::app::Tr(25606) << true
                           << QStringList{"StataGroup"} << QStringList{"TextGroup", "ListGroup", "CodebookGroup"};
    QTest::newRow("new data file") << int(ExportKind::DataFile) << quendra::app::Tr(25646) << true << QStringList{}
                                   << QStringList{"TextGroup", "StataGroup", "ListGroup", "CodebookGroup"};
    QTest::newRow("list") << int(ExportKind::ListData) << QStringLiteral("List data of sample.rec") << false
                          << QStringList{"ListGroup"} << QStringList{"TextGroup", "StataGroup", "CodebookGroup"};
    for (ExportKind native : {ExportKind::Sav, ExportKind::Dta118, ExportKind::Xpt, ExportKind::Xlsx}) {
      // The native files have no options of their own: only the records page.
      QTest::newRow(quendra::app::FindNativeExport(native)->menu)
          << int(native) << QString::fromUtf8(quendra::app::FindNativeExport(native)->caption) << true << QStringList{}
          << QStringList{"TextGroup", "StataGroup", "ListGroup", "CodebookGroup"};
    }
    QTest::newRow("codebook") << int(ExportKind::Codebook) << QStringLiteral("CODEBOOK") << false
                              << QStringList{"CodebookGroup"} << QStringList{"TextGroup", "StataGroup", "ListGroup"};
  }

  // The records page offers only what the report or file of its kind honours:
  // the codebook always leaves deleted records out and takes no filter.
  void recordControls_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    // The range controls are common to the kinds below; what differs is the deleted-records box
    // and the filter.
    const QStringList all{"AllRecordsCheck", "SelRecordsCheck", "FromRecEdit", "ToRecEdit"};
    QTest::newRow("text") << int(ExportKind::Text)
                          << all + QStringList{"SkipDeletedCheck", "UseFilterCheck", "FilterEdit"} << QStringList{};
    QTest::newRow("list") << int(ExportKind::ListData) << all + QStringList{"UseFilterCheck", "FilterEdit"}
                          << QStringList{"SkipDeletedCheck"};
    QTest::newRow("codebook") << int(ExportKind::Codebook) << all
                              << QStringList{"SkipDeletedCheck", "UseFilterCheck", "FilterEdit"};
  }

  void recordControls() {
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    auto f = form(ExportKind(kind));
    // The form is never shown here, so isVisible() would be false for every control. isHidden() is
    // true only for those the form hid itself. A renamed control makes findChild return null and
    // the test crash.
    for (const QString& name : shown) QVERIFY2(!f->findChild<QWidget*>(name)->isHidden(), qPrintable(name));
    for (const QString& name : hidden) QVERIFY2(f->findChild<QWidget*>(name)->isHidden(), qPrintable(name));
  }

  void modes() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(bool, file);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    auto f = form(ExportKind(kind));
    QCOMPARE(f->windowTitle(), caption);
    // Asks whether the group would show if the form did, so a hidden parent between the two counts
    // as well.
    QCOMPARE(f->findChild<QGroupBox*>("FileGroup")->isVisibleTo(f.get()), file);
    for (const QString& name : shown) QVERIFY2(!f->findChild<QGroupBox*>(name)->isHidden(), qPrintable(name));
    for (const QString& name : hidden) QVERIFY2(f->findChild<QGroupBox*>(name)->isHidden(), qPrintable(name));
    // Every data field is listed and ticked.
    auto* list = f->findChild<QListWidget*>("FieldCheckList");
    // The number of data fields in the sample file; it has to follow any change to the sample.
    QCOMPARE(list->count(), 20);
    QCOMPARE(f->options().fields.size(), std::size_t(20));
  }

  void controlsFillTheOptions() {
    auto f = form(ExportKind::Text);
    // The key is added behind the 1 already in the field, which is why the option reads 15 below
    // and not 5.
    QTest::keyClicks(f->findChild<QLineEdit*>("FromRecEdit"), "5");
    QTest::keyClicks(f->findChild<QLineEdit*>("FilterEdit"), "(AGE>1)");
    auto o = f->options();
    QVERIFY(!o.allRecords);  // typing a range chooses it
    QCOMPARE(o.fromRecord, std::string("15"));
    QVERIFY(o.useFilter);    // typing a filter ticks it
    QCOMPARE(o.filterText, std::string("(AGE>1)"));

    auto* combo = f->findChild<QComboBox*>("FieldSepCombo");
    // The third entry is the tab.
    combo->setCurrentIndex(2);
    QCOMPARE(f->separator(), '\t');
    combo->setCurrentText(QStringLiteral("Other"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Other")));
    // With Other chosen, the next key pressed on the combo becomes the separator, and the combo
    // shows it between blanks.
    QTest::keyClick(combo, '|');
    QCOMPARE(f->separator(), '|');
    QCOMPARE(combo->currentText(), QStringLiteral(" | "));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Other")));
    // Escape gives up the choice of a key and falls back to the semicolon, not to the bar chosen
    // just before.
    QTest::keyClick(combo, Qt::Key_Escape);
    QCOMPARE(f->separator(), ';');
  }

  // Each refusal leaves the result at Rejected, its value from the start, and gives a message. The
  // same form is then corrected and tried again, as a user would do.
  void okValidatesAndStaysOpen() {
    auto f = form(ExportKind::Text);
    f->show();
    // Unticks every field, and an export without fields is refused.
    QTest::mouseClick(f->findChild<QPushButton*>("NoneBtn"), Qt::LeftButton);
    ui_.messages.clear();
    f->accept();
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QCOMPARE(ui_.messages.size(), std::size_t(1));
    QCOMPARE(ui_.messages[0].text, core::GetText(25632));

    QTest::mouseClick(f->findChild<QPushButton*>("AllBtn"), Qt::LeftButton);
    // A name with another extension is refused with a message naming the one expected, not
    // silently changed.
    f->findChild<QLineEdit*>("ExportFilenameEdit")->setText(path("out.csv"));
    f->accept();
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QCOMPARE(ui_.messages.back().text, core::Format(core::GetText(25636), {".TXT"}));

    // A name without an extension is completed instead: out becomes out.TXT.
    f->findChild<QLineEdit*>("ExportFilenameEdit")->setText(path("out"));
    f->accept();
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(f->options().outputFile, quendra::app::PathFromQt(path("out.TXT")));
  }

  // The label follows the width as it is typed, but only OK refuses a width that leaves no room
  // for the data columns.
  void listDimensions() {
    auto f = form(ExportKind::ListData);
    f->show();
    auto* width = f->findChild<QLineEdit*>("WidthEdit");
    width->setText(QStringLiteral("80"));
    QCOMPARE(f->columnWidthText(), QStringLiteral("Width of data columns: 14"));
    width->setText(QStringLiteral("40"));
    QCOMPARE(f->columnWidthText(), QStringLiteral("Warning: Width of data columns is too narrow (0)"));
    ui_.messages.clear();
    f->accept();
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QCOMPARE(ui_.messages.back().text, core::GetText(25814));
    // With a single column the same width of 40 is enough, so the form now accepts.
    f->findChild<QSpinBox*>("ColEdit")->setValue(1);
    f->accept();
    QCOMPARE(f->result(), int(QDialog::Accepted));
  }

  void nativeMenuEntries() {
    QObject owner;
    std::vector<ExportKind> run;
    // Each action hands its own kind to the callback. Triggering them in order lets the two
    // comparisons below tie each menu text to the kind it starts.
    const QList<QAction*> actions =
        quendra::app::NativeExportActions(&owner, [&](ExportKind kind) { run.push_back(kind); });
    QCOMPARE(actions.size(), 4);
    QStringList texts;
    for (QAction* a : actions) {
      texts << a->text();
      a->trigger();
    }
    QCOMPARE(texts, (QStringList{"SPSS system file (.sav)", "Stata 14 and later (.dta)", "SAS transport file (.xpt)",
                                 "Excel workbook (.xlsx)"}));
    QCOMPARE(run, (std::vector<ExportKind>{ExportKind::Sav, ExportKind::Dta118, ExportKind::Xpt, ExportKind::Xlsx}));
  }

  // A native export run through the flow and read by its real consumer:
  // openpyxl for the workbook, pandas for the Stata 14 file.
  void nativeExportReadByConsumer_data() {
    // Each reader is a piece of Python that finds the file name in path and must leave a list
    // called records, one dictionary per record with lower-case field names. The test adds the
    // lines before and after it.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reader");
    QTest::newRow("xlsx by openpyxl")
        << int(ExportKind::Xlsx) << QStringLiteral("sample.xlsx")
        << QStringLiteral("import openpyxl\n"
                          "rows = list(openpyxl.load_workbook(path, read_only=True).active.iter_rows(values_only=True))\n"
                          "head = [str(c).lower() for c in rows[0]]\n"
                          "records = [dict(zip(head, r)) for r in rows[1:]]\n");
    // A missing number reaches pandas as NaN. It is turned into None so that it prints as an empty
    // cell, like a blank field in the expected rows. Value labels are left unconverted so that the
    // codes themselves are compared.
    QTest::newRow("dta 118 by pandas")
        << int(ExportKind::Dta118) << QStringLiteral("sample.dta")
        << QStringLiteral("import pandas, math\n"
                          "frame = pandas.read_stata(path, convert_categoricals=False)\n"
                          "frame.columns = [c.lower() for c in frame.columns]\n"
                          "records = [{k: (None if isinstance(v, float) and math.isnan(v) else v)"
                          " for k, v in r.items()} for r in frame.to_dict('records')]\n");
  }

  void nativeExportReadByConsumer() {
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QString, reader);
    ExportFlowContext context;
    ScriptedInteraction ui;
    quendra::app::Settings settings;
    context.ui = &ui;
    context.settings = &settings;
    // Answers the question for a data file with the sample. The export takes its name from it and
    // is written beside it: sample.rec gives sample.xlsx.
    context.askDataFile = [&](const QString&, const QString&) { return rec_; };
    QString seenTitle;
    // Accepts the form with its proposals untouched, so the default options are what gets tested.
    context.runExportForm = [&](TExportForm& form) {
      seenTitle = form.windowTitle();
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    // Without this, a file from an earlier run of the row could pass the check for existence.
    QFile::remove(path(qPrintable(file)));
    QVERIFY(quendra::app::ExportCommand(context, ExportKind(kind)));
    QCOMPARE(seenTitle, QString::fromUtf8(quendra::app::FindNativeExport(ExportKind(kind))->caption));
    QVERIFY(QFileInfo::exists(path(qPrintable(file))));
    QCOMPARE(ui.messages.back().kind, core::MsgKind::Information);

    // Whole numbers may come back as floats, so 34.0 is printed as 34 to match the text in the
    // data file. A field missing from the export raises a KeyError, and the script then ends with
    // an error.
    const QString script = QStringLiteral("import sys\npath = sys.argv[1]\n") + reader +
                           QStringLiteral("def cell(v):\n"
                                          "    if v is None: return ''\n"
                                          "    if isinstance(v, float) and v == int(v): return str(int(v))\n"
                                          "    return str(v)\n"
                                          "for r in records: print('|'.join(cell(r[k]) for k in ('id', 'age', 'name')))\n");
    QProcess python;
    // The system's Python is preferred, otherwise the one on the search path is used. It needs
    // openpyxl and pandas; without them the script fails and its error output becomes the test's
    // message.
    const QString program =
        QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    python.start(program, {QStringLiteral("-c"), script, path(qPrintable(file))});
    // Up to a minute. This is also false when the program could not be started at all.
    QVERIFY2(python.waitForFinished(60000), "python3 did not finish");
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    // Dropping empty parts removes the piece after the last line break. A record with three blank
    // cells still prints its two bars and is kept.
    QStringList rows = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Compares order and number as well as contents, so a deleted record that was exported would
    // show up here.
    QCOMPARE(rows, expectedRows());
  }

  // The flows run one after another on a single context, so the recent files, the open editors and
  // the exported files build up. Later steps rely on what earlier ones left behind.
  void flows() {
    QMdiArea mdi;
    quendra::app::Settings settings;
    // Values of the test's own, so that the check after the list flow can tell whether the width
    // survived the dialog.
    settings.ldWidth = 60;
    settings.ldCols = 2;
    ExportFlowContext context;
    ScriptedInteraction ui;
    context.ui = &ui;
    context.settings = &settings;
    std::vector<std::string> recent;
    context.addRecentFile = [&](const std::string& p) { recent.insert(recent.begin(), p); };
    context.askDataFile = [&](const QString&, const QString&) { return rec_; };
    // The new editor belongs to the MDI area, which keeps its windows in the order of creation.
    // The last subwindow is therefore the report made most recently.
    context.newEditor = [&] {
      auto* editor = new EditorWindow(ui);
      mdi.addSubWindow(editor)->show();
      return editor;
    };
    QString seenTitle;
    context.runExportForm = [&](TExportForm& form) {
      seenTitle = form.windowTitle();
      form.accept();
      return form.result() == QDialog::Accepted;
    };

    QVERIFY(quendra::app::ExportCommand(context, ExportKind::Text));
    QVERIFY(QFileInfo::exists(path("sample.txt")));
    QCOMPARE(ui.messages.back().kind, core::MsgKind::Information);
    QVERIFY(ui.messages.back().text.find("exported to") != std::string::npos);
    // A text export puts the data file it read at the front of the recent files. The export to a
    // new data file below puts the file it made there.
    QCOMPARE(recent.front(), quendra::app::PathFromQt(rec_));

    QVERIFY(quendra::app::ExportCommand(context, ExportKind::DataFile));
    QVERIFY(QFileInfo::exists(path("sample.new.rec")));
    // The checks are exported along with the data.
    QVERIFY(QFileInfo::exists(path("sample.new.chk")));
    QCOMPARE(recent.front(), quendra::app::PathFromQt(path("sample.new.rec")));

    QVERIFY(quendra::app::StructureCommand(context));
    auto* structure = qobject_cast<EditorWindow*>(mdi.subWindowList().back()->widget());
    QVERIFY(structure->text().find("Number of records:     40") != std::string::npos);
    // Unlike the list below, the structure report does not count as unsaved work.
    QVERIFY(!structure->isModified());

    QVERIFY(quendra::app::ListDataCommand(context));
    QCOMPARE(seenTitle, QStringLiteral("List data of sample.rec"));
    auto* list = qobject_cast<EditorWindow*>(mdi.subWindowList().back()->widget());
    QVERIFY(list->text().find("Observation 1  (record # 1)") != std::string::npos);
    QVERIFY(list->isModified());  // a report the user may want to keep
    QCOMPARE(settings.ldWidth, 60);

    // Both reports can be saved as a web page or a PDF, which then opens.
    QStringList opened;
    for (EditorWindow* report : {structure, list}) {
      QVERIFY(report->hasDocumentMaker());
      // Notes the name that would be opened, so no browser or PDF viewer is needed.
      report->openDocument = [&opened](const QString& file) { opened << file; };
    }
    QVERIFY(structure->saveDocument(quendra::reports::render::DocumentFormat::Html, path("structure.html")));
    QVERIFY(list->saveDocument(quendra::reports::render::DocumentFormat::Pdf, path("list.pdf")));
    // Each document is opened once, in the order of saving.
    QCOMPARE(opened, QStringList({path("structure.html"), path("list.pdf")}));
    QFile page(path("structure.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    QVERIFY(html.startsWith("<!DOCTYPE html>") && html.contains("</html>"));
    // The line found as plain text in the editor above becomes a table row here, its label and
    // value in separate cells.
    QVERIFY(html.contains("<td>Number of records:</td><td>40</td>"));
    QFile pdf(path("list.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with this mark; the contents are not looked at.
    QVERIFY(pdf.readAll().startsWith("%PDF-"));

    // A cancelled dialog exports nothing.
    context.runExportForm = [](TExportForm&) { return false; };
    // The first export of this test wrote this file, so it has to go before its absence can prove
    // anything.
    QFile::remove(path("sample.txt"));
    QVERIFY(!quendra::app::ExportCommand(context, ExportKind::Text));
    QVERIFY(!QFileInfo::exists(path("sample.txt")));
    for (QMdiSubWindow* w : mdi.subWindowList()) {
      // The list report is still marked as modified. Clearing the mark first lets the window close
      // with no unsaved text to ask about.
      qobject_cast<EditorWindow*>(w->widget())->textEdit()->document()->setModified(false);
      w->close();
    }
  }
};

// Supplies main() with the QApplication that the widgets need. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestExportForm)
#include "tst_export_form.moc"
