/*
 * Looks for the help index, or for a given file, beside the program first and in the installed
 * data folder second, and falls back to the caller's own path when neither has it.
 */
#include "app/common/data_folder.h"

#include <QDir>
#include <QFileInfo>

namespace quendra::app {

namespace {

const QString kHelpIndex = QStringLiteral("help/index.html");

QString InstalledDataFolder(const QString& programDir) {
  // A program in /usr/bin gives /usr/share/quendra.
  return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("../share/quendra")));
}

}  // namespace

QString DataFolder(const QString& programDir) {
  if (QFileInfo::exists(QDir(programDir).filePath(kHelpIndex))) return programDir;
  const QString installed = InstalledDataFolder(programDir);
  return QFileInfo::exists(QDir(installed).filePath(kHelpIndex)) ? installed : programDir;
}

QString InstalledFile(const QString& file, const QString& programDir) {
  if (QFileInfo::exists(file) || programDir.isEmpty()) return file;
  const QString relative = QDir(programDir).relativeFilePath(file);
  // Outside the program's folder, or on another drive where the path stays absolute, there is no
  // installed counterpart to look for.
  if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) return file;
  const QString installed = QDir(InstalledDataFolder(programDir)).filePath(relative);
  return QFileInfo::exists(installed) ? installed : file;
}

}  // namespace quendra::app
