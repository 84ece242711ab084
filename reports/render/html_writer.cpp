/*
 * Renders report blocks as one HTML page, passing each block to `out` as soon as its markup is
 * built. begin opens the page and finish closes it, so the other blocks belong between them.
 * Charts are inline SVG followed by a table of the same figures, and chartNumber_ runs through the
 * whole document to keep their ids apart. Text from the report passes through HtmlText, which
 * converts and escapes it.
 */
#include "reports/render/html_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text/codepage.h"

namespace quendra::reports::render {

namespace {

// Goes into the page itself, so no separate style sheet is needed. The classes "n" and "compact"
// are the ones TableHtml writes.
constexpr std::string_view kStyle =
    "body{font-family:'DejaVu Sans',Verdana,sans-serif;font-size:14px;color:#1b1b1b;margin:2em auto;"
    "max-width:62em;padding:0 1em}"
    "h1{font-size:1.6em;border-bottom:2px solid #2c5d8a;padding-bottom:.2em}"
    "h2{font-size:1.25em;margin-top:1.6em;color:#2c5d8a}h3{font-size:1.05em}"
    "table{border-collapse:collapse;margin:.5em 0 1em}"
    "caption{text-align:left;font-weight:bold;padding:.2em 0}"
    "th,td{border:1px solid #c8cdd3;padding:.15em .5em;text-align:left;vertical-align:top}"
    "th{background:#eef2f6}td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "table.compact td,table.compact th{padding:0 .35em;font-size:.9em}"
    "figure{margin:.5em 0 1em;display:flex;flex-wrap:wrap;gap:1em;align-items:flex-start}"
    "figcaption{flex-basis:100%;font-weight:bold}"
    "svg text{font-family:'DejaVu Sans',Verdana,sans-serif;font-size:11px;fill:#1b1b1b}"
    "section{break-inside:avoid;page-break-inside:avoid}"
    "@media print{body{margin:0;max-width:none}a{color:inherit;text-decoration:none}}";

// A label cut to `max` characters for a chart axis (the table beside the
// chart has it whole).
std::string Short(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  // The result has exactly `max` bytes: 30 characters with a max of 26 become 25 plus the
  // ellipsis. It must be cut before HtmlText, while a character is still one byte; later a cut
  // could split an entity or a UTF-8 sequence.
  return text.substr(0, max - 1) + "\x85";  // the ellipsis in Windows-1252
}

// Appends to the caller's string instead of writing it out, so that a chart can place the table
// inside its figure.
void TableHtml(std::string& h, const Table& t) {
  h += t.compact ? "<table class=\"compact\">" : "<table>";
  if (!t.caption.empty()) h += "<caption>" + HtmlText(t.caption) + "</caption>";
  if (!t.header.empty()) {
    h += "<thead><tr>";
    for (const std::string& c : t.header) h += "<th scope=\"col\">" + HtmlText(c) + "</th>";
    h += "</tr></thead>";
  }
  h += "<tbody>\n";
  for (const auto& row : t.rows) {
    h += "<tr>";
    for (const Cell& c : row) {
      h += c.number ? "<td class=\"n\">" : "<td>";
      // Points to the id that heading() writes for the same anchor; both pass through HtmlText and
      // so stay equal.
      if (!c.link.empty()) h += "<a href=\"#" + HtmlText(c.link) + "\">";
      h += HtmlText(c.text);
      if (!c.link.empty()) h += "</a>";
      h += "</td>";
    }
    h += "</tr>\n";
  }
  h += "</tbody></table>\n";
}

}  // namespace

std::string HtmlText(const std::string& text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  // Control characters, line breaks and tabs included, become blanks, so they cannot reach the
  // markup.
  for (char c : text) cleaned += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  const std::string utf8 = core::Cp1252ToUtf8(cleaned);
  std::string out;
  out.reserve(utf8.size() + 16);
  for (char c : utf8) {
    // Escaping after the conversion works byte by byte, because the bytes of a multi-byte UTF-8
    // character are never ASCII. Each character is replaced once, so the "&" of an added entity is
    // not escaped again. Quotes are covered because the text also goes into attributes.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void HtmlWriter::begin(const std::string& title) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                  "<title>" + HtmlText(title) + "</title>\n<style>";
  h += kStyle;
  h += "</style>\n</head>\n<body>\n<main>\n<h1>" + HtmlText(title) + "</h1>\n";
  out(h);
}

void HtmlWriter::heading(int level, const std::string& text, const std::string& anchor) {
  // The title has h1, so levels 1 to 3 become h2 to h4; a level outside that range is drawn to the
  // nearest one.
  const std::string tag = "h" + std::to_string(std::clamp(level, 1, 3) + 1);
  std::string h = "<" + tag;
  if (!anchor.empty()) h += " id=\"" + HtmlText(anchor) + "\"";
  h += ">" + HtmlText(text) + "</" + tag + ">\n";
  out(h);
}

void HtmlWriter::paragraph(const std::string& text) { out("<p>" + HtmlText(text) + "</p>\n"); }

void HtmlWriter::table(const Table& t) {
  std::string h;
  TableHtml(h, t);
  out(h);
}

void HtmlWriter::barChart(const BarChart& c) {
  // Counted up even for a chart without a title, so an id is not used twice in a document.
  const std::string id = "chart" + std::to_string(++chartNumber_);
  // Labels or values without a partner are left out of both the chart and the table.
  const std::size_t n = std::min(c.labels.size(), c.values.size());
  double max = 0, total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    max = std::max(max, c.values[i]);
    total += c.values[i];
  }
  // Each bar takes 18 units plus 4 in total: 5 bars give a height of 94.
  const int labelWidth = 170, barWidth = 300, row = 18, height = static_cast<int>(n) * row + 4;
  std::string h = "<figure>";
  if (!c.title.empty()) h += "<figcaption id=\"" + id + "\">" + HtmlText(c.title) + "</figcaption>";
  h += "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
       std::to_string(labelWidth + barWidth + 80) + "\" height=\"" + std::to_string(height) + "\"";
  // Refers to the figcaption above, which exists only when there is a title.
  if (!c.title.empty()) h += " aria-labelledby=\"" + id + "\"";
  h += ">";
  for (std::size_t i = 0; i < n; ++i) {
    const int y = static_cast<int>(i) * row + 2;
    // The longest bar fills barWidth: with a maximum of 40, a value of 10 gives 10 / 40 * 300 =
    // 75. If no value is above zero the width is 0 and nothing is divided by zero.
    const double w = max > 0 ? c.values[i] / max * barWidth : 0;
    h += "<text x=\"" + std::to_string(labelWidth - 6) + "\" y=\"" + std::to_string(y + 13) +
         "\" text-anchor=\"end\">" + HtmlText(Short(c.labels[i], 26)) + "</text>";
    h += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y + 2) + "\" width=\"" +
         FormatNumber(w, 1) + "\" height=\"" + std::to_string(row - 4) + "\" fill=\"#3f7cb5\"/>";
    // The figure stands 4 units after the end of the bar; the extra 80 in the drawing's width
    // leaves room for it beside the longest one.
    h += "<text x=\"" + FormatNumber(labelWidth + w + 4, 1) + "\" y=\"" + std::to_string(y + 13) + "\">" +
         FormatFigure(c.values[i]) + "</text>";
  }
  h += "</svg>";
  Table t;
  t.header = {c.labelName, c.valueName};
  if (c.percent) t.header.push_back("%");
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Cell> r{{c.labels[i]}, {FormatFigure(c.values[i]), true}};
    // The share of the sum of the charted values: 10 out of 40 gives 25.0, and a total of zero
    // gives 0.0.
    if (c.percent) r.push_back({FormatNumber(total > 0 ? 100.0 * c.values[i] / total : 0, 1), true});
    t.rows.push_back(std::move(r));
  }
  TableHtml(h, t);
  h += "</figure>\n";
  out(h);
}

