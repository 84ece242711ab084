#pragma once
// Text measuring for the questionnaire parser with the font of the data form.

#include <QFont>
#include <QFontMetrics>

#include "core/qes/text_measure.h"

namespace quendra::app {

// Measures Windows-1252 text with the metrics of `font` (the data form font,
// so the geometry stored with the fields matches the form the user sees).
class QtTextMeasure : public core::TextMeasure {
 public:
  explicit QtTextMeasure(const QFont& font) : metrics_(font) {}
  // Horizontal advance of the text in pixels.
  int textWidth(const std::string& text) const override;
  // Line height of the font in pixels (the same for every text).
  int textHeight(const std::string& text) const override;

 private:
  QFontMetrics metrics_;
};

}  // namespace quendra::app
