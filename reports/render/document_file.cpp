/*
 * Runs a producer against an HTML or PDF writer whose bytes go to a work file, and swaps that file
 * in once the producer, the writer and the file have all finished.
 */
#include "reports/render/document_file.h"

#include <memory>

#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/tools/work_file.h"
#include "reports/render/html_writer.h"
#include "reports/render/pdf_writer.h"

namespace quendra::reports::render {

DocumentFileResult WriteDocumentFile(const std::string& path, DocumentFormat format,
                                     const std::function<bool(DocumentWriter&)>& produce) {
  DocumentFileResult result;
  core::DurableReplace swap(path);
  if (swap.Busy()) {
    result.error = "the file is in use by another program";
    return result;
  }
  try {
    core::WorkFileWriter file(swap.WorkPath());
    // Holds a reference to file, so the writer using it is declared later and destroyed first.
    const Emit emit = [&file](std::string_view bytes) { file.Write(bytes); };
    std::unique_ptr<DocumentWriter> writer;
    if (format == DocumentFormat::Html)
      writer = std::make_unique<HtmlWriter>(emit);
    else
      writer = std::make_unique<PdfWriter>(emit);
    if (!produce(*writer)) {
      // A stop is no error: the message stays empty, and without Commit the swap is not made.
      result.stopped = true;
      return result;
    }
    if (!writer->finish()) {
      result.error = writer->error();
      return result;
    }
    file.Finish();
  } catch (const core::CoreError& e) {
    result.error = e.what();
    return result;
  }
  if (!swap.Commit()) {
    result.error = swap.Error();
    return result;
  }
  result.written = true;
  return result;
}

}  // namespace quendra::reports::render
