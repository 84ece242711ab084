/*
 * Draws a report with cairo onto A4 pages and hands the PDF bytes to an emit callback. Each block
 * becomes a list of rows, pieces with a known height and a closure that paints them, and place
 * puts the rows down the page and breaks between them. Blocks outside a section are placed at
 * once; those inside are kept until the section closes, so that their total height is known first.
 * One cairo context serves both measuring and drawing, so its current font is shared state. begin
 * must come before the blocks, and finish completes the last page and the stream.
 */
#include "reports/render/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <variant>
#include <vector>

#include "core/text/codepage.h"

namespace quendra::reports::render {

namespace {

// With the margins taken off, a page has 495.28 points across and 741.89 down for rows; the page
// number is printed inside the bottom margin.
constexpr double kPageWidth = 595.28, kPageHeight = 841.89;  // A4 in points
constexpr double kMargin = 50;
constexpr double kBodySize = 9, kLine = 12.5, kCellPad = 3;
constexpr const char* kFont = "DejaVu Sans";

// Text for cairo: UTF-8 without control characters.
std::string Utf8(const std::string& text) {
  // Control characters are replaced before the conversion, while one byte is still one character.
  std::string cleaned = text;
  for (char& c : cleaned)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return core::Cp1252ToUtf8(cleaned);
}

struct Heading {
  // Levels up to 1 are set at 13 points, level 2 at 11 and deeper ones at 10.
  int level;
  // The anchor is the destination name that a table cell's link refers to; empty means that no
  // destination is made.
  std::string text, anchor;
};
struct Paragraph {
  std::string text;
};
using Block = std::variant<Heading, Paragraph, Table, BarChart, Histogram, HeatMap>;

// One piece of a page that is never cut: a line of text, a table row, a chart.
struct Row {
  // In points. place moves down by exactly this much whatever draw paints, so the two have to be
  // changed together.
  double height = 0;
  // Takes the top of the row, not a text baseline. It runs after the layout is done, so it sets
  // its own font and colour and holds copies of what it paints.
  std::function<void(double y)> draw;
  // An index into the same vector of rows, not a pointer, because the vector still grows while it
  // is filled; -1 means no header.
  int repeatHeader = -1;  // the row to draw again at the top of a new page, when it breaks here
  bool keepWithNext = false;  // a heading or a title: on the page of the row after it
};

}  // namespace

// The drawing state behind the writer. Its address is given to cairo as the stream closure and
// captured by the row closures, so the object must stay where it is while the surface lives.
struct PdfWriter::Impl {
  Emit emit;
  // The first failure met while writing; empty as long as there is none, which is what finish
  // reports as success.
  std::string error;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Top of the next row, growing down the page. A value of kMargin means that nothing has been
  // placed on this page yet.
  double y = kMargin;
  int page = 1;
  bool inSection = false;
  // Blocks held in order while inSection is set; flushSection lays them out together.
  std::vector<Block> section;

  // Cairo calls this with each run of finished bytes. Exceptions from emit are caught here because
  // they must not travel through cairo's C code; the text is kept for error() and cairo gets a
  // status instead.
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Impl*>(closure);
    // After a failure nothing more is emitted, so the output does not go on with a gap in it.
    if (!self->error.empty()) return CAIRO_STATUS_WRITE_ERROR;
    try {
      self->emit(std::string_view(reinterpret_cast<const char*>(data), length));
    } catch (const std::exception& e) {
      self->error = e.what();
      return CAIRO_STATUS_WRITE_ERROR;
    } catch (...) {
      self->error = "the PDF could not be written";
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void font(double size, bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
  }
  // Measures with the font set last, so font() has to be called with the right size and weight
  // before width, fit or wrap. The advance is used rather than the inked width, so blanks at the
  // end count too.
  double width(const std::string& utf8) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    return e.x_advance;
  }
  // `utf8` cut (with an ellipsis) to fit `max` points.
  std::string fit(const std::string& utf8, double max) {
    if (width(utf8) <= max) return utf8;
    std::string s = utf8;
    // The ellipsis is measured with the text, so the result including it stays within the limit.
    // If nothing fits, the ellipsis alone is returned.
    while (!s.empty() && width(s + "\xE2\x80\xA6") > max) {
      // Continuation bytes (10xxxxxx) go together with their lead byte, since half a UTF-8
      // sequence would be invalid text for cairo.
      s.pop_back();
      while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
      if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.pop_back();
    }
    return s + "\xE2\x80\xA6";
  }
  void text(double x, double baseline, const std::string& utf8) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
  }
  void colour(double r, double g, double b) { cairo_set_source_rgb(cr, r, g, b); }

