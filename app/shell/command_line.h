#pragma once
// The program's command line: switches that override settings for one run,
// and one start file.

#include <QString>
#include <QStringList>

namespace quendra::app {

struct CommandLine {
  QString iniFile;         // "/INI=": the settings file for this run ("" = default)
  bool noToolbars = false;   // "/NOTOOLBARS"
  bool showWelcome = false;  // "/SHOWWELCOMEWINDOW"
  bool autoSave = false;     // "/AUTO" or "/AUTOSAVE"
  bool confirm = false;      // "/CONFIRM"
  bool fysMenu = false;      // "/FYSMENU"
  QString language;        // "/LANG=" ("" = none)
  QString startFile;       // last argument, other than a switch, naming a .chk/.qes/.rec/.not/.log file

  // Reads `args` (without the program name). Switches are matched ignoring
  // letter case; unknown switches and other files are ignored; where a switch
  // with a value is repeated, the last one wins.
  static CommandLine Parse(const QStringList& args);
};

// The settings file named by "/INI=": its extension becomes ".ini" unless it
// already is ".ini" in some letter case.
QString IniFileName(const QString& argument);

// Where the settings file lives: the "/INI=" file when given; otherwise
// "quendra.ini" beside the program when that folder is writable, else in
// `configDir` (the user's configuration folder).
QString SettingsFilePath(const CommandLine& line, const QString& programDir,
                         bool programDirWritable, const QString& configDir);

}  // namespace quendra::app
