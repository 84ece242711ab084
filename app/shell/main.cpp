// quendra: design questionnaires, key in data and validate it.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

#include "app/common/qt_interaction.h"
#include "app/common/qt_platform.h"
#include "app/shell/command_line.h"
#include "app/shell/main_window.h"
#include "app/shell/splash_window.h"
#include "app/shell/startup.h"

using namespace quendra;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quendra"));
  QApplication::setApplicationVersion(QStringLiteral("3.02"));

  app::SplashWindow splash;
  splash.show();
  QApplication::processEvents();

  app::QtInteraction ui;
  app::QtPlatform platform;
  app::AppContext context;
  context.ui = &ui;
  context.platform = &platform;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  app::StartupPlaces places;
  places.programDir = QApplication::applicationDirPath();
  places.programDirWritable = QFileInfo(places.programDir).isWritable();
  places.configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(places.configDir);
  if (QApplication::primaryScreen() != nullptr) places.screen = QApplication::primaryScreen()->size();
  app::PrepareContext(context, args, places);

  app::MainWindow window(context);
  ui.setMainWindow(&window);
  while (!splash.mayClose()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  splash.close();
  window.show();
  return QApplication::exec();
}
