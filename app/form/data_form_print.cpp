/*
 * Sorts a form's items from top to bottom and paints each at its scaled place, asking the caller
 * for a new page when an item would reach the bottom margin; pages are never turned back, so the
 * sort has to come first.
 */
#include "app/form/data_form_print.h"

#include <QPainter>
#include <algorithm>

namespace quendra::app {

int PaintDataForm(QPainter& painter, std::vector<PrintItem> items, const PrintGeometry& g,
                  const std::function<bool()>& newPage) {
  // Pages follow each other down the form, so the items go top to bottom.
  std::stable_sort(items.begin(), items.end(),
                   [](const PrintItem& a, const PrintItem& b) { return a.screenRect.top() < b.screenRect.top(); });
  const double margin = 15 * g.pixelsPerMm;
  const double left = 10 * g.pixelsPerMm;
  const double pageStep = std::max(1.0, g.pageHeight - 2 * margin);
  const double textHeight = painter.fontMetrics().height();
  int page = 1;
  for (const PrintItem& item : items) {
    // Reads the current page, so it drops by one page step after each new page. With a margin of
    // 100 and a step of 1000, an item 2300 device pixels down the form has top 2400 on page 1,
    // 1400 on page 2 and 400 on page 3.
    auto top = [&] { return item.screenRect.top() * g.scaleY + margin - (page - 1) * pageStep; };
    // An item taller than a whole page stays where it starts.
    while (top() + textHeight > g.pageHeight - margin && top() > margin) {
      if (!newPage()) return page;
      ++page;
    }
    const double x = item.screenRect.left() * g.scaleX + left;
    const double y = top();
    if (!item.entryField) {
      painter.drawText(QPointF(x, y + painter.fontMetrics().ascent()), item.text);
      continue;
    }
    const double width = std::max(0, item.screenRect.width() - 4) * g.scaleX;
    painter.drawText(QPointF(x + 2 * g.scaleX, y + painter.fontMetrics().ascent()), item.text);
    const QPointF box[] = {{x, y + textHeight / 2}, {x, y + textHeight}, {x + width, y + textHeight},
                           {x + width, y + textHeight / 2}};
    painter.drawPolyline(box, 4);
  }
  return page;
}

}  // namespace quendra::app
