#pragma once
// A report as one self-contained web page: inline style and SVG charts, no
// script and no reference outside the file, readable in print and by a
// screen reader (every chart has its figures in a table beside it). Written
// block by block as the report is produced.

#include <string>

#include "reports/render/document.h"

namespace quendra::reports::render {

// `text` (Windows-1252) as UTF-8 HTML text: markup characters escaped,
// control characters shown as blanks.
std::string HtmlText(const std::string& text);

class HtmlWriter : public DocumentWriter {
 public:
  explicit HtmlWriter(Emit emit) : emit_(std::move(emit)) {}
  void begin(const std::string& title) override;
  void heading(int level, const std::string& text, const std::string& anchor = {}) override;
  void paragraph(const std::string& text) override;
  void table(const Table& table) override;
  void barChart(const BarChart& chart) override;
  void histogram(const Histogram& histogram) override;
  void heatMap(const HeatMap& map) override;
  void beginSection() override;
  void endSection() override;
  bool finish() override;

 private:
  void out(std::string_view bytes) { emit_(bytes); }
  Emit emit_;
  int chartNumber_ = 0;  // gives each chart's title an id of its own
};

}  // namespace quendra::reports::render
