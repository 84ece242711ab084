// The HTML and PDF renderings of report blocks: hostile texts stay text, the
// PDF is read back by poppler (its words, its fonts embedded, a section kept
// on one page), and a failed write is reported.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "reports/render/html_writer.h"
#include "reports/render/pdf_writer.h"

namespace quendra::reports::render {
namespace {

namespace fs = std::filesystem;

// Returns what the command writes to standard output. The exit status is not passed on and a pipe
// that cannot be opened gives an empty string, so callers must judge by the text.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// Every kind of block, with a label written to break out of its markup.
void WriteSample(DocumentWriter& w, const std::string& hostile) {
  w.begin("Codebook of " + hostile);
  // The heading carries the anchor "field-1", which the first cell of the table below refers to.
  w.heading(1, hostile, "field-1");
  // Two control characters that must not reach the HTML output.
  w.paragraph("Label: " + hostile + " \x01\x1b end");
  w.table({hostile, {"Field", hostile}, {{{hostile, false, "field-1"}, {"12", true}}}});
  // Counts 3 and 1 make a total of 4, so the first share is 75.0, which the HTML test looks for.
  w.barChart({hostile, "Value", "Count", {hostile, "No"}, {3, 1}, true});
  // Three edges bound two bars, so there is one edge more than there are counts.
  w.histogram({"Age", {0, 10, 20}, {4, 5}, 0, {}});
  w.heatMap({"Differences", "Records", "Field", {"1-100", "101-200"}, {hostile, "AGE"}, {0, 2, 7, 1}});
}

TEST(RenderHtml, AHostileLabelStaysText) {
  // The text is in single-byte characters and must come out as UTF-8. The literal is split before
  // "e" because "e" is a hex digit and would otherwise be read as part of \xdf.
  const std::string hostile = "<script>alert('x')</script> \"A&B\" Gr\xfc\xdf" "e";
  std::string html;
  HtmlWriter w([&](std::string_view b) { html.append(b); });
  WriteSample(w, hostile);
  ASSERT_TRUE(w.finish());
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &quot;A&amp;B&quot; Grüße"), std::string::npos);
  EXPECT_EQ(html.find('\x01'), std::string::npos);
  EXPECT_EQ(html.find('\x1b'), std::string::npos);
  // Self-contained: nothing is fetched, nothing runs.
  for (const char* outside : {"src=", "<link", "url(", "href=\"http"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // Each chart has its figures in a table beside it.
  const std::size_t figure = html.find("<figure>");
  // find gives npos when nothing is found, the largest value. A missing table would pass this line
  // but fail the next, so the two belong together.
  EXPECT_LT(html.find("<svg", figure), html.find("<table", figure));
  EXPECT_LT(html.find("<table", figure), html.find("</figure>", figure));
  EXPECT_NE(html.find("<td class=\"n\">75.0</td>"), std::string::npos) << "3 of 4 as a share";
}

TEST(RenderPdf, PopplerReadsTheWordsAndTheFontsAreEmbedded) {
  if (Shell("command -v pdftotext").empty()) GTEST_SKIP() << "poppler-utils are not installed";
  // The process number keeps test runs at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("quendra-render-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string pdf = (dir / "sample.pdf").string();
  {
    // The inner block closes the stream before poppler reads the file. The stream is declared
    // before the writer, whose callback refers to it, and so outlives it.
    std::ofstream out(pdf, std::ios::binary);
    PdfWriter w([&](std::string_view b) { out.write(b.data(), static_cast<std::streamsize>(b.size())); });
    WriteSample(w, "<b>Gr\xfc\xdf" "e</b>");
    // Sections of 12 rows each: every one must end on the page it begins on.
    for (int s = 1; s <= 40; ++s) {
      w.beginSection();
      w.heading(2, "Section " + std::to_string(s));
      Table t{{}, {"Value", "Count"}, {}};
      for (int r = 1; r <= 12; ++r) t.rows.push_back({{"v" + std::to_string(r)}, {std::to_string(r), true}});
      // The heading and this last row mark the two ends of a section for the page check below.
      t.rows.push_back({{"end of " + std::to_string(s)}, {"0", true}});
      w.table(t);
      w.endSection();
    }
    ASSERT_TRUE(w.finish()) << w.error();
  }
  const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("<b>Grüße</b>"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("Differences"), std::string::npos);
  const std::string fonts = Shell("pdffonts '" + pdf + "'");
  EXPECT_NE(fonts.find("DejaVu"), std::string::npos) << fonts;
  // Skips the header of pdffonts by starting at the line end after the dashes; each further line
  // describes one font.
  for (std::size_t at = fonts.find('\n', fonts.find("---")); at != std::string::npos; at = fonts.find('\n', at + 1)) {
    const std::string line = fonts.substr(at + 1, fonts.find('\n', at + 1) - at - 1);
    if (!line.empty()) {
      EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
    }
  }
  const int pages = std::stoi(Shell("pdfinfo '" + pdf + "' | awk '/^Pages:/ {print $2}'"));
  // With fewer pages there would be hardly a page break to test the sections against.
  EXPECT_GT(pages, 2);
  for (int p = 1; p <= pages; ++p) {
    const std::string page = Shell("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf + "' -");
    for (int s = 1; s <= 40; ++s) {
      // The line end after the number keeps "Section 1" from matching "Section 12".
      const bool head = page.find("Section " + std::to_string(s) + "\n") != std::string::npos;
      const bool tail = page.find("end of " + std::to_string(s) + "\n") != std::string::npos;
      // On each page a section has both its marks or neither. A section cut by a page break would
      // have its heading on one page and its last row on a later one.
      EXPECT_EQ(head, tail) << "section " << s << " is cut by the end of page " << p;
    }
  }
  fs::remove_all(dir);
}

TEST(RenderPdf, AFailedWriteIsReported) {
  int calls = 0;
  PdfWriter w([&](std::string_view) {
    // The first write succeeds and each later one throws. The writer must catch this itself, since
    // the calls below do not expect an exception, and report it through finish() and error().
    if (++calls > 1) throw std::runtime_error("No space left on device");
  });
  w.begin("Codebook");
  // Enough text to make the writer write more than once.
  for (int i = 0; i < 200; ++i) w.paragraph("A line of text that fills the pages " + std::to_string(i));
  EXPECT_FALSE(w.finish());
  EXPECT_EQ(w.error(), "No space left on device");
}

}  // namespace
}  // namespace quendra::reports::render
