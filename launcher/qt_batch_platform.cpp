#include "launcher/qt_batch_platform.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace kaskader {
namespace {

// Programs still waited for when the launcher quit: they keep running, and
// their QProcess is kept (never destroyed, which would kill them).
std::vector<QProcess*>& LeftRunning() {
  static std::vector<QProcess*> processes;
  return processes;
}

void Configure(QProcess& process, const std::vector<std::string>& argv, ShowMode mode,
               const std::string& working_dir) {
  process.setProgram(QString::fromStdString(argv[0]));
  QStringList args;
  for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
  process.setArguments(args);
  if (!working_dir.empty()) process.setWorkingDirectory(QString::fromStdString(working_dir));
  process.setStandardInputFile(QProcess::nullDevice());
  // A desktop cannot be told how to show another program's windows; a hidden
  // order at least shows nothing of its output.
  if (mode == ShowMode::Hidden) {
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
  } else {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  }
}

}  // namespace

QtBatchPlatform::QtBatchPlatform(LauncherPrompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts), title_("Kaskader 32") {}

StartResult QtBatchPlatform::StartProgram(const std::vector<std::string>& argv, ShowMode mode,
                                          bool wait, const std::string& working_dir) {
  if (argv.empty() || quitting_) return StartResult::Failed;
  if (!wait) {
    QProcess process;
    Configure(process, argv, mode, working_dir);
    qint64 pid = 0;
    return process.startDetached(&pid) ? StartResult::Started : StartResult::Failed;
  }
  auto* process = new QProcess;
  Configure(*process, argv, mode, working_dir);
  process->start();
  if (!process->waitForStarted(10000)) {
    delete process;
    return StartResult::Failed;
  }
  // The window keeps answering while the program runs; no further order starts.
  QEventLoop loop;
  connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
  connect(this, &QtBatchPlatform::quitRequested, &loop, &QEventLoop::quit);
  waiting_ = true;
  if (process->state() != QProcess::NotRunning && !quitting_) loop.exec();
  waiting_ = false;
  if (process->state() != QProcess::NotRunning) {
    process->disconnect();
    LeftRunning().push_back(process);
  } else {
    delete process;
  }
  return StartResult::Started;
}

bool QtBatchPlatform::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool QtBatchPlatform::OpenAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::TolerantMode);
  return url.isValid() && QDesktopServices::openUrl(url);
}

void QtBatchPlatform::Warn(const std::string& text) {
  prompts_.warn(title_, QString::fromStdString(text));
}

void QtBatchPlatform::requestQuit() {
  quitting_ = true;
  emit quitRequested();
}

}  // namespace kaskader
