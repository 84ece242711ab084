// quendra: design questionnaires, key in data and validate it.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

#include "app/common/data_folder.h"
#include "app/common/qt_interaction.h"
#include "app/common/qt_platform.h"
#include "app/shell/command_line.h"
#include "app/shell/main_window.h"
#include "app/shell/splash_window.h"
#include "app/shell/startup.h"

using namespace quendra;

namespace {
constexpr char kVersion[] = "3.02";
}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is opened, so it also works without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quendra %s\n", kVersion);
      return 0;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quendra"));
  QApplication::setApplicationVersion(QString::fromLatin1(kVersion));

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
  // An installed program (its files in ../share/quendra) keeps its settings in
  // the user's config folder even where it may write beside itself (root in /usr/bin).
  places.programDirWritable = QFileInfo(places.programDir).isWritable() &&
                              app::DataFolder(places.programDir) == places.programDir;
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
