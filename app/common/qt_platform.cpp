/*
 * Starts programs through QProcess and hands documents to the desktop's own handlers. Program
 * names and documents are converted as file system bytes with PathToQt, while program arguments
 * are converted as Windows-1252 text with ToQt. Failures are not thrown but show in the returned
 * value.
 */
#include "app/common/qt_platform.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "app/common/qt_text.h"

namespace quendra::app {

core::RunResult QtPlatform::runProgram(const std::string& program,
                                       const std::vector<std::string>& args, bool /*hidden*/,
                                       bool wait) {
  core::RunResult result;
  QStringList arguments;
  arguments.reserve(static_cast<qsizetype>(args.size()));
  for (const std::string& a : args) arguments << ToQt(a);
  const QString path = PathToQt(program);
  if (!wait) {
    result.started = QProcess::startDetached(path, arguments);
    return result;
  }
  QProcess process;
  process.setProgram(path);
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  // A program that cannot be started leaves here with the result's initial values.
  if (!process.waitForStarted()) return result;
  result.started = true;
  // -1 switches off the 30-second default limit, so the calling thread blocks until the program
  // ends.
  process.waitForFinished(-1);
  if (process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
  return result;
}

bool QtPlatform::openDocument(const std::string& pathOrUrl) {
  const QString target = PathToQt(pathOrUrl);
  const QUrl url(target, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Only web and mail addresses go out as addresses; everything else is a
  // local file, so a crafted name cannot pick some other URL handler.
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
      scheme == QLatin1String("mailto"))
    return QDesktopServices::openUrl(url);
  const QFileInfo file(target);
  // A missing file is answered here, before the desktop is asked to open it.
  if (!file.exists()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

}  // namespace quendra::app
