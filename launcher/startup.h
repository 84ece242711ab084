#pragma once
// Start-up of the launcher: where its files live, the command line, and the
// first window.
#include <QString>
#include <QStringList>

class QApplication;

namespace kaskader {

class LauncherPrompts;

// Where kaskad_f.html and kaskad_e.html are: beside the program (a build tree
// or a self-contained copy), else in the installed data folder
// `program_dir`/../share/kaskader when that holds them.
QString HelpFolder(const QString& program_dir);

// The launcher's folder (batch files and Kaskader.ini): the program's own
// folder when it is writable and not an installed one (whose help is in
// ../share/kaskader), else the user's config folder for kaskader.
QString LauncherFolder(const QString& program_dir);

// The batch file named by the command line arguments: the first one when it
// is an existing file, else all of them joined with blanks (a name with
// blanks given without quotes). Relative names are looked for in the current
// folder, then in the launcher's folder.
QString BatchFileFromArguments(const QStringList& args, const QString& launcher_folder);

// Runs the launcher: with arguments, runs that batch file unseen and quits;
// without, shows the window (or the start panel and the tray). Returns the
// exit code. `prompts` replaces the dialogs (tests).
int RunLauncher(QApplication& app, const QStringList& args, LauncherPrompts* prompts = nullptr);

}  // namespace kaskader
