// "Make datafile" and revising from the editor, end to end: the dialogs are
// answered by the scripted interaction and the data file's bytes are checked.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/select_files_form.h"
#include "app/editor/editor_state.h"
#include "app/editor/editor_window.h"
#include "app/editor/make_datafile_flow.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

using quendra::app::EditorWindow;
using quendra::app::FlowContext;
using quendra::testing::ScriptedInteraction;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The comparisons
// below are all against text that is not empty, so a missing file still fails them.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The file is opened without text mode, so the \r\n pairs in the test data reach the disk
// unchanged. WriteOnly truncates an existing file, and a short write counts as failure.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

std::string Text(int number) {
  return quendra::core::GetText(number);
}

// Four fields on three lines. Their widths come back in the header below as the number before 112:
// six underscores give 6, ## gives 2, ###.# gives 5 with its point counted, and <Y> gives 1. The
// braces around Sex do not reach the header.
const QByteArray kQuestionnaire = "Name ______\r\nAge ##  Weight ###.#\r\n{Sex} <Y>\r\n";
// The header the questionnaire above makes with automatic upper-case names.
const QByteArray kDemoHeader =
    "4 1 Filelabel: Demo\r\n"
    "_NAME          1   1  30   6   1   1   6 112 Name \r\n"
    "#AGE           1   2  30   5   2   0   2 112 Age \r\n"
    "#WEIGHT        7   2  30  16   2 101   5 112   Weight \r\n"
    "_SEX           1   3  30   5   3   5   1 112 Sex \r\n";

// A main window in miniature: editors live in an MDI area.
struct Harness {
  // Declared before the MDI area because the editors are built on it: members are destroyed in
  // reverse order, so editors still open go first.
  ScriptedInteraction ui;
  QMdiArea mdi;
  // Newest first, since the hook below inserts at the front.
  std::vector<std::string> recent;
  // Names typed into the two-file dialog before OK; empty: keep the proposal.
  QString typedFirst, typedSecond;
  // What the dialog showed before any typed name was put in. All three stay empty when the dialog
  // never ran, which a test can check.
  QString proposedFirst, proposedSecond, caption;

  // The MDI area owns the editor through its subwindow, so the returned pointer is good only until
  // that window is closed or the harness goes.
  EditorWindow* addEditor() {
    auto* editor = new EditorWindow(ui);
    mdi.addSubWindow(editor)->show();
    return editor;
  }

  // The hooks capture this harness, so a context must not outlive it. They read the typed names
  // when they are called, not when the context is built.
  FlowContext context(EditorWindow* active) {
    FlowContext c;
    c.ui = &ui;
    c.activeEditor = active;
    c.recentFiles = recent;
    c.newEditor = [this] { return addEditor(); };
    // Built afresh from the open subwindows at each call, so an editor that the flow closed drops
    // out of the list. Subwindows holding another kind of widget are passed over.
    c.editors = [this] {
      QList<EditorWindow*> list;
      for (QMdiSubWindow* w : mdi.subWindowList())
        if (auto* e = qobject_cast<EditorWindow*>(w->widget())) list << e;
      return list;
    };
    c.addRecentFile = [this](const std::string& p) { recent.insert(recent.begin(), p); };
    // Stands in for running the dialog: note the proposals first, then overwrite them, then press
    // OK.
    c.runSelectFiles = [this](quendra::app::TSelectFilesForm& form) {
      proposedFirst = form.firstName();
      proposedSecond = form.secondName();
      caption = form.windowTitle();
      if (!typedFirst.isEmpty()) form.setFirstName(typedFirst);
      if (!typedSecond.isEmpty()) form.setSecondName(typedSecond);
      form.accept();  // the dialog's own checks, without a modal loop
      // When the form's checks refuse the names, accept() leaves the result at Rejected and the
      // flow sees false, as for a cancelled dialog.
      return form.result() == QDialog::Accepted;
    };
    return c;
  }

  // A throwaway context without an active editor, used just to share its listing of open editors.
  QList<EditorWindow*> editors() { return context(nullptr).editors(); }
};

}  // namespace

