// Captions and labels shown whole: in English and the shipped German, at the
// usual and a larger font, the small windows are as wide as their window
// titles need (a window manager cuts what does not fit: "Confir…ation") and
// no label or button is narrower than its text.
#include <QAbstractButton>
#include <QFile>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/checks/add_checks_flow.h"
#include "app/checks/check_editor_window.h"
#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/form/data_form_window.h"
#include "app/form/legal_pick_list.h"
#include "checks/process_state.h"
#include "core/interaction.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

namespace app = quendra::app;
namespace core = quendra::core;

namespace {

// Room a title bar needs beside its text: an icon and three buttons.
constexpr int kTitleBarButtons = 100;

int TitleTextWidth(const QString& title) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(title);
}

// The labels and buttons of `window` whose text does not fit them.
QStringList CutTexts(const QWidget* window) {
  QStringList cut;
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
    if (label->width() < label->minimumSizeHint().width() || label->height() < label->minimumSizeHint().height())
      cut << label->text();
  }
  for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisible() && !button->text().isEmpty() && button->width() < button->sizeHint().width())
      cut << button->text();
  return cut;
}

}  // namespace

class TestCaptions : public QObject {
  Q_OBJECT
  QFont normalFont_;

  void useLanguage(const QString& language) {
    if (language == QLatin1String("English"))
      core::UseBuiltinTexts();
    else
      QVERIFY(core::LoadLanguageFile(QUENDRA_SOURCE_DIR "/examples/" + language.toStdString() + ".lang.txt"));
  }
  void useFont(int scalePercent) {
    QFont font = normalFont_;
    font.setPointSizeF(normalFont_.pointSizeF() * scalePercent / 100.0);
    QApplication::setFont(font);
  }
  // Shown as the window manager sees it: title, width and children laid
  // out. What is cut, or nothing.
  static QString cutInWindow(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return QStringLiteral("not shown");
    const QString title = window->windowTitle();
    if (window->width() < TitleTextWidth(title) + kTitleBarButtons)
      return QStringLiteral("caption \"%1\" in %2 pixels").arg(title).arg(window->width());
    return CutTexts(window).join(QStringLiteral(" | "));
  }

 private slots:
  void initTestCase() { normalFont_ = QApplication::font(); }
  void cleanup() {
    QApplication::setFont(normalFont_);
    core::UseBuiltinTexts();
  }

  void windowsFitTheirCaptions_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("fontPercent");
    QTest::newRow("English") << "English" << 100;
    QTest::newRow("English, larger font") << "English" << 150;
    QTest::newRow("German") << "Deutsch" << 100;
    QTest::newRow("German, larger font") << "Deutsch" << 150;
  }
  void windowsFitTheirCaptions() {
    QFETCH(QString, language);
    QFETCH(int, fontPercent);
    useLanguage(language);
    useFont(fontPercent);

    for (core::MsgKind kind : {core::MsgKind::Information, core::MsgKind::Warning, core::MsgKind::Error,
                               core::MsgKind::Confirmation}) {
      core::MessageRequest request;
      request.kind = kind;
      request.text = "OK?";
      request.buttons = core::mbYes | core::mbNo;
      std::unique_ptr<QMessageBox> box = app::BuildMessageBox(request, nullptr);
      const QString cut = cutInWindow(box.get());
      QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // The pick list at the narrowest size a user may have left it.
    app::Settings settings = app::Settings::Defaults(1280, 1024);
    settings.pickFormWidth = 80;
    app::LegalPickList pick(QStringLiteral("SEX"), {QStringLiteral("1  -  Male"), QStringLiteral("2  -  Female")},
                            false, settings);
    const QString pickCut = cutInWindow(&pick);
    QVERIFY2(pickCut.isEmpty(), qPrintable(pickCut));

    // A question for a text, captioned with a data file's path.
    app::QtInteraction ui(nullptr);
    core::TextRequest request;
    request.caption = core::Format(core::GetText(20754), {"/home/survey/2024/household.rec"});
    request.prompt = core::GetText(20752);
    QString askCut = QStringLiteral("no dialog");
    QTimer::singleShot(0, this, [&askCut] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      askCut = cutInWindow(dialog);
      dialog->reject();
    });
    ui.askText(request);
    QVERIFY2(askCut.isEmpty(), qPrintable(askCut));
  }

  // The check editor keeps its height whatever the font: its rows still fit.
  void checkEditorShowsItsTextsWhole_data() { windowsFitTheirCaptions_data(); }
  void checkEditorShowsItsTextsWhole() {
    QFETCH(QString, language);
    QFETCH(int, fontPercent);
    useLanguage(language);
    useFont(fontPercent);
    QTemporaryDir dir;
    for (const char* name : {"form.rec", "form.chk"}) {
      QVERIFY(QFile::copy(QUENDRA_FIXTURES "/app/form/" + QString::fromLatin1(name), dir.filePath(name)));
      QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    quendra::testing::ScriptedInteraction ui;
    app::Settings settings = app::Settings::Defaults(1280, 1024);
    app::AddChecksContext context;
    context.ui = &ui;
    context.settings = &settings;
    app::CheckEditorWindow* editor = app::OpenForCheckEditing(context, dir.filePath("form.rec"));
    QVERIFY(editor);
    QPointer<app::DataFormWindow> form(&editor->form());
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    const QStringList cut = CutTexts(editor);
    for (QWidget* w : editor->findChildren<QWidget*>())
      if (w->isVisible() && !editor->rect().contains(w->geometry()) && w->parentWidget() == editor)
        QFAIL(qPrintable(w->objectName() + " lies outside the window"));
    ui.answers = {core::mbNo};
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete form.data();
    quendra::checks::SetProcessReviseMode(false);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
  }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
