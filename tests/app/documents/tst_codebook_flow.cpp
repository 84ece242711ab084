// The codebook from the window: its dialog offers what the codebook uses,
// and the report describes the fields in data file order.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/documents/codebook_flow.h"
#include "app/editor/editor_window.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"
#include "core/values/values.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra::app;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;

// Makes a sample data file, runs the codebook command on it with scripted callbacks in place of
// real dialogs, and checks the result twice. Field names read straight from the data file give the
// expected order. The plain report in the new editor window must show the same names in the same
// order, and so must the HTML page saved from that window. The window can save the page only after
// the command has filled it, so the steps build on each other.
class TestCodebookFlow : public QObject {
  Q_OBJECT

 private slots:
  void dialogAndFieldOrder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rec = dir.filePath(QStringLiteral("sample.rec"));
    ScriptedInteraction ui;
    core::SampleOptions sample;
    sample.records = 30;
    QVERIFY(core::WriteSampleDataFile(ui, PathFromQt(rec), sample));
    QStringList names;
    {
      // Question fields are left out because the report is expected to list only the others.
      auto df = core::NewDataFileInfo();
      df->RecFileName = PathFromQt(rec);
      df->IsReadOnly = true;
      QVERIFY(core::OpenDataFile(ui, *df));
      for (const auto& f : df->FieldList)
        if (f->Felttype != core::ftQuestion) names << ToQt(core::Trim(f->FName));
    }
    QVERIFY(names.size() > 5);

    Settings settings;
    std::vector<std::unique_ptr<EditorWindow>> editors;
    DocFlowContext context;
    context.ui = &ui;
    context.settings = &settings;
    context.askDataFile = [&](const QString&, const QString&, const QString&) { return rec; };
    context.newEditor = [&] {
      editors.push_back(std::make_unique<EditorWindow>(ui));
      return editors.back().get();
    };
    context.runDialog = [&](QDialog& d) {
      // The checks sit in an inner lambda without a result because a failing QCOMPARE does a plain
      // return, which the outer lambda, returning bool, could not compile. After a failure OK is
      // still clicked, so the test has to ask currentTestFailed() later.
      [&] {
        QCOMPARE(d.windowTitle(), QStringLiteral("CODEBOOK"));
        for (const char* name : {"SkipDeletedCheck", "UseFilterCheck", "FilterEdit"})
          QVERIFY2(d.findChild<QWidget*>(name)->isHidden(), name);
      }();
      QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
      return d.result() == QDialog::Accepted;
    };
    QVERIFY(CodebookCommand(context));
    if (QTest::currentTestFailed()) return;
    QVERIFY(!editors.empty());
    const QString report = QString::fromLatin1(editors.back()->text().c_str());
    QStringList titles;
    // The blank and dash must follow the name directly, so a line for AGEGROUP does not count as
    // AGE. Names are collected in report order, which makes the comparison below catch missing,
    // repeated and swapped fields.
    for (const QString& line : report.split(QStringLiteral("\r\n")))
      for (const QString& name : names)
        if (line.startsWith(name + QStringLiteral(" -"))) titles << name;
    QCOMPARE(titles, names);

    // Saved as a web page, the codebook links every field in data file order.
    EditorWindow& window = *editors.back();
    QVERIFY(window.hasDocumentMaker());
    QString opened;
    window.openDocument = [&opened](const QString& file) { opened = file; };
    const QString page = dir.filePath(QStringLiteral("codebook.html"));
    QVERIFY(window.saveDocument(quendra::reports::render::DocumentFormat::Html, page));
    QCOMPARE(opened, page);
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    qsizetype at = 0;
    for (int i = 0; i < names.size(); ++i) {
      // Each search starts at the previous hit, so a field placed too early on the page gives -1
      // and fails.
      at = html.indexOf(QStringLiteral("<h3 id=\"field-%1\">%2").arg(i + 1).arg(names[i]), at);
      QVERIFY2(at > 0, qPrintable(names[i]));
    }
  }
};

QTEST_MAIN(TestCodebookFlow)
#include "tst_codebook_flow.moc"
