#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/select_files_form.h"
#include "core/interaction.h"
#include "core/text/texts.h"
#include "tests/support/scripted_interaction.h"

using quendra::app::TSelectFilesForm;
using quendra::core::Format;
using quendra::core::GetText;
using quendra::testing::ScriptedInteraction;

namespace {

void Touch(const QString& path, const QByteArray& content = "1 1\r\n") {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
}

std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

class TestSelectFilesForm : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

 private slots:
  void completesAndFollows() {
    ScriptedInteraction ui;
    TSelectFilesForm form(ui);
    form.firstExt = ".qes";
    form.secondExt = ".rec";
    form.secondMustExist = false;
    form.follow = true;
    Touch(path("study.qes"));
    auto* first = form.findChild<QLineEdit*>("firstEdit");
    QTest::keyClicks(first, path("study.qes"));
    QCOMPARE(form.secondName(), path("study.rec"));

    first->clear();
    QTest::keyClicks(first, path("study"));
    QCOMPARE(form.secondName(), path("study.rec"));  // left from the last .qes name
    QTest::mouseClick(form.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QCOMPARE(form.firstName(), path("study.qes"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(ui.messages.empty());
  }

  // Each refused pair shows exactly one error and leaves the dialog open.
  void refusedNames_data() {
    QTest::addColumn<QString>("firstExt");
    QTest::addColumn<QString>("secondExt");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("mustExist");
    QTest::addColumn<QString>("message");
    auto text = [](int n) { return QString::fromStdString(GetText(n)); };
    auto fmt = [](int n, const QString& a) { return QString::fromStdString(Format(GetText(n), {S(a)})); };
    QTest::newRow("first missing") << ".qes" << ".rec" << "missing" << "" << true
                                   << fmt(22126, path("missing.qes"));
    QTest::newRow("second missing") << ".rec" << ".rec" << "a.rec" << "nothere.rec" << true
                                    << fmt(22126, path("nothere.rec"));
    QTest::newRow("no qes name") << ".qes" << ".rec" << "" << "" << false << text(22338);
    QTest::newRow("no first data file") << ".rec" << ".rec" << "" << "" << false << text(20132);
    QTest::newRow("no first file") << ".chk" << ".rec" << "" << "" << false << text(20136);
    QTest::newRow("no second data file") << ".rec" << ".rec" << "a.rec" << "" << false << text(20134);
    QTest::newRow("no data file") << ".qes" << ".rec" << "a.qes" << "" << false << text(22336);
    QTest::newRow("no second file") << ".rec" << ".chk" << "a.rec" << "" << false << text(20138);
    QTest::newRow("first extension") << ".rec" << ".rec" << "data.txt" << "b.rec" << true
                                     << fmt(20140, ".REC");
    QTest::newRow("second extension") << ".rec" << ".chk" << "a.rec" << "data.txt" << true
                                      << fmt(20142, ".CHK");
  }
  void refusedNames() {
    QFETCH(QString, firstExt);
    QFETCH(QString, secondExt);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, mustExist);
    QFETCH(QString, message);
    for (const char* name : {"a.rec", "b.rec", "data.txt"}) Touch(path(name));
    ScriptedInteraction ui;
    TSelectFilesForm form(ui);
    form.firstExt = firstExt;
    form.secondExt = secondExt;
    form.firstMustExist = form.secondMustExist = mustExist;
    form.setFirstName(first.isEmpty() ? QString() : path(first.toLatin1().constData()));
    form.setSecondName(second.isEmpty() ? QString() : path(second.toLatin1().constData()));
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.messages[0].kind, quendra::core::MsgKind::Error);
    QCOMPARE(QString::fromStdString(ui.messages[0].text), message);
  }

  void anyExtensionPasses() {
    Touch(path("data.txt"));
    Touch(path("b.rec"));
    ScriptedInteraction ui;
    TSelectFilesForm form(ui);
    form.firstExt = form.secondExt = ".rec";
    form.anyFirstExt = true;
    form.setFirstName(path("data.txt"));
    form.setSecondName(path("b.rec"));
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
  }

  // Replacing is only confirmed: the file stays until the command has its new
  // one complete (a failed or cancelled command must not lose it).
  void confirmsReplacingSecondAndKeepsItsLabel() {
    const QByteArray old = "3 1 Filelabel: Visit 2\r\nV1 1 1 1 1 0 4 0 0 V1\r\n";
    Touch(path("old.rec"), old);
    Touch(path("new.qes"));
    ScriptedInteraction ui;
    ui.answers = {quendra::core::mbOK, quendra::core::mbOK};
    TSelectFilesForm form(ui);
    form.firstExt = ".qes";
    form.secondExt = ".rec";
    form.secondMustExist = false;
    form.overwriteSecond = true;
    form.setFirstName(path("new.qes"));
    form.setSecondName(path("old.rec"));
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.oldDataFileLabel(), std::string("Visit 2"));
    QFile kept(path("old.rec"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    QCOMPARE(ui.messages.size(), size_t(2));
    const std::string name = S(path("old.rec"));
    QCOMPARE(ui.messages[0].text, Format(GetText(20444), {name}) + " " + GetText(20446) + "\r\r" +
                                      GetText(20448));
    QCOMPARE(ui.messages[1].text, Format(GetText(20444), {name}) + " " + GetText(20450) + "\r\r" +
                                      GetText(20452));
    QCOMPARE(ui.messages[1].focus, quendra::core::mbCancel);
  }

  // Refusing the first replacement still asks about the second; the dialog stays open.
  void cancelAtFirstStillAsksSecond() {
    Touch(path("one.rec"));
    Touch(path("two.rec"));
    ScriptedInteraction ui;
    ui.answers = {quendra::core::mbOK, quendra::core::mbCancel, quendra::core::mbOK,
                  quendra::core::mbOK};
    TSelectFilesForm form(ui);
    form.firstExt = form.secondExt = ".rec";
    form.overwriteFirst = form.overwriteSecond = true;
    form.setFirstName(path("one.rec"));
    form.setSecondName(path("two.rec"));
    form.accept();
    QCOMPARE(ui.messages.size(), size_t(4));
    QCOMPARE(ui.messages[0].text, Format(GetText(21500), {S(path("one.rec"))}));
    QVERIFY(QFile::exists(path("one.rec")));
    QVERIFY(QFile::exists(path("two.rec")));
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(form.oldDataFileLabel().empty());
  }
};

QTEST_MAIN(TestSelectFilesForm)
#include "tst_select_files_form.moc"