  // Words of `utf8` wrapped to `max` points.
  std::vector<std::string> wrap(const std::string& utf8, double max) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    // The bound is inclusive so that empty text still runs once; together with the check after the
    // loop this gives one empty line, and a heading without text still has a row for its anchor.
    while (i <= utf8.size()) {
      std::size_t sp = utf8.find(' ', i);
      if (sp == std::string::npos) sp = utf8.size();
      const std::string word = utf8.substr(i, sp - i);
      const std::string tryLine = line.empty() ? word : line + " " + word;
      // A word is moved to a new line only when the current one already holds something.
      if (!line.empty() && width(tryLine) > max) {
        lines.push_back(line);
        line = word;
      } else {
        line = tryLine;
      }
      i = sp + 1;
    }
    if (!line.empty() || lines.empty()) lines.push_back(fit(line, max));
    return lines;
  }

  void newPage() {
    // The page number has to be drawn before cairo_show_page, which ends the page, and before the
    // counter goes up.
    footer();
    cairo_show_page(cr);
    ++page;
    y = kMargin;
  }

  // Measures every cell to set the column widths, then adds an optional caption, an optional
  // header row, one row per table row and a small gap. Cell text is not wrapped: what does not fit
  // its column is cut by fit.
  void rowsOfTable(const Table& t, std::vector<Row>& rows) {
    const double avail = kPageWidth - 2 * kMargin;
    const double size = t.compact ? kBodySize - 1 : kBodySize;
    font(size);
    std::size_t cols = t.header.size();
    // The longest row decides the number of columns, so the header or some rows may be shorter.
    for (const auto& r : t.rows) cols = std::max(cols, r.size());
    if (cols == 0) return;
    std::vector<double> w(cols, 0);
    // Header cells are measured in bold because they are drawn in bold; the body is measured in
    // the regular weight.
    font(size, true);
    for (std::size_t c = 0; c < t.header.size(); ++c) w[c] = width(Utf8(t.header[c]));
    font(size);
    for (const auto& r : t.rows)
      for (std::size_t c = 0; c < r.size(); ++c) w[c] = std::max(w[c], width(Utf8(r[c].text)));
    double total = 0;
    for (double& v : w) total += (v += 2 * kCellPad);
    if (total > avail) {
      // Narrow the wide columns first: none below its share of the page.
      const double share = avail / static_cast<double>(cols);
      // Columns within their equal share keep their width and the others divide the rest in
      // proportion. With four columns of 60, 100, 200 and 300 the share is 123.82, fixed is 160
      // and wide 500, so the last two become about 134.1 and 201.2. Since the total exceeds the
      // page width, at least one column is above the share and wide is not zero.
      double fixed = 0, wide = 0;
      for (double v : w) (v <= share ? fixed : wide) += v;
      for (double& v : w)
        if (v > share) v = std::max(share, v / wide * (avail - fixed));
    }
    const double lineH = t.compact ? kLine - 2 : kLine + 2;
    if (!t.caption.empty()) {
      const std::string caption = Utf8(t.caption);
      rows.push_back({kLine + 2, [this, caption](double top) {
                        font(kBodySize, true);
                        colour(0, 0, 0);
                        text(kMargin, top + kLine - 2, caption);
                      }});
    }
    // Builds the closure for one row. Widths and cells are copied or moved into it because it runs
    // after this method has returned.
    auto rowDraw = [this, w, size, lineH](std::vector<Cell> cells, bool header) {
      return [this, w, size, lineH, cells = std::move(cells), header](double top) {
        double x = kMargin;
        for (std::size_t c = 0; c < w.size(); ++c) {
          if (header) {
            colour(0.93, 0.95, 0.96);
            cairo_rectangle(cr, x, top, w[c], lineH);
            cairo_fill(cr);
          }
          colour(0.78, 0.8, 0.83);
          cairo_set_line_width(cr, 0.5);
          cairo_rectangle(cr, x, top, w[c], lineH);
          cairo_stroke(cr);
          // A row with fewer cells than there are columns still gets its empty boxes, so the grid
          // stays complete.
          if (c < cells.size()) {
            font(size, header);
            colour(0.1, 0.1, 0.1);
            const std::string s = fit(Utf8(cells[c].text), w[c] - 2 * kCellPad);
            // Numbers are set against the right edge of the cell, using the width of the text
            // after any cut.
            const double tx = cells[c].number ? x + w[c] - kCellPad - width(s) : x + kCellPad;
            if (!cells[c].link.empty()) {
              // Cairo joins this link to the heading whose tag carries the same name.
              const std::string attr = "dest='" + cells[c].link + "'";
              cairo_tag_begin(cr, CAIRO_TAG_LINK, attr.c_str());
              text(tx, top + lineH - 4, s);
              cairo_tag_end(cr, CAIRO_TAG_LINK);
            } else {
              text(tx, top + lineH - 4, s);
            }
          }
          x += w[c];
        }
      };
    };
    int headerRow = -1;
    if (!t.header.empty()) {
      std::vector<Cell> cells;
      for (const std::string& h : t.header) cells.push_back({h});
      // Taken before the push, so it is the index of the header row itself; each body row below
      // carries it for place to use.
      headerRow = static_cast<int>(rows.size());
      rows.push_back({lineH, rowDraw(std::move(cells), true)});
    }
    for (const auto& r : t.rows) rows.push_back({lineH, rowDraw(r, false), headerRow});
    rows.push_back({6, [](double) {}});
  }

  // Turns one block into rows at the end of the vector. Only measuring happens here; the drawing
  // waits for place.
  void rowsOf(const Block& block, std::vector<Row>& rows) {
    const double avail = kPageWidth - 2 * kMargin;
    if (const auto* h = std::get_if<Heading>(&block)) {
      const double size = h->level <= 1 ? 13 : h->level == 2 ? 11 : 10;
      font(size, true);
      std::vector<std::string> lines = wrap(Utf8(h->text), avail);
      const std::string anchor = h->anchor;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the first line has room above it: a level 1 heading takes 17.55 + 11.7 = 29.25
        // points for its first line and 17.55 for each further one.
        const double space = i == 0 ? size * 0.9 : 0;
        rows.push_back({size * 1.35 + space, [this, size, space, line = lines[i], anchor, first = i == 0](double top) {
                          font(size, true);
                          colour(0.17, 0.36, 0.54);
                          // Just the first line carries the destination, so a wrapped heading does
                          // not define the same name twice.
                          if (first && !anchor.empty()) {
                            const std::string attr = "name='" + anchor + "'";
                            cairo_tag_begin(cr, CAIRO_TAG_DEST, attr.c_str());
                            text(kMargin, top + space + size, line);
                            cairo_tag_end(cr, CAIRO_TAG_DEST);
                          } else {
                            text(kMargin, top + space + size, line);
                          }
                        }, -1, true});
      }
    } else if (const auto* p = std::get_if<Paragraph>(&block)) {
      font(kBodySize);
      for (const std::string& line : wrap(Utf8(p->text), avail))
        rows.push_back({kLine, [this, line](double top) {
                          font(kBodySize);
                          colour(0.1, 0.1, 0.1);
                          text(kMargin, top + kLine - 3, line);
                        }});
      rows.push_back({4, [](double) {}});
    } else if (const auto* t = std::get_if<Table>(&block)) {
      rowsOfTable(*t, rows);
    } else if (const auto* c = std::get_if<BarChart>(&block)) {
      rowsOfBars(*c, rows);
    } else if (const auto* hg = std::get_if<Histogram>(&block)) {
      rowsOfHistogram(*hg, rows);
    } else if (const auto* m = std::get_if<HeatMap>(&block)) {
      rowsOfHeatMap(*m, rows);
    }
  }

  // The row is marked keepWithNext, so a chart's title is not left behind at the foot of a page.
  // An empty title adds no row.
  void title(const std::string& t, std::vector<Row>& rows) {
    if (t.empty()) return;
    rows.push_back({kLine + 4, [this, s = Utf8(t)](double top) {
                      font(kBodySize, true);
                      colour(0, 0, 0);
                      text(kMargin, top + kLine, s);
                    }, -1, true});
  }

  void rowsOfBars(const BarChart& c, std::vector<Row>& rows) {
    // A label without a value, or a value without a label, is left out.
    const std::size_t n = std::min(c.labels.size(), c.values.size());
    title(c.title, rows);
    double max = 0, total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      max = std::max(max, c.values[i]);
      total += c.values[i];
    }
    // One bar per row, its label on the left and its figures on the right:
    // the chart and its table in one.
    for (std::size_t i = 0; i < n; ++i) {
      // The percentage is of the sum, while the bar's length is relative to the largest value. For
      // 30 and 10 the shares are 75 % and 25 %, and the bars are 220 and about 73 points long.
      const double share = total > 0 ? 100.0 * c.values[i] / total : 0;
      rows.push_back({kLine + 1, [this, label = Utf8(c.labels[i]), v = c.values[i], max, share, pct = c.percent](double top) {
                        const double labelW = 170, barW = 220;
                        font(kBodySize);
                        colour(0.1, 0.1, 0.1);
                        const std::string l = fit(label, labelW - 8);
                        text(kMargin + labelW - 6 - width(l), top + kLine - 3, l);
                        colour(0.25, 0.49, 0.71);
                        cairo_rectangle(cr, kMargin + labelW, top + 2, max > 0 ? v / max * barW : 0, kLine - 3);
                        cairo_fill(cr);
                        colour(0.1, 0.1, 0.1);
                        std::string figures = FormatFigure(v);
                        if (pct) figures += "  (" + FormatNumber(share, 1) + " %)";
                        text(kMargin + labelW + barW + 8, top + kLine - 3, figures);
                      }});
    }
    rows.push_back({6, [](double) {}});
  }

  void rowsOfHistogram(const Histogram& hg, std::vector<Row>& rows) {
    const std::size_t n = hg.counts.size();
    // Each bar needs an edge on both sides, so n counts go with n + 1 edges; other input draws
    // nothing. The check also keeps max_element off an empty range.
    if (n == 0 || hg.edges.size() != n + 1) return;
    title(hg.title, rows);
    const std::int64_t max = *std::max_element(hg.counts.begin(), hg.counts.end());
    const double chartH = 110;
    // One uncut row of 128 points: 110 for the bars and 18 for the axis labels. The histogram is
    // copied into the closure, as the held block may be gone when it runs.
    rows.push_back({chartH + 18, [this, hg, max, chartH](double top) {
                      const double left = kMargin + 40, w = 380;
                      const double barW = w / static_cast<double>(hg.counts.size());
                      colour(0.25, 0.49, 0.71);
                      for (std::size_t i = 0; i < hg.counts.size(); ++i) {
                        // The highest bar reaches 102 of the 110 points; when all counts are zero
                        // the bars have no height.
                        const double bh = max > 0 ? static_cast<double>(hg.counts[i]) / static_cast<double>(max) * (chartH - 8) : 0;
                        cairo_rectangle(cr, left + barW * static_cast<double>(i) + 0.5, top + chartH - bh,
                                        std::max(barW - 1, 0.5), bh);
                      }
                      cairo_fill(cr);
                      colour(0.33, 0.33, 0.33);
                      cairo_set_line_width(cr, 0.7);
                      cairo_move_to(cr, left, top + chartH + 0.5);
                      cairo_line_to(cr, left + w, top + chartH + 0.5);
                      cairo_stroke(cr);
                      font(kBodySize - 1);
                      colour(0.1, 0.1, 0.1);
                      const std::string top_ = std::to_string(max);
                      text(left - 4 - width(top_), top + 9, top_);
                      const std::size_t n = hg.counts.size();
                      // Labels only the first, middle and last edge, each centred on its position;
                      // ten bars give edges 0, 5 and 10.
                      for (std::size_t t : {std::size_t{0}, n / 2, n}) {
                        const std::string s = hg.edgeText(t);
                        text(left + barW * static_cast<double>(t) - width(s) / 2, top + chartH + 12, s);
                      }
                    }});
    Table t;
    t.compact = true;
    t.header = {"From", "To (not included)", "Count"};
    for (std::size_t i = 0; i < n; ++i)
      t.rows.push_back({{hg.edgeText(i), true},
                        {hg.edgeText(i + 1), true},
                        {std::to_string(hg.counts[i]), true}});
    rowsOfTable(t, rows);
  }

  void rowsOfHeatMap(const HeatMap& m, std::vector<Row>& rows) {
    const std::size_t nr = m.rowLabels.size(), nc = m.columnLabels.size();
    // The counts are stored row after row, nc to a row, so their number must match the labels
    // exactly.
    if (nr == 0 || nc == 0 || m.counts.size() != nr * nc) return;
    title(m.title, rows);
    const std::int64_t max = *std::max_element(m.counts.begin(), m.counts.end());
    const double left = 90;
    // Small enough that the whole map fits on one page: it is drawn as one piece.
    // (room left for a heading and a title above it)
    const double tall = (kPageHeight - 2 * kMargin - 60 - 60) / static_cast<double>(nr);
    // The tighter direction decides the size of the square cells, kept between 4 and 16 points.
    // For 60 rows and 31 columns the height allows 10.36 and the width 13.07, so the cell is 10.36
    // and the map 681.89 high, which leaves 60 points of the page.
    const double cell = std::clamp(std::min((kPageWidth - 2 * kMargin - left) / static_cast<double>(nc), tall), 4.0, 16.0);
    rows.push_back({60 + cell * static_cast<double>(nr), [this, m, max, cell, left](double top) {
                      // The column labels, turned, then one row of cells per row label.
                      const std::size_t columns = m.columnLabels.size();
                      font(kBodySize - 2);
                      colour(0.1, 0.1, 0.1);
                      for (std::size_t c = 0; c < columns; ++c) {
                        // Saving and restoring undoes the turn after each label, or the angles
                        // would add up. The start point is set before the rotation, since cairo
                        // keeps it in place. Cut to 60 points and turned by 60 degrees, a label
                        // rises about 52 points and stays in the band above the cells.
                        cairo_save(cr);
                        cairo_move_to(cr, kMargin + left + cell * static_cast<double>(c) + cell / 2 + 2, top + 58);
                        cairo_rotate(cr, -M_PI / 3);
                        cairo_show_text(cr, fit(Utf8(m.columnLabels[c]), 60).c_str());
                        cairo_restore(cr);
                      }
                      for (std::size_t r = 0; r < m.rowLabels.size(); ++r) {
                        const double y = top + 60 + cell * static_cast<double>(r);
                        font(std::min(kBodySize - 1, cell - 1));
                        colour(0.1, 0.1, 0.1);
                        const std::string l = fit(Utf8(m.rowLabels[r]), left - 6);
                        text(kMargin + left - 4 - width(l), y + cell - 2, l);
                        for (std::size_t c = 0; c < columns; ++c) {
                          const std::int64_t v = m.counts[r * columns + c];
                          const double x = kMargin + left + cell * static_cast<double>(c);
                          if (v > 0 && max > 0) {
                            // The square root makes low counts easier to see: 25 out of 100 gives
                            // 0.5 and the colour 210, 120, 115 instead of a much paler one.
                            const double s = std::sqrt(static_cast<double>(v) / static_cast<double>(max));
                            colour((250 - s * 80) / 255, (220 - s * 200) / 255, (210 - s * 190) / 255);
                          } else {
                            colour(1, 1, 1);
                          }
                          cairo_rectangle(cr, x, y, cell, cell);
                          // The path is kept after filling so that the same rectangle can be
                          // outlined.
                          cairo_fill_preserve(cr);
                          colour(0.87, 0.87, 0.87);
                          cairo_set_line_width(cr, 0.3);
                          cairo_stroke(cr);
                        }
                      }
                    }});
    rows.push_back({8, [](double) {}});
    Table t;
    t.compact = true;
    t.header.push_back(m.rowName);
    for (const std::string& c : m.columnLabels) t.header.push_back(c);
    for (std::size_t r = 0; r < nr; ++r) {
      std::vector<Cell> row{{m.rowLabels[r]}};
      for (std::size_t c = 0; c < nc; ++c) {
        const std::int64_t v = m.counts[r * nc + c];
        // A zero is left blank in the table, as it is left white in the map.
        row.push_back({v ? std::to_string(v) : std::string(), true});
      }
      t.rows.push_back(std::move(row));
    }
    rowsOfTable(t, rows);
  }

  // Draws the rows from y downwards and starts new pages where needed. It must get the whole
  // vector the rows were built in, since repeatHeader is an index into it.
  void place(const std::vector<Row>& rows) {
    const double bottom = kPageHeight - kMargin;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      // A heading or title goes with what follows it: the run of such rows
      // and the next row must fit, or they start the next page together.
      double together = r.height;
      // Adds up the run of kept rows and the first row after it. A level 2 heading line (24.75), a
      // chart title (16.5) and a histogram (128) make 169.25, so they move to a new page together
      // when y is beyond 622.64.
      for (std::size_t j = i; j < rows.size() && rows[j].keepWithNext; ++j)
        if (j + 1 < rows.size()) together += rows[j + 1].height;
      // A run taller than an empty page gains nothing from a break and is left to the row check
      // below. The test on y avoids leaving a blank page.
      if (r.keepWithNext && y + together > bottom && y > kMargin && together <= bottom - kMargin) newPage();
      if (y + r.height > bottom && y > kMargin) {
        newPage();
        if (r.repeatHeader >= 0) {
          // The header's closure can run again because it takes its position as an argument; y
          // then moves past it before the row itself is drawn.
          rows[static_cast<std::size_t>(r.repeatHeader)].draw(y);
          y += rows[static_cast<std::size_t>(r.repeatHeader)].height;
        }
      }
      r.draw(y);
      y += r.height;
    }
  }

  void add(Block block) {
    // Without a context, before begin or after finish, blocks are dropped.
    if (!cr) return;
    if (inSection) {
      section.push_back(std::move(block));
      return;
    }
    std::vector<Row> rows;
    rowsOf(block, rows);
    place(rows);
  }

  void flushSection() {
    std::vector<Row> rows;
    // All blocks go into one vector, so a heading at the end of one block is kept with the first
    // row of the next.
    for (const Block& b : section) rowsOf(b, rows);
    // The blocks can go before anything is drawn, because the row closures own their copies.
    section.clear();
    double height = 0;
    for (const Row& r : rows) height += r.height;
    const double page = kPageHeight - 2 * kMargin;
    // A section moves to a new page only if it fits there whole; a longer one starts here and is
    // broken by place. The local page is a height in points, not the page number.
    if (y + height > kPageHeight - kMargin && height <= page && y > kMargin) newPage();
    place(rows);
  }

  void footer() {
    font(kBodySize - 1);
    colour(0.4, 0.4, 0.4);
    const std::string s = std::to_string(page);
    text(kPageWidth / 2 - width(s) / 2, kPageHeight - kMargin / 2, s);
  }
};