void HtmlWriter::histogram(const Histogram& hg) {
  const std::string id = "chart" + std::to_string(++chartNumber_);
  const std::size_t n = hg.counts.size();
  // n bins need n + 1 edges. Anything else draws nothing; the check also protects max_element
  // below, which needs at least one count.
  if (n == 0 || hg.edges.size() != n + 1) return;
  const std::int64_t max = *std::max_element(hg.counts.begin(), hg.counts.end());
  const int width = 420, height = 140, left = 40, bottom = 20;
  const double barW = static_cast<double>(width) / static_cast<double>(n);
  std::string h = "<figure>";
  if (!hg.title.empty()) h += "<figcaption id=\"" + id + "\">" + HtmlText(hg.title) + "</figcaption>";
  h += "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" + std::to_string(left + width + 20) +
       "\" height=\"" + std::to_string(height + bottom + 10) + "\"";
  if (!hg.title.empty()) h += " aria-labelledby=\"" + id + "\"";
  h += ">";
  h += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(height + 2) + "\" x2=\"" +
       std::to_string(left + width) + "\" y2=\"" + std::to_string(height + 2) + "\" stroke=\"#555\"/>";
  h += "<text x=\"" + std::to_string(left - 4) + "\" y=\"12\" text-anchor=\"end\">" + std::to_string(max) + "</text>";
  for (std::size_t i = 0; i < n; ++i) {
    // The tallest bar is 130 high, which leaves space at the top: with a maximum of 10, a count of
    // 5 gives 65. SVG measures y downwards, so the bar starts at the base line less its height.
    const double bh = max > 0 ? static_cast<double>(hg.counts[i]) / static_cast<double>(max) * (height - 10) : 0;
    // One unit is left free on both sides of a bar. With very many bins the width would reach zero
    // or less, so at least 1 is drawn.
    h += "<rect x=\"" + FormatNumber(left + barW * static_cast<double>(i) + 1, 1) + "\" y=\"" +
         FormatNumber(height + 2 - bh, 1) + "\" width=\"" + FormatNumber(std::max(barW - 2, 1.0), 1) +
         "\" height=\"" + FormatNumber(bh, 1) + "\" fill=\"#3f7cb5\"/>";
  }
  // Labels the first, middle and last edge: 0, 5 and 10 for ten bins. Index n is valid because
  // there is one more edge than bins; with a single bin the first two fall together.
  const std::size_t ticks[] = {0, n / 2, n};
  for (std::size_t t : ticks)
    h += "<text x=\"" + FormatNumber(left + barW * static_cast<double>(t), 1) + "\" y=\"" +
         std::to_string(height + bottom) + "\" text-anchor=\"middle\">" +
         HtmlText(hg.edgeText(t)) + "</text>";
  h += "</svg>";
  Table t;
  t.header = {"From", "To (not included)", "Count"};
  for (std::size_t i = 0; i < n; ++i)
    t.rows.push_back({{hg.edgeText(i), true},
                      {hg.edgeText(i + 1), true},
                      {std::to_string(hg.counts[i]), true}});
  TableHtml(h, t);
  h += "</figure>\n";
  out(h);
}

