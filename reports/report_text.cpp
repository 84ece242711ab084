/*
 * Builds the small pieces of text that report writers put together: padded columns, wrapped lines,
 * times and the final joined text, each from its arguments alone, with no shared state.
 */
#include "reports/report_text.h"

#include <cstdio>

namespace quendra::reports {

std::string PadRight(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

std::string PadLeft(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Each pass takes at least one character, so the loop ends. The break character stays at the end
// of its line: "abc def" at width 5, broken after " ", gives "abc " and "def". Empty text gives no
// lines.
std::vector<std::string> WrapText(const std::string& text, int width, const std::string& breakAfter) {
  std::vector<std::string> lines;
  if (width < 1) width = 1;
  std::string rest = text;
  while (!rest.empty()) {
    if (static_cast<int>(rest.size()) <= width) {
      lines.push_back(rest);
      break;
    }
    std::size_t cut = rest.find_last_of(breakAfter, static_cast<std::size_t>(width) - 1);
    std::size_t take = cut == std::string::npos ? static_cast<std::size_t>(width) : cut + 1;
    lines.push_back(rest.substr(0, take));
    rest.erase(0, take);
  }
  return lines;
}

std::string ReportTime(const core::DateTime& t, bool dotAfterMonth) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1 to 12 shows as "Jan", which keeps the index inside the table.
  const int m = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", t.hour % 100, t.minute % 100);
  return std::to_string(t.day) + ". " + kMonths[m] + (dotAfterMonth ? ". " : " ") + std::to_string(t.year) + " " +
         hm;
}

core::DateTime LocalDateTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  core::DateTime d;
  // tm counts years from 1900 and months from 0.
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return d;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // Two more for the CR LF of each line.
  for (const auto& l : lines) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace quendra::reports
