// Document > Data entry notes: the notes file of the chosen data file is made
// with its heading when there is none, an existing one is left as it is, and
// either is handed to the editor.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/documents/notes_flow.h"
#include "tests/support/scripted_interaction.h"

using namespace quendra;
using quendra::testing::ScriptedInteraction;

namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestNotesFlow : public QObject {
  Q_OBJECT

 private slots:
  void notesFileMadeOrKeptAndOpened() {
    QTemporaryDir dir;
    const QString rec = dir.filePath("visits.rec");
    const QString notes = dir.filePath("visits.not");
    ScriptedInteraction ui;
    QStringList opened, recent;
    QString chosen;
    app::DocFlowContext c;
    c.ui = &ui;
    c.askDataFile = [&](const QString&, const QString&, const QString&) { return chosen; };
    c.addRecentFile = [&](const std::string& p) { recent << QString::fromStdString(p); };
    c.main.openInEditor = [&](const QString& p) { opened << p; };

    QVERIFY(!app::DataEntryNotesCommand(c));  // cancelled: nothing made
    QVERIFY(!QFile::exists(notes));

    chosen = rec;
    QVERIFY(app::DataEntryNotesCommand(c));
    QCOMPARE(Bytes(notes), "Data entry notes for " + rec.toUtf8() + "\r\n\r\n");
    QCOMPARE(opened, QStringList{notes});
    QCOMPARE(recent, (QStringList{rec, notes}));

    QFile f(notes);
    QVERIFY(f.open(QIODevice::Append));
    f.write("kept\r\n");
    f.close();
    QVERIFY(app::DataEntryNotesCommand(c));
    QVERIFY(Bytes(notes).endsWith("\r\n\r\nkept\r\n"));
    QVERIFY(ui.messages.empty());
  }
};

QTEST_MAIN(TestNotesFlow)
#include "tst_notes_flow.moc"