void HtmlWriter::heatMap(const HeatMap& m) {
  const std::string id = "chart" + std::to_string(++chartNumber_);
  const std::size_t rows = m.rowLabels.size(), cols = m.columnLabels.size();
  // The counts must fill the grid exactly, since they are read below as r * cols + c.
  if (rows == 0 || cols == 0 || m.counts.size() != rows * cols) return;
  const std::int64_t max = *std::max_element(m.counts.begin(), m.counts.end());
  // Aims at a grid 560 wide with cells of 6 to 22: 40 columns give 14, 20 columns are held at 22,
  // and 200 columns at 6, so that the drawing grows wider instead.
  const int cell = std::clamp(560 / static_cast<int>(cols), 6, 22), left = 110, top = 80;
  std::string h = "<figure>";
  if (!m.title.empty()) h += "<figcaption id=\"" + id + "\">" + HtmlText(m.title) + "</figcaption>";
  h += "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
       std::to_string(left + cell * static_cast<int>(cols) + 10) + "\" height=\"" +
       std::to_string(top + cell * static_cast<int>(rows) + 10) + "\"";
  if (!m.title.empty()) h += " aria-labelledby=\"" + id + "\"";
  h += ">";
  for (std::size_t c = 0; c < cols; ++c) {
    const int x = left + static_cast<int>(c) * cell + cell / 2 + 4;
    h += "<text transform=\"translate(" + std::to_string(x) + "," + std::to_string(top - 4) +
         ") rotate(-60)\">" + HtmlText(Short(m.columnLabels[c], 12)) + "</text>";
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const int y = top + static_cast<int>(r) * cell;
    h += "<text x=\"" + std::to_string(left - 4) + "\" y=\"" + std::to_string(y + cell - 3) +
         "\" text-anchor=\"end\">" + HtmlText(Short(m.rowLabels[r], 16)) + "</text>";
    for (std::size_t c = 0; c < cols; ++c) {
      const std::int64_t v = m.counts[r * cols + c];
      // White for none, then from a pale to a deep red.
      std::string fill = "#ffffff";
      if (v > 0 && max > 0) {
        // The square root lifts low counts: 1 out of 100 gets a strength of 0.1 instead of 0.01
        // and can still be told from none.
        const double s = std::sqrt(static_cast<double>(v) / static_cast<double>(max));
        char buf[16];
        // Strength lies between 0 and 1, so each part stays within two hex digits; the highest
        // count gives 170, 20, 20, or "#aa1414".
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", 250 - static_cast<int>(s * 80),
                      220 - static_cast<int>(s * 200), 210 - static_cast<int>(s * 190));
        fill = buf;
      }
      // The title element inside the square carries the uncut labels and the count, which browsers
      // show as a tooltip.
      h += "<rect x=\"" + std::to_string(left + static_cast<int>(c) * cell) + "\" y=\"" + std::to_string(y) +
           "\" width=\"" + std::to_string(cell) + "\" height=\"" + std::to_string(cell) + "\" fill=\"" + fill +
           "\" stroke=\"#ddd\"><title>" + HtmlText(m.rowLabels[r] + ", " + m.columnLabels[c] + ": " +
                                                   std::to_string(v)) +
           "</title></rect>";
    }
  }
  h += "</svg>";
  Table t;
  t.compact = true;
  t.header.push_back(m.rowName);
  for (const std::string& c : m.columnLabels) t.header.push_back(c);
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<Cell> row{{m.rowLabels[r]}};
    for (std::size_t c = 0; c < cols; ++c) {
      const std::int64_t v = m.counts[r * cols + c];
      // Zero is left blank, matching the white squares of the chart.
      row.push_back({v ? std::to_string(v) : std::string(), true});
    }
    t.rows.push_back(std::move(row));
  }
  TableHtml(h, t);
  h += "</figure>\n";
  out(h);
}

// The style sheet asks for no page break inside a section when printing.
void HtmlWriter::beginSection() { out("<section>\n"); }
void HtmlWriter::endSection() { out("</section>\n"); }

// Closes the elements that begin left open. It returns true without a check of its own, so a
// failed write has to surface through the function that takes the bytes.
bool HtmlWriter::finish() {
  out("</main>\n</body>\n</html>\n");
  return true;
}

}  // namespace quendra::reports::render
