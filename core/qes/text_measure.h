#pragma once
// Text measuring in the data form font. The form geometry of a questionnaire
// is computed in pixels from these widths: the Qt program measures with its
// font metrics, the command-line program and the tests with a fixed pitch.

#include <string>

namespace quendra::core {

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // Width of `text` (Windows-1252) in pixels.
  virtual int textWidth(const std::string& text) const = 0;
  // Height of `text` in pixels (the parser measures "Wg").
  virtual int textHeight(const std::string& text) const = 0;
};

// Every character `charWidth` pixels wide, every line `lineHeight` high.
class FixedPitchMeasure : public TextMeasure {
 public:
  explicit FixedPitchMeasure(int charWidth = 8, int lineHeight = 16)
      : charWidth_(charWidth), lineHeight_(lineHeight) {}
  int textWidth(const std::string& text) const override {
    return static_cast<int>(text.size()) * charWidth_;
  }
  int textHeight(const std::string&) const override { return lineHeight_; }

 private:
  int charWidth_;
  int lineHeight_;
};

}  // namespace quendra::core
