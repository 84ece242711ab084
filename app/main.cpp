// quendra: design questionnaires, key in data and validate it.

#include <QApplication>

#include "app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quendra"));
  QApplication::setApplicationVersion(QStringLiteral("3.02"));
  quendra::app::MainWindow window;
  window.show();
  return QApplication::exec();
}
