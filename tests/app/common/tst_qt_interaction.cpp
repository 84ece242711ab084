#include <QCheckBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "app/common/progress_form.h"
#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "app/form/data_form_commands.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra;
using core::Button;

Q_DECLARE_METATYPE(core::MsgKind)

namespace {

// The request a core helper sends, as the Qt side receives it.
core::MessageRequest RequestFrom(void (*call)(core::Interaction&)) {
  testing::ScriptedInteraction ui;
  call(ui);
  return ui.messages.at(0);
}

app::TProgressForm* VisibleProgressForm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<app::TProgressForm*>(w); f && f->isVisible()) return f;
  return nullptr;
}

}  // namespace

class TestQtInteraction : public QObject {
  Q_OBJECT
 private slots:
  void titleByKind_data() {
    QTest::addColumn<core::MsgKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("warning") << core::MsgKind::Warning << app::Tr(4900);
    QTest::newRow("error") << core::MsgKind::Error << app::Tr(3200);
    QTest::newRow("information") << core::MsgKind::Information << app::Tr(50010);
    QTest::newRow("confirmation") << core::MsgKind::Confirmation << app::Tr(50000);
    QTest::newRow("custom") << core::MsgKind::Custom << QApplication::applicationName();
  }
  void titleByKind() {
    QFETCH(core::MsgKind, kind);
    QFETCH(QString, title);
    core::MessageRequest r;
    r.kind = kind;
    r.text = "Line one\rLine two";
    auto box = app::BuildMessageBox(r, nullptr);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), QStringLiteral("Line one\nLine two"));
  }

  // HELP boxes of the check language: kind 0 warning, 1 error, 2 information,
  // 3 confirmation; the box that waits for one of its KEYS is titled the same.
  void helpBoxWithKeysTitleByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("warning") << 0 << app::Tr(4900);
    QTest::newRow("error") << 1 << app::Tr(3200);
    QTest::newRow("information") << 2 << app::Tr(50010);
    QTest::newRow("confirmation") << 3 << app::Tr(50000);
  }
  void helpBoxWithKeysTitleByKind() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    app::HelpKeyBox box(QStringLiteral("Press Y or N"), kind, "YN", nullptr);
    QCOMPARE(box.windowTitle(), title);
  }

  void buttonCaptions() {
    core::MessageRequest r;
    r.buttons = core::mbYes | core::mbNo | core::mbOK | core::mbCancel | core::mbAbort |
                core::mbRetry | core::mbIgnore | core::mbAll | core::mbHelp;
    auto box = app::BuildMessageBox(r, nullptr);
    const struct {
      QMessageBox::StandardButton button;
      int number;
    } captions[] = {{QMessageBox::Yes, 20210},    {QMessageBox::No, 20212},
                    {QMessageBox::Ok, 3114},      {QMessageBox::Cancel, 3116},
                    {QMessageBox::Abort, 50006},  {QMessageBox::Ignore, 50002},
                    {QMessageBox::YesToAll, 50008}, {QMessageBox::Help, 50004}};
    for (const auto& c : captions) {
      QVERIFY(box->button(c.button) != nullptr);
      QCOMPARE(box->button(c.button)->text(), app::Tr(c.number));
    }
    QVERIFY(box->button(QMessageBox::Retry) != nullptr);
    QCOMPARE(box->buttons().size(), 9);
  }

  // WarningDlg focuses Cancel, WarningYesNo No; a closed box gives the safe answer.
  void focusAndAnswers() {
    auto warning = RequestFrom([](core::Interaction& ui) { core::WarningDlg(ui, "w"); });
    auto box = app::BuildMessageBox(warning, nullptr);
    QCOMPARE(box->windowTitle(), app::Tr(4900));
    QCOMPARE(box->buttons().size(), 2);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
    QCOMPARE(app::ClickedButton(*box, warning), core::mbCancel);
    box->button(QMessageBox::Ok)->click();
    QCOMPARE(app::ClickedButton(*box, warning), core::mbOK);

    auto yesNo = RequestFrom([](core::Interaction& ui) { core::WarningYesNo(ui, "q"); });
    auto box2 = app::BuildMessageBox(yesNo, nullptr);
    QCOMPARE(box2->defaultButton(), box2->button(QMessageBox::No));
    QCOMPARE(box2->button(QMessageBox::Yes)->text(), app::Tr(20210));
    QCOMPARE(app::ClickedButton(*box2, yesNo), core::mbNo);
    box2->button(QMessageBox::Yes)->click();
    QCOMPARE(app::ClickedButton(*box2, yesNo), core::mbYes);
  }

  void checkBoxOfRequest() {
    bool ticked = true;
    core::MessageRequest r;
    r.text = "old file";
    r.buttons = core::mbYes | core::mbNo;
    r.checkBoxText = "Do not show this warning again";
    r.checkBox = &ticked;
    auto box = app::BuildMessageBox(r, nullptr);
    QVERIFY(box->checkBox() != nullptr);
    QVERIFY(box->checkBox()->isChecked());
    QCOMPARE(box->checkBox()->text(), QStringLiteral("Do not show this warning again"));
    r.checkBox = nullptr;
    QVERIFY(app::BuildMessageBox(r, nullptr)->checkBox() == nullptr);
  }

  // Cancel sets the flag; closing only asks to cancel the first time.
  void progressCancelAndClose() {
    app::ClearCancelFlag();
    app::QtInteraction ui;
    ui.progressBegin("Working", 200);
    app::TProgressForm* form = VisibleProgressForm();
    QVERIFY(form != nullptr);
    ui.progressStep(50, "Record 50");
    QCOMPARE(form->position(), 50);
    QCOMPARE(form->labelText(), QStringLiteral("Record 50"));
    QVERIFY(!ui.cancelRequested());
    QVERIFY(!form->close());
    QVERIFY(ui.cancelRequested());
    QVERIFY(form->isVisible());
    QVERIFY(form->close());
    ui.progressEnd();

    ui.progressBegin("Again", 10);  // a new run starts with the flag cleared
    QVERIFY(!ui.cancelRequested());
    VisibleProgressForm()->findChild<QPushButton*>("cancelButton")->click();
    QVERIFY(ui.cancelRequested());
    ui.progressEnd();
    app::ClearCancelFlag();
  }
};

QTEST_MAIN(TestQtInteraction)
#include "tst_qt_interaction.moc"
