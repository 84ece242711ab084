#pragma once
// The splash window shown while the program starts: it may close only after
// its one-shot timer has fired (one second).

#include <QTimer>
#include <QWidget>

namespace quendra::app {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);
  bool mayClose() const { return timerFired_; }

 private:
  QTimer timer_;
  bool timerFired_ = false;
};

}  // namespace quendra::app
