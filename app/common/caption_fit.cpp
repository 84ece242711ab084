#include "app/common/caption_fit.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

namespace quendra::app {

namespace {

// Title bars take the largest of the application's font and the one Qt uses
// for title bars, in bold; the icon and three buttons sit beside the text.
int TitleTextWidth(const QString& caption) {
  QFont font = QApplication::font();
  const QFont titleBar = QApplication::font("QMdiSubWindowTitleBar");
  if (titleBar.pointSizeF() > font.pointSizeF()) font = titleBar;
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + 4 * (metrics.height() + 8) + 24;
}

int ScreenWidthFor(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() * 9 / 10 : 1000;
}

}  // namespace

int CaptionWidth(const QString& caption, int limit) {
  return std::min(TitleTextWidth(caption), std::max(limit, 0));
}

void FitCaption(QWidget* window) {
  const int width = CaptionWidth(window->windowTitle(), ScreenWidthFor(window));
  QLayout* layout = window->layout();
  if (layout && layout->sizeConstraint() != QLayout::SetDefaultConstraint &&
      layout->sizeConstraint() != QLayout::SetNoConstraint) {
    // Such a layout sets the window's sizes itself (a message box, an input
    // dialog): the caption's width goes into it, across a row of its own.
    const QMargins margins = layout->contentsMargins();
    auto* spacer = new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Minimum,
                                   QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
      grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    else
      layout->addItem(spacer);
    return;
  }
  if (window->minimumWidth() < width) window->setMinimumWidth(width);
  if (window->width() < width) window->resize(width, window->height());
}

void FitCaption(QMessageBox* box) {
  // Its grid is not bound by a size constraint, but the box fixes its size
  // from the grid's minimum whenever it is shown.
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return FitCaption(static_cast<QWidget*>(box));
  const int width = CaptionWidth(box->windowTitle(), ScreenWidthFor(box));
  const QMargins margins = grid->contentsMargins();
  grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Minimum,
                                QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace quendra::app
