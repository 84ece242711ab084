/*
 * Converts the text with ToQt before measuring, so the width counts characters as Qt draws them.
 */
#include "app/common/qt_text_measure.h"

#include "app/common/qt_text.h"

namespace quendra::app {

int QtTextMeasure::textWidth(const std::string& text) const {
  return metrics_.horizontalAdvance(ToQt(text));
}

int QtTextMeasure::textHeight(const std::string&) const {
  return metrics_.height();
}

}  // namespace quendra::app
