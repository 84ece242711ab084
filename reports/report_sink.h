#pragma once
// Where a report goes while it is written: line by line, so a report of a
// million differences never sits in memory as a whole.

#include <string>
#include <string_view>
#include <vector>

namespace quendra::reports {

// Receives the lines of a report in order: Windows-1252 text without a line end.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void line(std::string_view text) = 0;
};

// Keeps every line, for a report shown whole in a window.
class ReportLines : public ReportSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

}  // namespace quendra::reports
