#pragma once
// A report as a PDF (A4, fonts embedded): headings, paragraphs, tables with
// their header repeated after a page break, and the charts drawn as vectors
// with their figures beside them. The blocks of a section are held until the
// section ends and start a new page when they would not fit on the rest of
// this one, so a field's description is not cut in two.

#include <memory>
#include <string>

#include "reports/render/document.h"

namespace quendra::reports::render {

class PdfWriter : public DocumentWriter {
 public:
  explicit PdfWriter(Emit emit);
  ~PdfWriter() override;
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
  std::string error() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quendra::reports::render
