/*
 * Turns numbers into plain decimal text: places are held to 0 to 15, and as a figure 3 gives "3"
 * but 2.5 gives "2.50".
 */
#include "reports/render/document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quendra::reports::render {

std::string FormatNumber(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 15), value);
  return buf;
}

std::string FormatFigure(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return FormatNumber(v, 0);
  return FormatNumber(v, 2);
}

}  // namespace quendra::reports::render
