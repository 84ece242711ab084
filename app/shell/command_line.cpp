/*
 * Sends each argument down one chain of tests, where the first match takes it, and then picks the
 * settings path from the result. Parse passes a "/INI=" value through IniFileName before storing
 * it, so SettingsFilePath can hand it back unchanged. Argument order matters only where two
 * arguments set the same field.
 */
#include "app/shell/command_line.h"

#include <QDir>

namespace quendra::app {

namespace {

// The extension with its dot, of the file name part only.
QString Extension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot before the last separator belongs to a folder: in "conf.d/my" the dot is at 4 and the
  // separator at 6, so there is no extension.
  const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return dot < 0 || dot < sep ? QString() : path.mid(dot);
}

bool HasPrefix(const QString& arg, const char* prefix, QString* rest) {
  const QString p = QString::fromLatin1(prefix);
  if (!arg.startsWith(p, Qt::CaseInsensitive)) return false;
  *rest = arg.mid(p.size());
  return true;
}

}  // namespace

QString IniFileName(const QString& argument) {
  const QString ext = Extension(argument);
  if (ext.compare(QLatin1String(".ini"), Qt::CaseInsensitive) == 0) return argument;
  // "my.cfg" gives "my.ini"; without an extension nothing is cut, so "my" gives "my.ini" too.
  return argument.left(argument.size() - ext.size()) + QStringLiteral(".ini");
}

CommandLine CommandLine::Parse(const QStringList& args) {
  // Compared ignoring letter case, so "DATA.REC" is a start file too.
  static const QStringList startExtensions = {".chk", ".qes", ".rec", ".not", ".log"};
  CommandLine line;
  for (const QString& arg : args) {
    QString rest;
    if (HasPrefix(arg, "/INI=", &rest)) {
      // A bare "/INI=" leaves an earlier value in place, and still ends the chain here.
      if (!rest.isEmpty()) line.iniFile = IniFileName(rest);
    } else if (HasPrefix(arg, "/LANG=", &rest)) {
      if (!rest.trimmed().isEmpty()) line.language = rest.trimmed();
    } else if (arg.compare(QLatin1String("/NOTOOLBARS"), Qt::CaseInsensitive) == 0) {
      line.noToolbars = true;
    } else if (arg.compare(QLatin1String("/SHOWWELCOMEWINDOW"), Qt::CaseInsensitive) == 0) {
      line.showWelcome = true;
    } else if (arg.compare(QLatin1String("/AUTO"), Qt::CaseInsensitive) == 0 ||
               arg.compare(QLatin1String("/AUTOSAVE"), Qt::CaseInsensitive) == 0) {
      line.autoSave = true;
    } else if (arg.compare(QLatin1String("/CONFIRM"), Qt::CaseInsensitive) == 0) {
      line.confirm = true;
    } else if (arg.compare(QLatin1String("/FYSMENU"), Qt::CaseInsensitive) == 0) {
      line.fysMenu = true;
    } else if (startExtensions.contains(Extension(arg), Qt::CaseInsensitive)) {
      // Absolute paths start with "/" here, so only the known switches count as switches.
      line.startFile = arg;
    }
  }
  return line;
}

QString SettingsFilePath(const CommandLine& line, const QString& programDir,
                         bool programDirWritable, const QString& configDir) {
  if (!line.iniFile.isEmpty()) return line.iniFile;
  const QString name = QStringLiteral("quendra.ini");
  return QDir(programDirWritable ? programDir : configDir).filePath(name);
}

}  // namespace quendra::app
