// The Document-menu report flows driven as a user would: validate (file pair,
// key list, options), count (files typed in, field) and codebook (file, checks).

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "app/common/select_files_form.h"
#include "app/common/settings.h"
#include "app/documents/codebook_flow.h"
#include "app/documents/count_flow.h"
#include "app/documents/validate_flow.h"
#include "app/editor/editor_window.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra::app;
using quendra::testing::ScriptedInteraction;

namespace {

// Drives the validate, count and codebook commands through their dialogs and reads the reports
// they leave in an editor window. Harness supplies the callbacks a command needs; a test fills in
// runSelectFiles or askDataFile where files must be chosen, and onDialog for what the user does
// before OK. The command then runs to its end in one call, and report() gives the text of the
// newest editor. Settings and messages stay in the Harness, so they can be checked afterwards.
QString Fixture(const char* name) { return QStringLiteral(QUENDRA_FIXTURES "/reports/") + QString::fromLatin1(name); }

// The callbacks capture this, so a Harness must stay where it was constructed. The editors are
// built with a reference to ui; ui is declared first and therefore destroyed after them.
struct Harness {
  ScriptedInteraction ui;
  Settings settings;
  std::vector<std::unique_ptr<EditorWindow>> editors;
  DocFlowContext context;
  std::function<void(QDialog&)> onDialog;
  Harness() {
    context.ui = &ui;
    context.settings = &settings;
    context.newEditor = [this] {
      editors.push_back(std::make_unique<EditorWindow>(ui));
      return editors.back().get();
    };
    // Runs onDialog first and then presses OK, which is either a button named OKBtn or the
    // standard button of a button box. A dialog that refuses OK keeps its result at Rejected, and
    // the command sees that as a cancel.
    context.runDialog = [this](QDialog& d) {
      if (onDialog) onDialog(d);
      if (auto* ok = d.findChild<QPushButton*>("OKBtn"))
        QTest::mouseClick(ok, Qt::LeftButton);
      else
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
      return d.result() == QDialog::Accepted;
    };
  }
  // Without an editor this is an empty string, so a content check fails with a message instead of
  // reading past the end of the list. Latin-1 turns each byte into one character.
  QString report() const { return editors.empty() ? QString() : QString::fromLatin1(editors.back()->text().c_str()); }
};

// With QUENDRA_SCREENSHOTS set to a folder, the dialog is saved there as a picture.
void Picture(QDialog& d, const char* name) {
  const QString folder = qEnvironmentVariable("QUENDRA_SCREENSHOTS");
  if (folder.isEmpty()) return;
  d.show();
  d.adjustSize();
  d.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name));
}

// Ticks every row whose text begins with the given letters, so the prefix has to be long enough to
// single out one field.
void Tick(QListWidget* list, const QString& startsWith) {
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->text().startsWith(startsWith)) list->item(r)->setCheckState(Qt::Checked);
}

}  // namespace

class TestValidate : public QObject {
  Q_OBJECT
 private slots:
  void validateByKeyFindsThePlantedDifferences() {
    Harness h;
    // Takes the place of the file selection form: both names are set and the form accepted without
    // showing it.
    h.context.runSelectFiles = [](TSelectFilesForm& form) {
      form.setFirstName(Fixture("visits1.rec"));
      form.setSecondName(Fixture("visits2.rec"));
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    h.onDialog = [&](QDialog& d) {
      auto* keys = d.findChild<QListWidget*>("KeyList");
      QVERIFY(keys);
      QCOMPARE(keys->count(), 3);  // ID, NAME, AGE
      Tick(keys, "ID");
      Tick(keys, "NAME");
      Tick(keys, "AGE");
      // Three keys are still within the limit, so no message may have come yet; fourthKeyIsRefused
      // goes one further.
      QVERIFY(h.ui.messages.empty());
      // Back to ID alone; ignoring text fields greys out the letter-case option.
      keys->item(1)->setCheckState(Qt::Unchecked);
      keys->item(2)->setCheckState(Qt::Unchecked);
      auto* text = d.findChild<QCheckBox*>("IgnoreText");
      auto* caseBox = d.findChild<QCheckBox*>("IgnoreCase");
      text->setChecked(true);
      QVERIFY(!caseBox->isEnabled());
      // Cleared again so that the comparison below includes text fields.
      text->setChecked(false);
      Picture(d, "validate-dialog.png");
    };
    QVERIFY(ValidateCommand(h.context));
    const QString r = h.report();
    // The planted difference is a pair of swapped digits, 41 against 14, shown side by side in one
    // report line.
    QVERIFY2(r.contains("   AGE = 41                            |   AGE = 14"), qPrintable(r));
    QVERIFY(r.contains("Fields used as index keys:\r\n  ID\r\n"));
    QVERIFY(r.contains("Records missing in data file 1:           1"));
    QCOMPARE(h.editors.back()->kind(), EditorKind::Documentation);

    // The same comparison as a PDF, opened when written.
    EditorWindow& window = *h.editors.back();
    QVERIFY(window.hasDocumentMaker());
    QString opened;
    window.openDocument = [&opened](const QString& file) { opened = file; };
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("validation.pdf"));
    QVERIFY(window.saveDocument(quendra::reports::render::DocumentFormat::Pdf, target));
    QCOMPARE(opened, target);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file begins with this signature, so an empty or plain text file would fail here.
    QVERIFY(file.readAll().startsWith("%PDF-"));
  }

