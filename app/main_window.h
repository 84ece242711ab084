#pragma once

#include <QMainWindow>

class QMdiArea;

namespace quendra::app {

// The main window: a multiple-document area with the program's menus and toolbars.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QMdiArea* mdiArea() const { return mdi_; }

 private:
  QMdiArea* mdi_;
};

}  // namespace quendra::app