PdfWriter::PdfWriter(Emit emit) : impl_(std::make_unique<Impl>()) { impl_->emit = std::move(emit); }

// Matters when finish was not called, which otherwise clears both pointers. Destroying the surface
// completes the stream and can still call emit, so whatever emit writes to must outlive the
// writer.
PdfWriter::~PdfWriter() {
  if (impl_->cr) cairo_destroy(impl_->cr);
  if (impl_->surface) cairo_surface_destroy(impl_->surface);
}

// Opens the surface and context, then places the title directly instead of through add, so it is
// drawn at once at the top of the first page.
void PdfWriter::begin(const std::string& title) {
  impl_->surface = cairo_pdf_surface_create_for_stream(&Impl::Write, impl_.get(), kPageWidth, kPageHeight);
  cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_TITLE, Utf8(title).c_str());
  cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_CREATOR, "quendra");
  impl_->cr = cairo_create(impl_->surface);
  std::vector<Row> rows;
  // Set before wrap, which measures with the current font; the closures set it again for drawing.
  impl_->font(16, true);
  for (const std::string& line : impl_->wrap(Utf8(title), kPageWidth - 2 * kMargin))
    rows.push_back({22, [this, line](double top) {
                      impl_->font(16, true);
                      impl_->colour(0, 0, 0);
                      impl_->text(kMargin, top + 17, line);
                    }});
  rows.push_back({10, [](double) {}});
  impl_->place(rows);
}

