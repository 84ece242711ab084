// The data form's field checks, pick list, display and commands, driven
// through the real controls of a form on a small questionnaire with checks
// (tests/fixtures/app/form): keys typed into the entry fields, dialogs
// answered by the scripted interaction, the data file's bytes read back.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/common/value_label_editor.h"
#include "app/form/data_form_notes.h"
#include "app/form/data_form_print.h"
#include "app/form/data_form_window.h"
#include "app/form/legal_pick_list.h"
#include "app/shell/main_window.h"
#include "core/clock.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"
#include "support/scripted_interaction.h"

using quendra::app::DataFormWindow;
using quendra::app::LegalPickList;
using quendra::app::Settings;
using quendra::testing::ScriptedInteraction;
namespace app = quendra::app;
namespace core = quendra::core;
namespace entry = quendra::entry;

namespace {

QString Text(int number) { return QString::fromStdString(core::GetText(number)); }

QStringList Messages(const ScriptedInteraction& ui) {
  QStringList out;
  for (const auto& m : ui.messages) out << QString::fromStdString(m.text);
  return out;
}

}  // namespace

class TestDataFormChecks : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString rec_;
  ScriptedInteraction ui_;
  Settings settings_;

  std::unique_ptr<DataFormWindow> open(entry::FormMode mode = entry::FormMode::Entry) {
    auto opened = entry::OpenForEntry(ui_, rec_.toStdString());
    if (!opened.df) return nullptr;
    auto form = DataFormWindow::create(std::move(opened.df), ui_, core::QesSettings{}, mode, nullptr, &settings_);
    if (!form) return nullptr;
    form->resize(600, 400);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->activateWindow();
    form->start();
    return form;
  }
  QLineEdit* field(DataFormWindow& form, const char* name) { return form.findChild<QLineEdit*>(name); }
  int index(DataFormWindow& form, const char* name) { return form.datafile().GetFieldNumber(name); }
  QByteArray lastRecord() {
    QFile f(rec_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().right(37);
  }
  // Puts `block` before the fixture's checks, leaving out `dropped`.
  void rewriteChecks(const QByteArray& block, const QByteArray& dropped = QByteArray()) {
    QFile chk(dir_.filePath("form.chk"));
    QVERIFY(chk.open(QIODevice::ReadOnly));
    QByteArray text = chk.readAll();
    if (!dropped.isEmpty()) text.replace(dropped, "");
    chk.close();
    QVERIFY(chk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    chk.write(block + "\r\n" + text);
  }
  LegalPickList* pickList(DataFormWindow& form) {
    if (!QTest::qWaitFor([&] { return form.pickList() != nullptr; }, 1000)) return nullptr;
    return form.pickList();
  }

 private slots:
  void init() {
    ui_ = ScriptedInteraction();
    settings_ = Settings();
    QVERIFY(dir_.isValid());
    rec_ = dir_.filePath("form.rec");
    for (const char* name : {"form.rec", "form.chk", "form.eix", "form.not"}) QFile::remove(dir_.filePath(name));
    QDir(dir_.path()).rmdir("form.not");
    for (const char* name : {"form.rec", "form.chk"}) {
      QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/app/form/") + name, dir_.filePath(name)));
      QFile::setPermissions(dir_.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
  }

  // Values refused when the field is left forwards: the message, and the
  // focus stays in the field with nothing saved.
  void refusedValuesKeepTheFocus_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message");
    QTest::newRow("range") << "AGE" << "150" << Text(21644);
    QTest::newRow("must enter") << "AGE" << "\r" << Text(21642);
    QTest::newRow("legal values") << "DIAG" << "5" << Text(21644);
    QTest::newRow("value labels") << "SEX" << "7" << Text(21644);
    QTest::newRow("unique key in record 1")
        << "ID" << "1\r" << QString::fromStdString(core::Format(core::GetText(21651), {"ID", "1", "1"}));
  }
  void refusedValuesKeepTheFocus() {
    QFETCH(QString, name);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    auto form = open();
    QVERIFY(form);
    const QByteArray before = lastRecord();
    QVERIFY(form->session().requestFocus(index(*form, name.toLatin1())));
    QLineEdit* edit = field(*form, name.toLatin1());
    QTest::keyClicks(edit, keys);
    QVERIFY(edit->hasFocus());
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QVERIFY2(Messages(ui_)[0].startsWith(message), qPrintable(Messages(ui_)[0]));
    QCOMPARE(lastRecord(), before);
  }

  // The second key is not unique: the same name again is no clash.
  void repeatedValueOfAPlainKeyIsAccepted() {
    auto form = open();
    QVERIFY(form);
    QTest::keyClicks(field(*form, "ID"), "2\r");
    QTest::keyClicks(field(*form, "NAME"), "Smith\r");
    QVERIFY(ui_.messages.empty());
    QVERIFY(field(*form, "AGE")->hasFocus());
  }

  void wholeRecordWithJumpAndPickList() {
    auto form = open();
    QVERIFY(form);
    QTest::keyClicks(field(*form, "ID"), "2\r");
    QTest::keyClicks(field(*form, "NAME"), "Brown\r");
    QTest::keyClicks(field(*form, "AGE"), "33\r");
    QLineEdit* sex = field(*form, "SEX");
    QVERIFY(sex->hasFocus());
    QTest::keyClick(sex, Qt::Key_F9);
    LegalPickList* list = pickList(*form);
    QVERIFY(list);
    QCOMPARE(list->list()->count(), 2);
    QCOMPARE(list->list()->item(1)->text(), QString("2  -  Female"));
    // One-letter codes: the key alone chooses.
    QTest::keyClicks(list->editBox(), "2");
    QCOMPARE(sex->text(), QString("2"));
    QCOMPARE(form->findChild<QLabel*>("SEXComment")->text(), QString("Female"));
    // N jumps over CIGS to DIAG.
    QLineEdit* smoker = field(*form, "SMOKER");
    QVERIFY(smoker->hasFocus());
    QTest::keyClicks(smoker, "n");
    QVERIFY(field(*form, "DIAG")->hasFocus());
    QTest::keyClicks(field(*form, "DIAG"), "9");
    ui_.answers = {core::mbYes};
    QTest::keyClicks(field(*form, "NOTE"), "ok\r");
    QCOMPARE(Messages(ui_), QStringList{Text(21666)});
    QCOMPARE(lastRecord(), QByteArray("   2Brown      332N  9ok          !\r\n"));
  }

  // TYPE COMMENT ALLFIELDS gives every field with value labels its comment
  // label, in the colour named there.
  void commentLabelsForAllFields() {
    rewriteChecks("BEFORE FILE\r\n  TYPE COMMENT ALLFIELDS GREEN\r\nEND\r\n", "  TYPE COMMENT\r\n");
    auto form = open();
    QVERIFY(form);
    QVERIFY(form->session().requestFocus(index(*form, "SEX")));
    QTest::keyClicks(field(*form, "SEX"), "1");
    QLabel* comment = form->findChild<QLabel*>("SEXComment");
    QVERIFY(comment);
    QCOMPARE(comment->text(), QString("Male"));
    QCOMPARE(comment->palette().color(QPalette::WindowText).green() > 100, true);
    QCOMPARE(comment->palette().color(QPalette::WindowText).red(), 0);
    QVERIFY(!form->findChild<QLabel*>("AGEComment"));  // no value labels, no comment label
  }

  // COMMENT LEGAL ... SHOW opens the pick list as soon as the empty field is entered.
  void pickListOpensByItself() {
    rewriteChecks("", "COMMENT LEGAL USE sexes\r\n");
    QFile chk(dir_.filePath("form.chk"));
    QVERIFY(chk.open(QIODevice::Append));
    chk.write("\r\nSEX\r\n  COMMENT LEGAL USE sexes SHOW\r\nEND\r\n");
    chk.close();
    auto form = open();
    QVERIFY(form);
    QVERIFY(ui_.messages.empty());
    QVERIFY(form->session().requestFocus(index(*form, "SEX")));
    LegalPickList* list = pickList(*form);
    QVERIFY(list);
    QTest::keyClicks(list->editBox(), "1");
    QCOMPARE(field(*form, "SEX")->text(), QString("1"));
    // Gone at once, so the next field's list could open.
    QCOMPARE(form->pickList(), nullptr);
  }

  void pickListKeysAndPlace() {
    settings_.pickFormWidth = 320;  // room for the caption, which a narrower window widens to
    settings_.pickFormHeight = 180;
    auto form = open();
    QVERIFY(form);
    QLineEdit* diag = field(*form, "DIAG");
    QVERIFY(form->session().requestFocus(index(*form, "DIAG")));
    // Esc leaves the field as it was.
    QTest::keyClick(diag, Qt::Key_F9);
    LegalPickList* list = pickList(*form);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), "DIAG - " + Text(21678));
    QCOMPARE(list->size(), QSize(320, 180));
    QCOMPARE(list->editBox()->text(), QString("1"));  // the first item, preselected
    QTest::keyClick(list->editBox(), Qt::Key_Escape);
    QTRY_VERIFY(form->pickList() == nullptr);
    QCOMPARE(diag->text(), QString());
    // The place where it was left is kept for next time.
    QVERIFY(settings_.pickPosX >= 0 && settings_.pickPosY >= 0);
    // "+" opens it too; Down moves the choice into the edit box, Enter takes it.
    QTest::keyClick(diag, '+');
    list = pickList(*form);
    QVERIFY(list);
    QTest::keyClick(list->editBox(), Qt::Key_End);
    QCOMPARE(list->editBox()->text(), QString("9"));
    QTest::keyClick(list->editBox(), Qt::Key_Up);
    QCOMPARE(list->editBox()->text(), QString("2"));
    // Typing picks the first item that starts with the text; Enter takes it.
    QTest::keyClick(list->editBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(list->editBox(), "9");
    QCOMPARE(list->selectedItem(), QString("9"));
    QTest::keyClick(list->editBox(), Qt::Key_Backspace);
    QTest::keyClicks(list->editBox(), "2");
    QCOMPARE(list->selectedItem(), QString("2"));
    QTest::keyClick(list->editBox(), Qt::Key_Return);
    QCOMPARE(diag->text(), QString("2"));
    QVERIFY(field(*form, "NOTE")->hasFocus());  // a full field moves on
  }

  void topOfScreenScrollsTheField() {
    auto form = open();
    QVERIFY(form);
    const int note = index(*form, "NOTE");
    QVERIFY(form->session().requestFocus(note));
    QLineEdit* edit = field(*form, "NOTE");
    const core::TeField& f = *form->datafile().FieldList[static_cast<std::size_t>(note)];
    // Two lines of one and a half entry field heights (LineHeight 1) above it.
    const int expected = f.FFieldTop - static_cast<int>(2 * edit->height() * 1.5);
    QCOMPARE(form->scrollArea()->verticalScrollBar()->value(), expected);
    QCOMPARE(edit->mapTo(form->scrollArea()->viewport(), QPoint(0, 0)).y(), f.FFieldTop - expected);
  }

  void activeFieldIsHighlighted() {
    settings_.fieldHLA = true;
    settings_.fieldHColor = 0x0000FF;  // stored as 00BBGGRR: red
    settings_.fieldColor = 0xFFFFFF;
    auto form = open();
    QVERIFY(form);
    const int id = index(*form, "ID"), name = index(*form, "NAME");
    QCOMPARE(form->fieldColour(id), QColor(Qt::red));
    QCOMPARE(form->fieldColour(name), QColor(Qt::white));
    QTest::keyClicks(field(*form, "ID"), "5\r");
    QCOMPARE(form->fieldColour(id), QColor(Qt::white));
    QCOMPARE(form->fieldColour(name), QColor(Qt::red));
    // What is painted, not only what is asked for.
    QLineEdit* edit = field(*form, "NAME");
    const QImage shot = edit->grab().toImage();
    QCOMPARE(QColor(shot.pixel(shot.width() - 6, shot.height() / 2)), QColor(Qt::red));
  }

  // COLOR in BEFORE FILE: question text and background, field text,
  // background and highlight (which switches highlighting on), form background.
  void colourCommandsColourTheForm() {
    rewriteChecks("BEFORE FILE\r\n  COLOR QUESTION NAVY YELLOW\r\n  COLOR DATA WHITE BLACK RED\r\n"
                  "  COLOR BACKGROUND SILVER\r\nEND\r\n");
    auto form = open();
    QVERIFY(form);
    QVERIFY(ui_.messages.empty());
    const int id = index(*form, "ID"), name = index(*form, "NAME");
    QCOMPARE(form->fieldColour(id), QColor(Qt::red));
    QCOMPARE(form->fieldColour(name), QColor(Qt::black));
    QTest::keyClicks(field(*form, "ID"), "5\r");
    QCOMPARE(form->fieldColour(id), QColor(Qt::black));
    QLineEdit* edit = field(*form, "ID");
    const QImage shot = edit->grab().toImage();
    QCOMPARE(QColor(shot.pixel(shot.width() - 6, shot.height() / 2)), QColor(Qt::black));
    QLabel* question = nullptr;
    for (QLabel* label : form->findChildren<QLabel*>())
      if (label->text().trimmed() == "Age in years") question = label;
    QVERIFY(question);
    const QImage label = question->grab().toImage();
    QCOMPARE(QColor(label.pixel(1, 1)), QColor(Qt::yellow));
    QCOMPARE(form->scrollArea()->widget()->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  }

  // FieldStyle 0 and 1 draw a border round the field, 2 none.
  void fieldStyles_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("border");
    QTest::newRow("3D") << 0 << true;
    QTest::newRow("flat with border") << 1 << true;
    QTest::newRow("flat without border") << 2 << false;
  }
  void fieldStyles() {
    QFETCH(int, style);
    QFETCH(bool, border);
    settings_.fieldStyle = style;
    settings_.fieldColor = 0xFFFFFF;
    auto form = open();
    QVERIFY(form);
    const QImage shot = field(*form, "NAME")->grab().toImage();
    QCOMPARE(QColor(shot.pixel(0, shot.height() / 2)) != QColor(Qt::white), border);
  }

  void withoutHighlightFieldsKeepTheirColour() {
    settings_.fieldColor = 0x00FFFF;  // yellow
    auto form = open();
    QVERIFY(form);
    QCOMPARE(form->fieldColour(index(*form, "ID")), QColor(Qt::yellow));
  }

  void formKeysAndMenus() {
    auto form = open();
    QVERIFY(form);
    QCOMPARE(form->menus().size(), 3);
    QCOMPARE(form->menus()[0]->title(), Text(3410));
    QCOMPARE(form->menuAction(3412)->shortcut(), QKeySequence(Qt::Key_F5));
    QLineEdit* id = field(*form, "ID");
    // F2 twice in a row; another key in between starts the count again.
    ui_.messages.clear();
    QTest::keyClick(id, Qt::Key_F2);
    QTest::keyClick(id, Qt::Key_Right);
    QTest::keyClick(id, Qt::Key_F2);
    QVERIFY(ui_.messages.empty());
    QVERIFY(!form->findChild<app::TLabelEditForm*>("variablesBox"));
    QTest::keyClick(id, Qt::Key_F2);
    QVERIFY(ui_.messages.empty());
    {
      QPointer<app::TLabelEditForm> box = form->findChild<app::TLabelEditForm*>("variablesBox");
      QVERIFY(box);
      QVERIFY(box->isVisible());
      QCOMPARE(box->windowTitle(), QString("Temporary variables in form.rec"));
      const QString text = box->editor()->toPlainText();
      QVERIFY2(text.startsWith("\nQuendra 3.02 (build 300404)\n\n\n" + Text(50220) + "\n"), qPrintable(text));
      QVERIFY(text.contains(Text(50228).replace("%s", "form.rec")));
      QVERIFY(text.contains("DATAFILE  1: " + rec_));
      QCOMPARE(box->editor()->textCursor().position(), 0);
      QVERIFY(box->editor()->isReadOnly());
      QVERIFY(QTest::qWaitForWindowActive(box));
      QTest::keyClick(box->editor(), Qt::Key_Escape);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(!box);
    }
    // Ctrl+Alt+F2 three times: the field's details.
    ui_.messages.clear();
    QTest::keyClicks(id, "7");
    for (int i = 0; i < 3; ++i) QTest::keyClick(id, Qt::Key_F2, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    const QStringList lines = Messages(ui_)[0].split('\r');
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines.mid(0, 2), (QStringList{"FName=\"ID\"", "Missing 1 = "}));
    QVERIFY(lines.contains("CurRecModified=1"));
    QVERIFY(lines.contains("FIndex=1"));
    QVERIFY(lines.contains("Text=\"7\""));
    QCOMPARE(lines.last(), QString("MaxLength=4"));
    // Ctrl+N is the form's new record, not the program's new file.
    ui_.answers = {core::mbNo};
    QTest::keyClick(id, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Messages(ui_).last(), Text(21666));
    QCOMPARE(id->text(), QString());
    // Ctrl+Alt+Home shows record 1; the delete entry follows the record.
    QTest::keyClick(id, Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(id->text(), QString("1"));
    QVERIFY(form->menuAction(3424)->isEnabled());
    QTest::keyClick(id, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(form->menuAction(3424)->text(), Text(21654));
  }

  // Inside the main window the form's menus replace the program's File menu
  // while the form is open, and its pick list place goes to the settings.
  void mainWindowShowsTheFormMenus() {
    app::AppContext context;
    context.ui = &ui_;
    context.programDir = dir_.path();
    context.settingsPath = dir_.filePath("quendra.ini");
    context.settings = Settings::Defaults(1280, 1024);
    context.settings.welcomeWin = false;
    app::MainWindow w(context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(w.DoOpenDatafile(rec_));
    auto titles = [&] {
      QStringList out;
      for (QAction* a : w.menuBar()->actions())
        if (a->isVisible()) out << a->text();
      return out;
    };
    QCOMPARE(titles().mid(0, 4), (QStringList{Text(3410), Text(3420), Text(3460), app::Tr(1200)}));
    auto* form = qobject_cast<DataFormWindow*>(w.mdiArea()->subWindowList().first()->widget());
    QVERIFY(form);
    // The form's panels 1 to 6 are the status bar's six, from the left.
    QCOMPARE(w.statusPanel(0)->text(), QString(" ID"));
    QCOMPARE(w.statusPanel(3)->text(), " " + Text(21638) + " 4");
    QVERIFY(form->session().requestFocus(index(*form, "DIAG")));
    QTest::keyClick(field(*form, "DIAG"), Qt::Key_F9);
    LegalPickList* list = pickList(*form);
    QVERIFY(list);
    list->resize(250, 190);
    QTest::keyClick(list->editBox(), Qt::Key_Escape);
    QCOMPARE(context.settings.pickFormWidth, 250);
    QCOMPARE(context.settings.pickFormHeight, 190);
    // Closing from the form's own menu brings the program's File menu back.
    form->menuAction(3414)->trigger();
    QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(titles().first(), app::Tr(1100));
    QVERIFY(!titles().contains(Text(3420)));
  }

  // Preview has no filter; check editing has its Fields menu instead of Goto.
  void menusByMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("menus");
    QTest::newRow("entry") << int(entry::FormMode::Entry) << QList<int>{3410, 3420, 3460};
    QTest::newRow("preview") << int(entry::FormMode::Preview) << QList<int>{3410, 3420};
    QTest::newRow("check editing") << int(entry::FormMode::CheckEditing) << QList<int>{3410, 3440};
  }
  void menusByMode() {
    QFETCH(int, mode);
    QFETCH(QList<int>, menus);
    auto form = open(static_cast<entry::FormMode>(mode));
    QVERIFY(form);
    QStringList expected, shown;
    for (int n : menus) expected << Text(n);
    for (QMenu* menu : form->menus()) shown << menu->title();
    QCOMPARE(shown, expected);
    QCOMPARE(form->menuAction(3422)->isEnabled(), mode == int(entry::FormMode::Entry));
  }

  void notesWindowAddsAnEntry() {
    core::ScopedClock clock(core::DateTime{2026, 12, 15, 10, 56, 0});
    auto form = open();
    QVERIFY(form);
    QLineEdit* id = field(*form, "ID");
    QTest::keyClicks(id, "42");
    QTest::keyClick(id, Qt::Key_F5);
    auto* notes = form->findChild<app::DataFormNotesDialog*>("notesWindow");
    QVERIFY(notes);
    QCOMPARE(notes->windowTitle(), QString::fromStdString(core::Format(core::GetText(22000), {rec_.toStdString()})));
    const QString prepared = notes->editor()->toPlainText();
    QVERIFY2(prepared.endsWith("\n\n15 Dec 2026 10:56 " + Text(21682) + " (2)  Field: ID = 42\n"),
             qPrintable(prepared));
    // Closing without a change writes nothing beyond the new file's heading.
    QTest::keyClicks(notes->editor(), "Called the clinic");
    notes->accept();
    QFile file(dir_.filePath("form.not"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith(QByteArray::fromStdString(core::Format(core::GetText(22000), {rec_.toStdString()})) +
                             "\r\n" + QByteArray(80, '-') + "\r\n"));
    QVERIFY2(bytes.endsWith("Field: ID = 42\r\nCalled the clinic"), bytes.constData());
  }

  void notesWindowOpensWhereItWasLeft() {
    auto form = open();
    QVERIFY(form);
    QLineEdit* id = field(*form, "ID");
    QTest::keyClick(id, Qt::Key_F5);
    QPointer<app::DataFormNotesDialog> first = form->findChild<app::DataFormNotesDialog*>("notesWindow");
    QVERIFY(first);
    const QRect left(40, 50, 500, 300);
    first->setGeometry(left);
    first->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QTest::keyClick(id, Qt::Key_F5);
    auto* second = form->findChild<app::DataFormNotesDialog*>("notesWindow");
    QVERIFY(second);
    QCOMPARE(second->geometry(), left);
    second->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void notesFileThatCannotBeRead() {
    QVERIFY(QDir(dir_.path()).mkdir("form.not"));
    auto form = open();
    QVERIFY(form);
    QTest::keyClick(field(*form, "ID"), Qt::Key_F5);
    QVERIFY(!form->findChild<app::DataFormNotesDialog*>("notesWindow"));
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QVERIFY(Messages(ui_)[0].startsWith(QString::fromStdString(
        core::Format(core::GetText(22004), {dir_.filePath("form.not").toStdString()}))));
  }

  void notesEntryForARecordWithStatusBarField() {
    auto form = open();
    QVERIFY(form);
    form->session().firstRecord();
    const std::string text =
        app::PrepareNotesEntry("Heading\r\n----\r\nold note", form->datafile(), index(*form, "DIAG"));
    QVERIFY(QByteArray::fromStdString(text).contains("old note\r\n\r\n\r\n"));  // an empty line after the last note
    QVERIFY(text.find(" " + core::GetText(21684) + " 1  Field: DIAG = 9\r\n") != std::string::npos);
  }

  void printingBreaksPages() {
    auto form = open();
    QVERIFY(form);
    std::vector<app::PrintItem> items = form->printItems();
    QVERIFY(items.size() > 40);
    // A page of 600 device pixels at one pixel a millimetre.
    app::PrintGeometry g;
    g.pageHeight = 600;
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(form->font());
    int newPages = 0;
    const int pages = app::PaintDataForm(painter, items, g, [&] {
      ++newPages;
      page.fill(Qt::white);
      return true;
    });
    int lastTop = 0;
    for (const auto& item : items) lastTop = std::max(lastTop, item.screenRect.top());
    QCOMPARE(pages, newPages + 1);
    QVERIFY(pages > 1);
    // On the last page the items are moved up by a page less both margins.
    const int noteTop = lastTop + 15 - (pages - 1) * 570;
    auto darkRows = [&](int from, int to) {
      for (int y = std::max(0, from); y < std::min(page.height(), to); ++y)
        for (int x = 0; x < page.width(); ++x)
          if (qGray(page.pixel(x, y)) < 128) return true;
      return false;
    };
    painter.end();
    QVERIFY(darkRows(noteTop, noteTop + painter.fontMetrics().height() + 2));
    QVERIFY(!darkRows(noteTop + 40, page.height()));
    // A short form fits on one page.
    QImage small(800, 600, QImage::Format_RGB32);
    QPainter smallPainter(&small);
    QCOMPARE(app::PaintDataForm(smallPainter, {items.begin(), items.begin() + 5}, g, [] { return true; }), 1);
  }
};

QTEST_MAIN(TestDataFormChecks)
#include "tst_data_form_checks.moc"
