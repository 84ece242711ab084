// The import dialog and the import, append and merge flows driven through
// their windows: which options each kind shows, a text import with chosen
// options, a merge into C, every .dta this program writes read back, and
// refused input shown as a message.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/doc_flow_context.h"
#include "app/common/qt_text.h"
#include "app/common/select_files_form.h"
#include "app/editor/editor_window.h"
#include "app/exchange/append_merge_flow.h"
#include "app/exchange/dbase_import_flow.h"
#include "app/exchange/import_form.h"
#include "app/exchange/merge_form.h"
#include "app/exchange/stata_import_flow.h"
#include "app/exchange/text_import_flow.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/run_export.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra;
using app::ImportKind;
using app::TImportForm;
using quendra::testing::ScriptedInteraction;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Every record of a data file, each as its trimmed values.
std::vector<std::vector<std::string>> Records(const QString& path, std::vector<std::string>* names = nullptr) {
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = app::PathFromQt(path);
  df->IsReadOnly = true;
  std::vector<std::vector<std::string>> rows;
  if (!core::OpenDataFile(ui, *df)) return rows;
  if (names)
    for (const auto& f : df->FieldList) names->push_back(core::Trim(f->FName));
  auto in = core::RecReader::Open(*df);
  while (in && core::ReadNextRecord(*df, *in)) {
    std::vector<std::string> row;
    for (const auto& f : df->FieldList) row.push_back(core::Trim(f->FFieldText));
    rows.push_back(row);
  }
  return rows;
}

bool Shows(const ScriptedInteraction& ui, const std::string& part) {
  for (const auto& m : ui.messages)
    if (m.text.find(part) != std::string::npos) return true;
  return false;
}

// A data file B beside the visits fixture: ID and TOWN.
QByteArray TownsRec() {
  QByteArray rec = "2 1 Filelabel: Towns\r\n"
                   "#ID            1   1  30   5   1   0   4 112 ID\r\n"
                   "_TOWN          1   2  30   8   2   1  20 112 Town\r\n";
  for (auto [id, town] : {std::pair{1, "Oslo"}, {4, "Bergen"}, {9, "Tromso"}})
    rec += QByteArray::number(id).rightJustified(4, ' ') + QByteArray(town).leftJustified(20, ' ') + "!\r\n";
  return rec;
}


// Writes a .dta with pandas (the frame's columns id and name); false when
// python3 failed, its error in `why`.
bool PandasDta(const QString& file, int version, QString* why) {
  QProcess python;
  const QString program =
      QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
  python.start(program, {QStringLiteral("-c"),
                         QStringLiteral("import sys, pandas\n"
                                        "pandas.DataFrame({'id': [1, 3, 5], 'name': ['Ann', 'Cecilia', '']})"
                                        ".to_stata(sys.argv[1], write_index=False, version=int(sys.argv[2]))\n"),
                         file, QString::number(version)});
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    *why = QString::fromUtf8(python.readAllStandardError());
    return false;
  }
  return true;
}

}  // namespace

