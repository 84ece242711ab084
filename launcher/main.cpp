/*
 * Answers a version query, or starts Qt and passes the arguments, without the program name, to
 * RunLauncher, whose result becomes the exit code.
 */
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <exception>

#include "launcher/launcher_settings.h"
#include "launcher/startup.h"

int main(int argc, char* argv[]) {
  // Answered before the window system is opened, so it also works without a display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kaskader %s\n", KASKADER_VERSION);
    return 0;
  }
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("kaskader");
  try {
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return kaskader::RunLauncher(app, args);
  } catch (const std::exception&) {
    // The settings are read again here because the message needs their language and nothing from
    // the failed call is in scope.
    const QString folder = kaskader::LauncherFolder(QCoreApplication::applicationDirPath());
    const auto settings = kaskader::ReadLauncherSettings((folder + "/Kaskader.ini").toStdString());
    QMessageBox::warning(
        nullptr, "Kaskader 32",
        QString::fromUtf8(kaskader::Text(kaskader::Txt::UnknownError, settings.language)));
    return 2;
  }
}
