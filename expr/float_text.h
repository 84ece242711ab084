#pragma once
// Numbers as text: the engine's float-to-text conversion and its decimal separator.

#include <string>

namespace quendra::expr {

// The decimal separator used when a Float is turned into text. "." unless a
// program changes it (the window program uses ","); numbers in expression
// texts are always read with ".".
void SetDecimalSeparator(char separator);
char DecimalSeparator();

// Sets the decimal separator for as long as the object lives.
class ScopedDecimalSeparator {
 public:
  explicit ScopedDecimalSeparator(char separator);
  ~ScopedDecimalSeparator();
  ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
  ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

 private:
  char previous_;
};

// General float-to-text: up to 15 significant digits, no trailing zeros, an
// exponent ("1E20", "1.5E-7") only when the number needs one; the decimal
// separator as set above. Infinities and NaN give "INF", "-INF", "NAN".
std::string FloatToText(double value);

// Text of a 32-bit integer in decimal.
std::string IntToText(int value);

}  // namespace quendra::expr
