#pragma once
// A report written to standard output as it is made: each line converted to
// UTF-8 and ended with "\n", through one reused buffer.

#include <string>
#include <string_view>

#include "reports/report_sink.h"

namespace quendra::cli {

class StdoutReport : public reports::ReportSink {
 public:
  ~StdoutReport() override { flush(); }
  void line(std::string_view text) override;
  // Writes what is buffered; also done when the object goes.
  void flush();

 private:
  std::string buffer_;
};

}  // namespace quendra::cli
