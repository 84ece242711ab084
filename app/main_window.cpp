/*
 * Sets up the main window around one QMdiArea, which becomes its central widget.
 */
#include "app/main_window.h"

#include <QMdiArea>

namespace quendra::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
  setObjectName("MainForm");
  setWindowTitle(QStringLiteral("Quendra 3.02"));
  setCentralWidget(mdi_);
  resize(900, 640);
}

}  // namespace quendra::app
