/*
 * Works out where the launcher's files live and which batch file was asked for, then opens the
 * window and runs the event loop. RunLauncher is the entry: it puts the results of LauncherFolder
 * and HelpFolder into LauncherOptions, and the launcher's folder is also the second place
 * BatchFileFromArguments looks in. The window is built before the arguments are checked, as its
 * texts serve the warning.
 */
#include "launcher/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "launcher/desktop_entry.h"
#include "launcher/launcher_prompts.h"
#include "launcher/launcher_window.h"

namespace kaskader {

QString HelpFolder(const QString& program_dir) {
  const QString page = QStringLiteral("kaskad_e.html");
  if (QFileInfo::exists(QDir(program_dir).filePath(page))) return program_dir;
  const QString installed = QDir::cleanPath(QDir(program_dir).filePath(QStringLiteral("../share/kaskader")));
  return QFileInfo::exists(QDir(installed).filePath(page)) ? installed : program_dir;
}

QString LauncherFolder(const QString& program_dir) {
  const QFileInfo dir(program_dir);
  // HelpFolder returns its argument unchanged unless the page is found solely in the installed
  // folder, so a folder without any help page also passes as the program's own.
  if (dir.isDir() && dir.isWritable() && HelpFolder(program_dir) == program_dir) return dir.absoluteFilePath();
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  return QDir(config).filePath("kaskader");
}

QString BatchFileFromArguments(const QStringList& args, const QString& launcher_folder) {
  if (args.isEmpty()) return {};
  const auto find = [&](const QString& name) -> QString {
    const QFileInfo here(name);
    if (here.isFile()) return here.absoluteFilePath();
    if (here.isRelative()) {
      const QFileInfo there(QDir(launcher_folder).filePath(name));
      if (there.isFile()) return there.absoluteFilePath();
    }
    return {};
  };
  if (const QString first = find(args.first()); !first.isEmpty()) return first;
  const QString joined = args.join(QChar(' '));
  const QString found = find(joined);
  // An unfound name comes back as typed, not empty, so that RunLauncher can show it in its
  // warning.
  return found.isEmpty() ? joined : found;
}

int RunLauncher(QApplication& app, const QStringList& args, LauncherPrompts* prompts) {
  // Message boxes shown while the window is hidden must not end the program.
  app.setQuitOnLastWindowClosed(false);
  const QString program_dir = QCoreApplication::applicationDirPath();
  LauncherOptions options;
  options.folder = LauncherFolder(program_dir);
  options.program_path = QCoreApplication::applicationFilePath();
  options.help_folder = HelpFolder(program_dir);
  options.autostart_path = QFile::decodeName(AutostartEntryPath().c_str());
  options.prompts = prompts;

  LauncherWindow window(options);
  // Queued, because quit() has no effect before app.exec() runs: a request made while the window
  // is being started waits in the event queue until then.
  QObject::connect(&window, &LauncherWindow::quitRequested, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  if (!args.isEmpty()) {
    const QString path = BatchFileFromArguments(args, options.folder);
    if (!QFileInfo(path).isFile()) {
      DialogPrompts dialogs;
      LauncherPrompts& ask = prompts ? *prompts : dialogs;
      ask.warn(window.text(Txt::Title), window.text(Txt::FileNotFound) + ' ' + path);
      return 1;
    }
    window.runFileAndQuit(path);
  } else if (window.settings().reduce) {
    window.startReduced();
  } else {
    window.show();
  }
  return app.exec();
}

}  // namespace kaskader
