/*
 * Turns numbers into decimal text. Floats outside the whole-number shortcut are formatted with up
 * to 15 significant digits and then copied character by character, swapping the point for
 * gSeparator and tidying the exponent. gSeparator is process-wide, so a change affects each later
 * FloatToText call until it is set back.
 */
#include "expr/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quendra::expr {
namespace {
char gSeparator = '.';
}

void SetDecimalSeparator(char separator) {
  gSeparator = separator;
}
char DecimalSeparator() {
  return gSeparator;
}

ScopedDecimalSeparator::ScopedDecimalSeparator(char separator) : previous_(gSeparator) {
  gSeparator = separator;
}
// Puts back the value saved at construction, so nested objects must end in reverse order of
// creation.
ScopedDecimalSeparator::~ScopedDecimalSeparator() {
  gSeparator = previous_;
}

std::string IntToText(int value) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string FloatToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Whole numbers below 10^15 are the common case (counts, codes, day numbers).
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    // The cast is exact in this range and drops the sign of negative zero, so -0.0 gives "0".
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    return std::string(buf, r.ptr);
  }
  char buf[40];
  int n = std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string in(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '.') {
      out += gSeparator;
    } else if (c == 'E') {
      // "1.5E-07" -> "1.5E-7", "1E+20" -> "1E20"
      out += 'E';
      ++i;
      if (i < in.size() && (in[i] == '+' || in[i] == '-')) {
        if (in[i] == '-') out += '-';
        ++i;
      }
      while (i + 1 < in.size() && in[i] == '0') ++i;
      out.append(in, i, std::string::npos);
      break;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quendra::expr
