/*
 * Builds a small frameless window centred on the primary screen, then starts a one-second timer.
 * The timer only sets a flag that mayClose returns; the window does not close itself, so its owner
 * must ask. The flag can change only while the event loop runs.
 */
#include "app/shell/splash_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace quendra::app {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("SplashForm");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  auto* name = new QLabel(QStringLiteral("Quendra"), this);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 3);
  big.setBold(true);
  name->setFont(big);
  name->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel(QStringLiteral("Version 3.02"), this);
  version->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(48, 36, 48, 36);
  layout->addWidget(name);
  layout->addWidget(version);
  adjustSize();
  // adjustSize must come first, since centring subtracts half of the window's final size.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { timerFired_ = true; });
  timer_.start(1000);
}

}  // namespace quendra::app