  // The mark of a field that is a key in both files must show whatever the
  // font: a symbol character shows as an empty box where the font lacks it.
  void keyMarkIsAPictureAfterTheName() {
    QTemporaryDir dir;
    for (const char* name : {"visits1", "visits2"}) {
      // The data files are copied so that a check file can be put next to each one without
      // touching the fixtures folder.
      QVERIFY(QFile::copy(Fixture(name) + ".rec", dir.filePath(QString::fromLatin1(name) + ".rec")));
      QFile chk(dir.filePath(QString::fromLatin1(name) + ".chk"));
      QVERIFY(chk.open(QIODevice::WriteOnly));
      // Makes ID a unique key in both files, which is the condition for the mark.
      chk.write("ID\r\n  KEY UNIQUE 1\r\nEND\r\n");
    }
    Harness h;
    h.context.runSelectFiles = [&](TSelectFilesForm& form) {
      form.setFirstName(dir.filePath("visits1.rec"));
      form.setSecondName(dir.filePath("visits2.rec"));
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    h.onDialog = [&](QDialog& d) {
      auto* keys = d.findChild<QListWidget*>("KeyList");
      QVERIFY(keys);
      const QFontMetrics metrics(keys->font());
      for (int r = 0; r < keys->count(); ++r) {
        const QListWidgetItem* item = keys->item(r);
        // Each character of the row text must exist in the list's own font, so a mark added to the
        // text as a symbol would fail wherever the font lacks it.
        for (QChar c : item->text()) QVERIFY2(metrics.inFont(c), qPrintable(item->text()));
        const bool key = item->text() == QStringLiteral("ID");
        // Only the ID row may carry an icon; a mark on another row fails as well as a missing one.
        QCOMPARE(!item->icon().isNull(), key);
        if (!key) continue;
        const QImage picture = item->icon().pixmap(16, 16).toImage();
        int drawn = 0;
        // Counts the pixels that are more than half opaque. An icon can be non-null and still be
        // fully transparent, so more than 10 such pixels are asked for.
        for (int y = 0; y < picture.height(); ++y)
          for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 128;
        QVERIFY2(drawn > 10, qPrintable(QString::number(drawn)));
      }
      // The loop passes over rows that are not ID without looking for a mark, so this makes sure
      // that the ID row was there at all.
      QCOMPARE(keys->item(0)->text(), QStringLiteral("ID"));
    };
    QVERIFY(ValidateCommand(h.context));
  }

  void fourthKeyIsRefused() {
    Harness h;
    h.context.runSelectFiles = [](TSelectFilesForm& form) {
      // The same file on both sides leaves no differences to report.
      form.setFirstName(Fixture("survey.rec"));
      form.setSecondName(Fixture("survey.rec"));
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    h.onDialog = [&](QDialog& d) {
      auto* keys = d.findChild<QListWidget*>("KeyList");
      // Ticks rows 0 to 3 in turn. The fourth tick must be undone by the dialog with one message,
      // leaving the first three as keys for the report.
      for (int r = 0; r < 4; ++r) keys->item(r)->setCheckState(Qt::Checked);
      QCOMPARE(keys->item(3)->checkState(), Qt::Unchecked);
      QCOMPARE(h.ui.messages.size(), std::size_t{1});
      QCOMPARE(QString::fromStdString(h.ui.messages[0].text), QStringLiteral("A maximum of 3 can be selected."));
    };
    QVERIFY(ValidateCommand(h.context));
    QVERIFY(h.report().contains("The data in the two data files are the same, given the selected options"));
    QVERIFY(h.report().contains("Fields used as index keys:\r\n  ID\r\n  AGE\r\n  WEIGHT\r\n"));
  }

  void countFromTypedNames() {
    Harness h;
    h.onDialog = [&](QDialog& d) {
      // The two names are typed in one go with a comma between them. The second lacks its
      // extension and must still reach the list as a file.
      QTest::keyClicks(d.findChild<QLineEdit*>("FilenameEdit"), Fixture("sites_a.rec") + "," + Fixture("sites_b"));
      QTest::mouseClick(d.findChild<QPushButton*>("AddButton"), Qt::LeftButton);
      QCOMPARE(d.findChild<QListWidget*>("EvalList")->count(), 2);
      QCOMPARE(d.findChild<QListWidget*>("FieldList")->count(), 1);  // SITE; chosen by itself on OK
      Picture(d, "count-dialog.png");
    };
    QVERIFY(CountCommand(h.context));
    QVERIFY2(h.report().contains("3 different values for SITE found"), qPrintable(h.report()));
  }

  void countRefusesAnEmptyList() {
    Harness h;
    // No onDialog is set, so OK is pressed on an empty list and the command must report failure.
    QVERIFY(!CountCommand(h.context));
    QCOMPARE(QString::fromStdString(h.ui.messages.at(0).text), QStringLiteral("No files selected for evaluation"));
  }

  void codebookWithAllChecksIsRemembered() {
    Harness h;
    h.context.askDataFile = [](const QString&, const QString&, const QString&) { return Fixture("survey.rec"); };
    h.onDialog = [&](QDialog& d) {
      d.findChild<QRadioButton*>("AllChecksRadio")->setChecked(true);
      Picture(d, "codebook-dialog.png");
    };
    QVERIFY(CodebookCommand(h.context));
    // The choice made in the dialog must be written back to the settings the command was given.
    QVERIFY(h.settings.showAllChecks);
    const QString r = h.report();
    QVERIFY2(r.startsWith("CODEBOOK\r\n"), qPrintable(r.left(200)));
    QVERIFY(r.contains("                 checks:  AGE"));
    // Either the window title or the file name may carry the heading.
    QVERIFY(h.editors.back()->windowTitle().contains("Codebook based on") ||
            h.editors.back()->fileName().contains("Codebook based on"));
  }
};

QTEST_MAIN(TestValidate)
#include "tst_validate.moc"
