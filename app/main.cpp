// quendra: design questionnaires, key in data and validate it.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/qt_interaction.h"
#include "app/qt_platform.h"
#include "app/qt_text.h"
#include "app/splash_window.h"
#include "core/texts.h"

using namespace quendra;

// Starts up in order of need: the command line decides the settings path, the settings give the
// language, and the main window is built once both are loaded.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quendra"));
  QApplication::setApplicationVersion(QStringLiteral("3.02"));

  app::SplashWindow splash;
  splash.show();
  // The event loop only runs from exec() on, so the splash needs this call to get painted.
  QApplication::processEvents();

  app::QtInteraction ui;
  app::QtPlatform platform;
  app::AppContext context;
  context.ui = &ui;
  context.platform = &platform;
  context.programDir = QApplication::applicationDirPath();
  QStringList args = QApplication::arguments();
  // The first argument is the program itself, not an option.
  args.removeFirst();
  context.commandLine = app::CommandLine::Parse(args);

  const QFileInfo programDir(context.programDir);
  QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // writableLocation() only names the folder; it may not exist yet.
  QDir().mkpath(configDir);
  context.settingsPath = app::SettingsFilePath(context.commandLine, context.programDir,
                                               programDir.isWritable(), configDir);
  const QSize screen = QApplication::primaryScreen() != nullptr
                           ? QApplication::primaryScreen()->size()
                           : QSize(1024, 768);
  context.settings = app::Settings::Load(app::FromQt(context.settingsPath), screen.width(), screen.height());
  if (!context.commandLine.language.isEmpty()) {
    // As if chosen in the options dialog: kept for this run and written at exit.
    context.settings.language = app::FromQt(context.commandLine.language);
    context.settings.noLangError = false;
  }
  app::SetConfirmPosition(QPoint(context.settings.savePosX, context.settings.savePosY));

  core::LanguageSettings language{context.settings.language, context.settings.langCounter,
                                  context.settings.noLangError};
  // The three language values travel in a struct of their own and are copied back below, so that
  // what loading changes reaches the settings.
  core::LoadLanguage(ui, app::FromQt(context.programDir), language);
  context.settings.language = language.language;
  context.settings.langCounter = language.langCounter;
  context.settings.noLangError = language.noLangError;
  context.helpFile = QDir(context.programDir).filePath(QStringLiteral("help/index.html"));

  // Declared after ui, platform and context, so it is destroyed before them when main returns.
  app::MainWindow window(context);
  ui.setMainWindow(&window);
  while (!splash.mayClose()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The loop above handles events until the splash agrees to close, sleeping between events
  // instead of spinning.
  splash.close();
  window.show();
  return QApplication::exec();
}
