#pragma once
// A report as a sequence of blocks (headings, paragraphs, tables, charts),
// handed to a DocumentWriter as it is produced. The HTML and PDF writers are
// two renderings of the same blocks, so they cannot disagree; neither holds
// more than the block (the PDF writer: the section) it is writing.
//
// Every text is Windows-1252, as the rest of the reports; the writers convert
// it for their format and escape it there.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quendra::reports::render {

// A number written plainly with `decimals` places (trailing zeros kept).
std::string FormatNumber(double value, int decimals);
// A chart's figure: a whole number as such, any other with two decimals.
std::string FormatFigure(double value);

// Where a rendered document goes, in pieces, in order.
using Emit = std::function<void(std::string_view bytes)>;

struct Cell {
  Cell(std::string text = {}, bool number = false, std::string link = {})
      : text(std::move(text)), number(number), link(std::move(link)) {}
  std::string text;
  bool number;       // right-aligned
  std::string link;  // an anchor of this document ("field-3"); empty: none
};

struct Table {
  std::string caption;  // read out by screen readers; may be empty
  std::vector<std::string> header;
  std::vector<std::vector<Cell>> rows;
  bool compact = false;  // many rows of short cells (a list of data)
};

// Horizontal bars, one per value: its label and how many.
struct BarChart {
  std::string title;
  std::string labelName = "Value";  // heads the column of labels in the chart's table
  std::string valueName = "Count";
  std::vector<std::string> labels;
  std::vector<double> values;
  bool percent = false;  // also show each value's share of the total
};

// Counts over adjacent bins [edges[i], edges[i+1]); edges has one more entry
// than counts.
struct Histogram {
  std::string title;
  std::vector<double> edges;
  std::vector<std::int64_t> counts;
  int decimals = 0;  // of the edges as written
  std::vector<std::string> edgeTexts;  // the edges as written (dates); empty: numbers with `decimals`
  std::string edgeText(std::size_t i) const {
    return i < edgeTexts.size() ? edgeTexts[i] : FormatNumber(edges[i], decimals);
  }
};

// A grid of counts (rows by columns), darker where the count is higher: where
// the differences between two entries lie, by block of records and field.
struct HeatMap {
  std::string title;
  std::string rowName, columnName;
  std::vector<std::string> rowLabels, columnLabels;
  std::vector<std::int64_t> counts;  // row-major, rowLabels.size() x columnLabels.size()
};

class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  // Opens the document; `title` heads it and names it.
  virtual void begin(const std::string& title) = 0;
  // Level 1 to 3. `anchor` lets a table cell link here ("field-3").
  virtual void heading(int level, const std::string& text, const std::string& anchor = {}) = 0;
  virtual void paragraph(const std::string& text) = 0;
  virtual void table(const Table& table) = 0;
  // Charts come with the table of their figures, for print and screen readers.
  virtual void barChart(const BarChart& chart) = 0;
  virtual void histogram(const Histogram& histogram) = 0;
  virtual void heatMap(const HeatMap& map) = 0;
  // The blocks between these are kept on one page where they fit on one.
  virtual void beginSection() = 0;
  virtual void endSection() = 0;
  // Closes the document; false when it could not be written (what failed is
  // in error()).
  virtual bool finish() = 0;
  virtual std::string error() const { return {}; }
};


}  // namespace quendra::reports::render