class TestMakeDatafile : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

 private slots:
  // Qt Test runs this before each test function. The directory and the settings behind Editors()
  // are shared by the tests, so both are put back to a known state.
  void init() {
    quendra::app::Editors().settings.numTab = 4;
    // A demo.rec left by an earlier test would bring up the overwrite warnings and use up answers
    // meant for other questions.
    for (const char* f : {"demo.qes", "demo.rec", "demo.re$", "other.rec"}) QFile::remove(path(f));
  }

  // The disk holds one field and the editor four, so the four-field header can only come out if
  // the editor's text was saved before the data file was made.
  void fromModifiedEditor() {
    QVERIFY(WriteAll(path("demo.qes"), "Name ______\r\n"));
    Harness h;
    EditorWindow* editor = h.addEditor();
    QVERIFY(editor->openFile(path("demo.qes")));
    editor->setText(kQuestionnaire.toStdString());
    h.ui.answers = {quendra::core::mbYes};  // save the questionnaire first
    h.ui.texts = {std::string("Demo")};     // the data file label
    FlowContext c = h.context(editor);
    QVERIFY(quendra::app::MakeDatafileCommand(c));

    QCOMPARE(ReadAll(path("demo.qes")), kQuestionnaire);  // saved before making
    QCOMPARE(ReadAll(path("demo.rec")), kDemoHeader);
    QCOMPARE(h.caption, QString::fromStdString(Text(20402)));
    QCOMPARE(h.proposedFirst, QFileInfo(path("demo.qes")).absoluteFilePath());
    // The second name is proposed from the first, with .rec in place of .qes.
    QCOMPARE(h.proposedSecond, QFileInfo(path("demo.rec")).absoluteFilePath());
    const std::string qesName = QFileInfo(path("demo.qes")).absoluteFilePath().toStdString();
    const std::string recName = QFileInfo(path("demo.rec")).absoluteFilePath().toStdString();
    // The first message is the question about saving the questionnaire, the last one the report
    // naming the finished data file.
    QCOMPARE(h.ui.messages.front().text, quendra::core::Format(Text(20300), {qesName}));
    QCOMPARE(h.ui.messages.back().text, quendra::core::Format(Text(20418), {recName}));
    QCOMPARE(h.ui.textRequests.at(0).prompt, Text(20408));
    QVERIFY(h.editors().isEmpty());  // the questionnaire's editor was closed
    QCOMPARE(h.recent.front(), QFileInfo(path("demo.rec")).absoluteFilePath().toStdString());
  }

  // Cancel must stop the command before anything is written: the editor stays open with its
  // unsaved text and the disk keeps the earlier questionnaire.
  void cancelAtSaveQuestionChangesNothing() {
    QVERIFY(WriteAll(path("demo.qes"), kQuestionnaire));
    Harness h;
    EditorWindow* editor = h.addEditor();
    QVERIFY(editor->openFile(path("demo.qes")));
    editor->setText("changed");
    h.ui.answers = {quendra::core::mbCancel};
    FlowContext c = h.context(editor);
    QVERIFY(!quendra::app::MakeDatafileCommand(c));
    QVERIFY(!QFile::exists(path("demo.rec")));
    QVERIFY(editor->isModified());
    QCOMPARE(h.editors().size(), 1);
    QCOMPARE(ReadAll(path("demo.qes")), kQuestionnaire);
  }

  void onlyQuestionnaires() {
    QVERIFY(WriteAll(path("demo.chk"), "AGE\r\nEND\r\n"));
    Harness h;
    EditorWindow* editor = h.addEditor();
    QVERIFY(editor->openFile(path("demo.chk")));
    FlowContext c = h.context(editor);
    QVERIFY(!quendra::app::MakeDatafileCommand(c));
    // Comparing the whole list also proves that this was the one message given.
    QCOMPARE(h.ui.messageTexts(), std::vector<std::string>{Text(20400)});
    QVERIFY(h.caption.isEmpty());  // the dialog never showed
  }

  void errorsOpenTheErrorLog() {
    QVERIFY(WriteAll(path("demo.qes"), "Weight ##.\r\n"));
    Harness h;
    // With no active editor the proposal comes from this list. The .rec entry in front is skipped
    // and the first .qes is taken.
    h.recent = {path("x.rec").toStdString(), path("demo.qes").toStdString()};
    h.ui.texts = {std::string()};
    FlowContext c = h.context(nullptr);
    QVERIFY(!quendra::app::MakeDatafileCommand(c));
    QCOMPARE(h.proposedFirst, path("demo.qes"));  // the most recent questionnaire
    QVERIFY(!QFile::exists(path("demo.rec")));
    const auto editors = h.editors();
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors[0]->fileName(), QString::fromStdString(Text(20412)));
    // The log is opened unmodified, under a title from the texts instead of a path.
    QVERIFY(!editors[0]->isModified());
    QVERIFY(editors[0]->text().find("line 1") != std::string::npos);
  }

  void existingDataFileKeptUntilConfirmed() {
    QVERIFY(WriteAll(path("demo.qes"), kQuestionnaire));
    // One field of width 2, then one record: its two characters and the closing exclamation mark.
    const QByteArray old =
        "1 1 Filelabel: Old label\r\n_X             1   1  30   3   1   1   2 112 X \r\nab!\r\n";
    QVERIFY(WriteAll(path("demo.rec"), old));
    Harness h;
    h.typedFirst = path("demo.qes");
    h.typedSecond = path("demo.rec");
    // Refused at the second warning: the old file stays as it was.
    h.ui.answers = {quendra::core::mbOK, quendra::core::mbCancel};
    FlowContext c = h.context(nullptr);
    QVERIFY(!quendra::app::MakeDatafileCommand(c));
    QCOMPARE(ReadAll(path("demo.rec")), old);
    // Confirmed twice: the old label is proposed and the file replaced.
    h.ui.answers = {quendra::core::mbOK, quendra::core::mbOK};
    h.ui.texts = {std::string("Demo")};
    c = h.context(nullptr);
    QVERIFY(quendra::app::MakeDatafileCommand(c));
    // The proposal is read from the first line of the file about to be replaced.
    QCOMPARE(h.ui.textRequests.back().initial, std::string("Old label"));
    QCOMPARE(ReadAll(path("demo.rec")), kDemoHeader);
    // The temporary file must be gone once the new data file is in place.
    QVERIFY(!QFile::exists(path("demo.re$")));
  }

  void reviseOfferedForNewerQuestionnaire() {
    // An old data file with one record, then a questionnaire that adds a field.
    QVERIFY(WriteAll(path("demo.qes"), "Name ______\r\n"));
    Harness h;
    h.typedFirst = path("demo.qes");
    h.typedSecond = path("demo.rec");
    h.ui.texts = {std::string("Demo")};
    FlowContext c = h.context(nullptr);
    QVERIFY(quendra::app::MakeDatafileCommand(c));
    QFile rec(path("demo.rec"));
    QVERIFY(rec.open(QIODevice::Append));
    // The name is padded to its width of 6 and the mark ends the record.
    rec.write("Smith !\r\n");
    rec.close();
    QVERIFY(WriteAll(path("demo.qes"), "Name ______\r\nAge ##\r\n"));
    QFile qes(path("demo.qes"));
    // ReadWrite keeps the contents, where WriteOnly would truncate the questionnaire. The file has
    // to be open for its time to be set.
    QVERIFY(qes.open(QIODevice::ReadWrite));
    // A minute ahead makes the questionnaire clearly newer than the data file written a moment
    // ago, however coarse the file times are.
    QVERIFY(qes.setFileTime(QDateTime::currentDateTime().addSecs(60),
                            QFileDevice::FileModificationTime));
    qes.close();

    // No: the opening goes on and nothing changes.
    h.ui.messages.clear();
    h.ui.answers = {quendra::core::mbNo};
    // True means that the opening may go on, so it is the result after No as well as after Yes.
    QVERIFY(quendra::app::OfferReviseBeforeOpening(c, path("demo.rec").toStdString()));
    QCOMPARE(h.ui.messages.size(), std::size_t(1));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the text.
    QVERIFY(h.ui.messages[0].text.rfind(Text(20811), 0) == 0);
    QVERIFY(h.ui.messages[0].text.find(Text(20900) + "?") != std::string::npos);
    // Yes: revised, the old file kept beside it.
    h.ui.answers = {quendra::core::mbYes};
    QVERIFY(quendra::app::OfferReviseBeforeOpening(c, path("demo.rec").toStdString()));
    QVERIFY(QFile::exists(path("demo.old.rec")));
    // The new Age field adds two blanks to the old record: "Smith " plus two spaces plus the mark
    // gives three spaces in a row.
    QVERIFY(ReadAll(path("demo.rec")).endsWith("Smith   !\r\n"));
    // Once the data file is the newer one: no question at all.
    QVERIFY(qes.open(QIODevice::ReadWrite));
    // An hour back puts the questionnaire behind the data file that the revision has just written.
    QVERIFY(qes.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                            QFileDevice::FileModificationTime));
    qes.close();
    h.ui.messages.clear();
    QVERIFY(quendra::app::OfferReviseBeforeOpening(c, path("demo.rec").toStdString()));
    QVERIFY(h.ui.messages.empty());
  }
};

QTEST_MAIN(TestMakeDatafile)
#include "tst_make_datafile.moc"