void PdfWriter::heading(int level, const std::string& text, const std::string& anchor) {
  impl_->add(Heading{level, text, anchor});
}
void PdfWriter::paragraph(const std::string& text) { impl_->add(Paragraph{text}); }
void PdfWriter::table(const Table& table) { impl_->add(table); }
void PdfWriter::barChart(const BarChart& chart) { impl_->add(chart); }
void PdfWriter::histogram(const Histogram& histogram) { impl_->add(histogram); }
void PdfWriter::heatMap(const HeatMap& map) { impl_->add(map); }

void PdfWriter::beginSection() {
  // Sections do not nest: opening one closes the one before it.
  if (impl_->inSection) endSection();
  impl_->inSection = true;
}

void PdfWriter::endSection() {
  if (!impl_->inSection) return;
  // Cleared first, so blocks added later are drawn directly again.
  impl_->inSection = false;
  if (impl_->cr) impl_->flushSection();
}

// Places a section still open, numbers the last page and closes the stream. A second call returns
// false, as the context is gone.
bool PdfWriter::finish() {
  if (!impl_->cr) return false;
  endSection();
  impl_->footer();
  cairo_show_page(impl_->cr);
  cairo_destroy(impl_->cr);
  impl_->cr = nullptr;
  // Finishing sends the remaining bytes through Write, so the status is read after this and before
  // the surface is destroyed.
  cairo_surface_finish(impl_->surface);
  const cairo_status_t status = cairo_surface_status(impl_->surface);
  cairo_surface_destroy(impl_->surface);
  impl_->surface = nullptr;
  // A message from emit is kept in preference to cairo's more general one.
  if (status != CAIRO_STATUS_SUCCESS && impl_->error.empty()) impl_->error = cairo_status_to_string(status);
  return impl_->error.empty();
}

std::string PdfWriter::error() const { return impl_->error; }

}  // namespace quendra::reports::render