class TestImportForm : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  app::DocFlowContext context(ScriptedInteraction& ui, std::function<bool(QDialog&)> dialog) {
    app::DocFlowContext c;
    c.ui = &ui;
    c.runDialog = std::move(dialog);
    return c;
  }

 private slots:
  void init() {
    for (ImportKind k : {ImportKind::Text, ImportKind::DBase, ImportKind::Stata}) app::LastImportChoices(k) = {};
  }

  // Each kind shows its own options: the text group and the questionnaire
  // only for text, the date style only for dBase.
  void optionsByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("dbase");
    QTest::addColumn<QString>("caption");
    QTest::newRow("text") << 0 << true << false << "Import from text file";
    QTest::newRow("dbase") << 1 << false << true << "Import from dBase";
    QTest::newRow("stata") << 3 << false << false << "Import from Stata";
  }
  void optionsByKind() {
    QFETCH(int, kind);
    QFETCH(bool, text);
    QFETCH(bool, dbase);
    QFETCH(QString, caption);
    ScriptedInteraction ui;
    TImportForm form(ui, static_cast<ImportKind>(kind));
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.findChild<QGroupBox*>("TextGroup")->isVisibleTo(&form), text);
    QCOMPARE(form.findChild<QLineEdit*>("QesFileEdit")->isVisibleTo(&form), text);
    QCOMPARE(form.findChild<QGroupBox*>("DBaseGroup")->isVisibleTo(&form), dbase);
    QVERIFY(form.findChild<QLineEdit*>("ImportFileEdit")->isVisibleTo(&form));
    if (dbase) QVERIFY(form.findChild<QRadioButton*>("EuDateFormatCheck")->isChecked());
    if (text) {
      // Defaults, and fixed format switching off the delimiter and quotes.
      const exchange::TextImportOptions o = form.choices().text;
      QCOMPARE(o.delimiter, ';');
      QCOMPARE(o.dateSeparator, '/');
      QVERIFY(o.zeroPrefix && o.fourDigitYears && !o.skipFirstLine && !o.fixedFormat);
      QVERIFY(o.quotes == exchange::TextQuotes::TextFields);
      form.findChild<QRadioButton*>("FixFormatCheck")->setChecked(true);
      QVERIFY(!form.findChild<QComboBox*>("DelimiterCombo")->isEnabled());
      QVERIFY(!form.findChild<QRadioButton*>("AllQuotesCheck")->isEnabled());
      form.findChild<QRadioButton*>("DelFormatCheck")->setChecked(true);
      QVERIFY(form.findChild<QComboBox*>("DelimiterCombo")->isEnabled());
    }
  }

  void leavingImportFileProposesNames() {
    ScriptedInteraction ui;
    TImportForm form(ui, ImportKind::Text);
    QTest::keyClicks(form.findChild<QLineEdit*>("ImportFileEdit"), path("survey.txt"));
    form.proposeNames();
    QCOMPARE(form.choices().dataFile, path("survey.rec"));
    QCOMPARE(form.choices().qesFile, path("survey.qes"));
  }

  // Options chosen in the dialog reach the import: "Other" delimiter |, no
  // quotes, first line ignored, year-first dates with "-" as separator.
  void textImportWithChosenOptions() {
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/import/people.qes"), path("people.qes")));
    Write(path("people.txt"),
          "PERSON|NAME|SEX|BORN|WEIGHT|AGE|CODE\r\n"
          "1|Hansen, K|t|1980-02-01|70.5|40|AB\r\n"
          "2|\"Quoted\"|0|2004-12-31||7|\r\n");
    ScriptedInteraction ui;
    ui.texts.push_back(std::string("People"));
    bool seen = false;
    auto c = context(ui, [&](QDialog& d) -> bool {
      auto& form = dynamic_cast<TImportForm&>(d);
      QTest::keyClicks(form.findChild<QLineEdit*>("ImportFileEdit"), path("people.txt"));
      form.proposeNames();
      auto* combo = form.findChild<QComboBox*>("DelimiterCombo");
      combo->setCurrentIndex(combo->findText("Other"));
      QTest::keyClick(combo, '|');
      seen = form.delimiter() == '|';
      form.findChild<QRadioButton*>("NoQuotesCheck")->setChecked(true);
      form.findChild<QCheckBox*>("IgnoreFirstLineCheck")->setChecked(true);
      form.findChild<QComboBox*>("DateFormatCombo")->setCurrentIndex(2);
      auto* sep = form.findChild<QLineEdit*>("DateSepEdit");
      sep->clear();
      QTest::keyClicks(sep, "-");
      QTest::mouseClick(form.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
      return form.result() == QDialog::Accepted;
    });
    QVERIFY(app::ImportTextCommand(c));
    QVERIFY(seen);
    std::vector<std::string> names;
    const auto rows = Records(path("people.rec"), &names);
    QCOMPARE(names, (std::vector<std::string>{"PERSON", "NAME", "SEX", "BORN", "WEIGHT", "AGE", "CODE"}));
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0], (std::vector<std::string>{"1", "Hansen, K", "Y", "01/02/1980", "70.5", "40", "AB"}));
    QCOMPARE(rows[1], (std::vector<std::string>{"2", "\"Quoted\"", "N", "31/12/2004", "", "7", ""}));
    QVERIFY(Shows(ui, "2 records were imported"));

    // The choices are kept for the next import in this run.
    TImportForm again(ui, ImportKind::Text);
    QCOMPARE(again.delimiter(), '|');
    QCOMPARE(again.choices().dataFile, path("people.rec"));
    QVERIFY(again.findChild<QCheckBox*>("IgnoreFirstLineCheck")->isChecked());
    QCOMPARE(again.findChild<QComboBox*>("DateFormatCombo")->currentText(), QStringLiteral("ymd"));
  }

  // A questionnaire with errors: its error log opens in an editor, and no data file is made.
  void questionnaireErrorsOpenTheLog() {
    Write(path("bad.qes"), "Weight ##.\r\n");
    Write(path("bad.txt"), "1\r\n");
    ScriptedInteraction ui;
    QList<app::EditorWindow*> editors;
    auto c = context(ui, [this](QDialog& d) {
      d.findChild<QLineEdit*>("ImportFileEdit")->setText(path("bad.txt"));
      d.findChild<QLineEdit*>("DatafileEdit")->setText(path("bad.rec"));
      d.findChild<QLineEdit*>("QesFileEdit")->setText(path("bad.qes"));
      d.accept();
      return d.result() == QDialog::Accepted;
    });
    c.newEditor = [&] {
      editors << new app::EditorWindow(ui);
      return editors.back();
    };
    QVERIFY(!app::ImportTextCommand(c));
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors[0]->fileName(), app::Tr(20412));
    QVERIFY(editors[0]->text().find("line 1") != std::string::npos);
    QVERIFY(!QFile::exists(path("bad.rec")));
    qDeleteAll(editors);
  }

  // Names the dialog refuses: each shows one message and keeps it open.
  void refusedNames_data() {
    QTest::addColumn<QString>("importFile");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "nothere.txt" << "out.rec" << "does not exist";
    QTest::newRow("wrong extension") << "people.qes" << "out.txt" << "must have the extension .REC";
    QTest::newRow("no data file") << "people.qes" << "" << "Please enter a name for the data file";
    QTest::newRow("same file") << "people.rec" << "people" << "must differ";
  }
  void refusedNames() {
    QFETCH(QString, importFile);
    QFETCH(QString, dataFile);
    QFETCH(QString, message);
    Write(path("people.qes"), "Id #\r\n");
    Write(path("people.rec"), "");
    ScriptedInteraction ui;
    TImportForm form(ui, ImportKind::DBase);
    form.findChild<QLineEdit*>("ImportFileEdit")->setText(path(importFile.toLatin1().constData()));
    if (!dataFile.isEmpty()) form.findChild<QLineEdit*>("DatafileEdit")->setText(path(dataFile.toLatin1().constData()));
    form.accept();
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QVERIFY2(Shows(ui, message.toStdString()), ui.messages[0].text.c_str());
  }

  // An existing data file is replaced only after Yes; No keeps the dialog open.
  void existingDataFileAsks() {
    Write(path("t.dbf"), "x");
    Write(path("t.rec"), "keep");
    ScriptedInteraction ui;
    ui.answers = {core::mbNo, core::mbYes};
    TImportForm form(ui, ImportKind::DBase);
    form.findChild<QLineEdit*>("ImportFileEdit")->setText(path("t.dbf"));
    form.findChild<QLineEdit*>("DatafileEdit")->setText(path("t"));
    form.accept();
    QVERIFY(form.result() != QDialog::Accepted);
    QVERIFY(Shows(ui, "already exists."));
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.choices().dataFile, path("t.rec"));
  }

  // The date style chosen in the dialog decides the order of imported dates.
  void dbaseDatesInChosenStyle() {
    QByteArray dbf(32, '\0');
    dbf[0] = 3;
    dbf[4] = 1;             // one record
    dbf[8] = 32 + 32 + 1;   // header size
    dbf[10] = 1 + 8;        // record size: deletion flag and one date
    QByteArray column(32, '\0');
    column.replace(0, 4, "BORN");
    column[11] = 'D';
    column[16] = 8;
    dbf += column + '\r' + " 20040605";
    Write(path("born.dbf"), dbf);
    ScriptedInteraction ui;
    auto c = context(ui, [this](QDialog& d) {
      d.findChild<QLineEdit*>("ImportFileEdit")->setText(path("born.dbf"));
      d.findChild<QLineEdit*>("DatafileEdit")->setText(path("born.rec"));
      d.findChild<QRadioButton*>("USDateFormatcheck")->setChecked(true);
      d.accept();
      return d.result() == QDialog::Accepted;
    });
    QVERIFY(app::ImportDBaseCommand(c));
    QCOMPARE(Records(path("born.rec")), (std::vector<std::vector<std::string>>{{"06/05/2004"}}));
    QVERIFY(app::LastImportChoices(ImportKind::DBase).dates == exchange::DBaseDateStyle::American);
  }

  // A table that is no dBase file: the message, and nothing under the name.
  void unreadableTableShowsMessage() {
    Write(path("bad.dbf"), QByteArray("0not a table at all").leftJustified(64, ' '));
    ScriptedInteraction ui;
    auto c = context(ui, [this](QDialog& d) {
      d.findChild<QLineEdit*>("ImportFileEdit")->setText(path("bad.dbf"));
      d.findChild<QLineEdit*>("DatafileEdit")->setText(path("bad.rec"));
      d.accept();
      return d.result() == QDialog::Accepted;
    });
    QVERIFY(!app::ImportDBaseCommand(c));
    QVERIFY(Shows(ui, "is not a dBase III or IV file"));
    QVERIFY(!QFile::exists(path("bad.rec")));
  }

  // Merge by ID through both dialogs: C holds A's records (the deleted ones
  // left out) with B's TOWN where the key matches; a first try naming C like
  // A is refused with a message and the dialog stays open.
  void mergeThroughTheWindow() {
    QFile::remove(path("visits.rec"));
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/tools/visits.rec"), path("visits.rec")));
    QFile(path("visits.rec")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Write(path("towns.rec"), TownsRec());
    ScriptedInteraction ui;
    app::DocFlowContext c;
    c.ui = &ui;
    c.runSelectFiles = [this](app::TSelectFilesForm& f) {
      f.setFirstName(path("visits.rec"));
      f.setSecondName(path("towns.rec"));
      f.accept();
      return f.result() == QDialog::Accepted;
    };
    bool refused = false;
    QStringList seen;
    c.runDialog = [&](QDialog& d) -> bool {
      auto& form = dynamic_cast<app::TMergeForm&>(d);
      auto* ok = form.findChild<QPushButton*>("OKBtn");
      seen << ok->text();
      form.setMergePage(true);
      seen << ok->text();
      auto* keys = form.findChild<QListWidget*>("FieldSelectList1");
      seen << QString::number(keys->count());  // ID is the only field both files have
      auto* result = form.findChild<QLineEdit*>("ResultFileEdit");
      result->setText(path("joined"));
      QTest::mouseClick(ok, Qt::LeftButton);
      if (!Shows(ui, "Please select one or more key fields")) return false;
      keys->item(0)->setCheckState(Qt::Checked);
      result->setText(path("VISITS"));  // A, in another letter case
      QTest::mouseClick(ok, Qt::LeftButton);
      refused = form.result() != QDialog::Accepted && Shows(ui, "The three data files must be DIFFERENT files");
      result->setText(path("joined"));
      QTest::mouseClick(ok, Qt::LeftButton);
      return form.result() == QDialog::Accepted;
    };
    QVERIFY(app::AppendMergeCommand(c));
    QVERIFY(refused);
    QCOMPARE(seen, (QStringList{"Append", "Merge", "1"}));
    std::vector<std::string> names;
    const auto rows = Records(path("joined.rec"), &names);
    QCOMPARE(names, (std::vector<std::string>{"ID", "NAME", "AGE", "WEIGHT", "SEX", "TOWN"}));
    // A's records 2 and 4 are marked deleted: 4 has a partner in B, but no record.
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0], (std::vector<std::string>{"1", "Ann", "34", "61.50", "Y", "Oslo"}));
    QCOMPARE(rows[1].front(), std::string("3"));
    QCOMPARE(rows[1].back(), std::string(""));
    QCOMPARE(rows[2].front(), std::string("5"));
    QVERIFY(Shows(ui, "Merged and saved as:"));
    QVERIFY(QFile::exists(path("joined.not")));
  }

  // Import > Stata reads back every .dta the export writes (versions 4, 6, 7
  // and 8 by the classic writer, format 118 for Stata 14 and later) and what
  // pandas writes as 114, 117 and 118: the reader is chosen by the file's
  // first bytes.
  void stataImportReadsEveryWrittenFormat_data() {
    QTest::addColumn<int>("kind");  // an ExportKind, or 0 for pandas
    QTest::addColumn<int>("version");
    QTest::newRow("export version 4") << int(exchange::ExportKind::Stata) << 4;
    QTest::newRow("export version 6") << int(exchange::ExportKind::Stata) << 6;
    QTest::newRow("export version 7") << int(exchange::ExportKind::Stata) << 7;
    QTest::newRow("export version 8") << int(exchange::ExportKind::Stata) << 8;
    QTest::newRow("export Stata 14 (118)") << int(exchange::ExportKind::Dta118) << 0;
    QTest::newRow("pandas 114") << 0 << 114;
    QTest::newRow("pandas 117") << 0 << 117;
    QTest::newRow("pandas 118") << 0 << 118;
  }
  void stataImportReadsEveryWrittenFormat() {
    QFETCH(int, kind);
    QFETCH(int, version);
    const QString dta = path("written.dta"), rec = path("written.rec");
    QFile::remove(dta);
    QFile::remove(rec);
    QFile::remove(path("written.chk"));
    if (kind == 0) {
      QString why;
      QVERIFY2(PandasDta(dta, version, &why), qPrintable(why));
    } else {
      ScriptedInteraction exportUi;
      auto df = core::NewDataFileInfo();
      df->RecFileName = QUENDRA_FIXTURES "/tools/visits.rec";
      df->IsReadOnly = true;
      QVERIFY(core::OpenDataFile(exportUi, *df));
      exchange::ExportOptions options = exchange::DefaultExportOptions(*df, exchange::ExportKind(kind));
      options.outputFile = app::PathFromQt(dta);
      options.stataVersion = version;
      QCOMPARE(int(exchange::RunExport(exportUi, *df, exchange::ExportKind(kind), options).status),
               int(exchange::ExportStatus::Exported));
    }
    ScriptedInteraction ui;
    ui.answers = {core::mbYes};  // a check file, if asked
    auto c = context(ui, [&](QDialog& d) {
      d.findChild<QLineEdit*>("ImportFileEdit")->setText(dta);
      d.findChild<QLineEdit*>("DatafileEdit")->setText(rec);
      d.accept();
      return d.result() == QDialog::Accepted;
    });
    std::vector<std::string> shown;
    const bool imported = app::ImportStataCommand(c);
    for (const auto& m : ui.messages) shown.push_back(m.text);
    QVERIFY2(imported, shown.empty() ? "no message" : shown.back().c_str());
    // The visits fixture without its deleted records 2 and 4.
    std::vector<std::vector<std::string>> idAndName;
    for (const auto& row : Records(rec)) idAndName.push_back({row.at(0), row.at(1)});
    QCOMPARE(idAndName, (std::vector<std::vector<std::string>>{{"1", "Ann"}, {"3", "Cecilia"}, {"5", ""}}));
  }

  // A .dta of a format it cannot read is refused naming that format and the
  // ones it reads; a file that is no .dta at all names them too. Nothing is
  // left under the data file's name.
  void stataImportRefusesNamingReadableFormats_data() {
    QTest::addColumn<QByteArray>("bytes");  // empty: pandas writes format 119
    QTest::addColumn<QString>("message");
    QTest::newRow("pandas 119") << QByteArray()
                                << "is a Stata file of a version this program cannot read (format 119). "
                                   "It reads formats 105 to 118.";
    QTest::newRow("format 104") << QByteArray("\x68\x02\x01\x00", 4) + QByteArray(200, '\0')
                                << "is a Stata file of a version this program cannot read (format 104). "
                                   "It reads formats 105 to 118.";
    QTest::newRow("release 120") << QByteArray("<stata_dta><header><release>120</release>") + QByteArray(200, '\0')
                                 << "is a Stata file of a version this program cannot read (format 120). "
                                    "It reads formats 105 to 118.";
    QTest::newRow("no Stata file") << QByteArray("xyz") << "is not a Stata data file. It reads formats 105 to 118.";
  }
  void stataImportRefusesNamingReadableFormats() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString dta = path("refused.dta"), rec = path("refused.rec");
    QFile::remove(dta);
    if (bytes.isEmpty()) {
      QString why;
      QVERIFY2(PandasDta(dta, 119, &why), qPrintable(why));
    } else {
      Write(dta, bytes);
    }
    ScriptedInteraction ui;
    auto c = context(ui, [&](QDialog& d) {
      d.findChild<QLineEdit*>("ImportFileEdit")->setText(dta);
      d.findChild<QLineEdit*>("DatafileEdit")->setText(rec);
      d.accept();
      return d.result() == QDialog::Accepted;
    });
    QVERIFY(!app::ImportStataCommand(c));
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QCOMPARE(ui.messages[0].kind, core::MsgKind::Error);
    QVERIFY2(Shows(ui, message.toStdString()), ui.messages[0].text.c_str());
    QVERIFY(!QFile::exists(rec));
  }

  // A fourth key is refused as it is ticked.
  void atMostThreeKeys() {
    ScriptedInteraction ui;
    app::TMergeForm form(ui, {"a.rec", 4, 1}, {"b.rec", 4, 1}, {"K1", "K2", "K3", "K4"});
    auto* keys = form.findChild<QListWidget*>("FieldSelectList1");
    for (int i = 0; i < 4; ++i) keys->item(i)->setCheckState(Qt::Checked);
    QCOMPARE(keys->item(3)->checkState(), Qt::Unchecked);
    QVERIFY(Shows(ui, "A maximum of 3 can be selected."));
    form.setMergePage(true);
    QCOMPARE(form.request().keyFields.size(), std::size_t(3));
  }
};

QTEST_MAIN(TestImportForm)
#include "tst_import_form.moc"
