#pragma once
// Printing a data form: every question and entry field at its place on the
// screen, scaled to the printer, with a 10 mm left and 15 mm top margin and
// an open box under each entry field's text. Items that would run into the
// bottom margin go on to the next page.

#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

namespace quendra::app {

struct PrintItem {
  QString text;
  QRect screenRect;  // place on the form, in screen pixels
  bool entryField = false;
};

struct PrintGeometry {
  double scaleX = 1, scaleY = 1;  // device pixels per screen pixel
  double pageHeight = 0;          // device pixels
  double pixelsPerMm = 1;         // device pixels per millimetre
};

// Paints `items` with the painter's font. `newPage` starts the next page
// (false when the device cannot; printing then stops). Returns the number of
// pages used (at least 1).
int PaintDataForm(QPainter& painter, std::vector<PrintItem> items, const PrintGeometry& geometry,
                  const std::function<bool()>& newPage);

}  // namespace quendra::app
