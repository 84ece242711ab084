// The Backup command of the Data in/out menu: the dialog's checks (the first
// problem shown, the dialog kept open), a backup into the chosen folder that
// is remembered, and destinations that cannot take the copy (read-only,
// full), which are reported and leave the source as it was.
#include <sys/fsuid.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/common/settings.h"
#include "app/tools/backup_flow.h"
#include "archive/backup.h"
#include "core/text/texts.h"
#include "support/scripted_interaction.h"

using quendra::app::BackupCommand;
using quendra::app::BackupForm;
using quendra::app::DocFlowContext;
using quendra::app::Settings;
using quendra::testing::ScriptedInteraction;
namespace core = quendra::core;
namespace archive = quendra::archive;

namespace {

QString Text(int number) { return QString::fromStdString(core::GetText(number)); }

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs file access as an ordinary user, so that a folder's permissions hold
// even for a test run by root (who may write anywhere otherwise).
class AsOrdinaryUser {
 public:
  AsOrdinaryUser()
      : oldGroup_(::geteuid() == 0 ? ::setfsgid(65534) : -1), old_(::geteuid() == 0 ? ::setfsuid(65534) : -1) {}
  ~AsOrdinaryUser() {
    if (old_ >= 0) ::setfsuid(static_cast<uid_t>(old_));
    if (oldGroup_ >= 0) ::setfsgid(static_cast<gid_t>(oldGroup_));
  }

 private:
  int oldGroup_, old_;
};

}  // namespace

class TestBackup : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString source_, dest_, rec_;
  ScriptedInteraction ui_;
  Settings settings_;

  // The whole command; `fill` gets the dialog as the user sees it and sets it up.
  bool run(const std::function<void(BackupForm&)>& fill) {
    DocFlowContext flow;
    flow.ui = &ui_;
    flow.settings = &settings_;
    flow.recentFiles = {(dir_.path() + "/notes.txt").toStdString(), rec_.toStdString()};
    flow.runDialog = [&fill](QDialog& dialog) {
      auto& form = static_cast<BackupForm&>(dialog);
      fill(form);
      form.accept();
      return form.result() == QDialog::Accepted;
    };
    return BackupCommand(flow);
  }
  QStringList destFiles() const { return QDir(dest_).entryList(QDir::Files | QDir::Hidden); }

 private slots:
  void init() {
    ui_ = ScriptedInteraction();
    settings_ = Settings();
    QVERIFY(dir_.isValid());
    // Readable by everyone: the read-only case runs as an ordinary user.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    source_ = dir_.path() + "/data";
    dest_ = dir_.path() + "/safe";
    QDir(source_).removeRecursively();
    QFile::setPermissions(dest_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dest_).removeRecursively();
    QVERIFY(QDir().mkpath(source_));
    QVERIFY(QDir().mkpath(dest_));
    rec_ = source_ + "/visits.rec";
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_FIXTURES "/entry/visits.rec"), rec_));
    QFile chk(source_ + "/VISITS.CHK");  // a companion from Windows, in capitals
    QVERIFY(chk.open(QIODevice::WriteOnly));
    chk.write("AGE\r\n RANGE 0 120\r\nEND\r\n");
  }
  void cleanup() {
    archive::SetBackupWriteFault(nullptr);
    QFile::setPermissions(dest_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void dialogRefusesARequestThatCannotRun_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    // init() has not run yet: the paths are spelled out.
    const QString rec = dir_.path() + "/data/visits.rec", dest = dir_.path() + "/safe";
    const QString missing = dir_.path() + "/data/none.rec";
    QTest::newRow("no data file") << "" << dest << Text(21506);
    QTest::newRow("not a data file") << dir_.path() + "/data/VISITS.CHK" << dest << Text(21506);
    QTest::newRow("missing data file") << missing << dest << Text(20110).replace("%s", missing);
    QTest::newRow("no destination") << rec << "  " << Text(21508);
    QTest::newRow("missing destination") << rec << dest + "/nowhere" << Text(21510);
  }
  void dialogRefusesARequestThatCannotRun() {
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    BackupForm form(ui_);
    form.setDataFile(file);
    form.setDestination(folder);
    form.accept();
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(ui_.messages[0].text), message);
    QVERIFY(destFiles().isEmpty());
  }

  void backupCopiesTheFilesAndRemembersTheFolder() {
    settings_.backupDir = "C:\\";  // a Windows setting: not a folder here
    const bool done = run([&](BackupForm& form) {
      QCOMPARE(form.dataFile(), rec_);  // the first data file of the recent list
      QCOMPARE(form.destination(), QDir::homePath());
      form.setDestination(dest_);
    });
    QVERIFY(done);
    QCOMPARE(destFiles(), (QStringList{"visits.chk", "visits.rec"}));
    QCOMPARE(Bytes(dest_ + "/visits.rec"), Bytes(rec_));
    QCOMPARE(QString::fromStdString(settings_.backupDir), dest_ + "/");
    QCOMPARE(QString::fromStdString(ui_.messages.back().text), Text(21502));

    // The next backup starts there and asks before it replaces the copies.
    ui_.messages.clear();
    ui_.answers = {core::mbNo, core::mbNo};
    QVERIFY(run([&](BackupForm& form) { QCOMPARE(form.destination(), dest_ + "/"); }));
    QCOMPARE(ui_.messages.size(), std::size_t{3});
    QCOMPARE(QString::fromStdString(ui_.messages[0].text), Text(21500).replace("%s", dest_ + "/visits.rec"));
  }

  void readOnlyDestinationIsReportedAndTheSourceKept() {
    const QByteArray before = Bytes(rec_);
    QVERIFY(QFile::setPermissions(dest_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    bool done = true;
    {
      AsOrdinaryUser user;
      QFile probe(dest_ + "/probe");
      if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QSKIP("no folder can be made read-only for this user");
      }
      done = run([&](BackupForm& form) { form.setDestination(dest_); });
    }
    QVERIFY(!done);
    QCOMPARE(ui_.messages.size(), std::size_t{1});
    QCOMPARE(ui_.messages[0].kind, core::MsgKind::Error);
    QVERIFY2(QString::fromStdString(ui_.messages[0].text).contains(dest_ + "/visits.rec"),
             ui_.messages[0].text.c_str());
    QVERIFY(destFiles().isEmpty());
    QCOMPARE(Bytes(rec_), before);
    QVERIFY(QFile::exists(source_ + "/VISITS.CHK"));
  }

  void fullDiskIsReportedAndTheOldCopyKept() {
    const QByteArray before = Bytes(rec_);
    {
      QFile old(dest_ + "/visits.rec");
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old copy");
    }
    archive::SetBackupWriteFault([] { return true; });
    ui_.answers = {core::mbYes};  // replace the old copy
    QVERIFY(!run([&](BackupForm& form) { form.setDestination(dest_); }));
    QCOMPARE(ui_.messages.back().kind, core::MsgKind::Error);
    QCOMPARE(Bytes(dest_ + "/visits.rec"), QByteArray("old copy"));
    QCOMPARE(destFiles(), QStringList{"visits.rec"});  // nothing half-written beside it
    QCOMPARE(Bytes(rec_), before);
  }

  void folderTreeWritesTheChosenFolder() {
    BackupForm form(ui_);
    form.setDestination(dest_);
    QVERIFY(!form.treeShown());
    form.toggleTree();
    QVERIFY(form.treeShown());
    QCOMPARE(form.destination(), dest_);
    form.toggleTree();
    QVERIFY(!form.treeShown());
  }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
