#pragma once
// A report document written to a file: the web page or the PDF renderer
// chosen by the format, the bytes written under a work name beside the file,
// flushed to the disk and renamed, so a failed or stopped run leaves nothing
// under the real name (and an earlier file of that name as it was).

#include <functional>
#include <string>

#include "reports/render/document.h"

namespace quendra::reports::render {

enum class DocumentFormat { Html, Pdf };

struct DocumentFileResult {
  bool written = false;
  bool stopped = false;  // `produce` returned false (its reason already shown)
  std::string error;     // why the file could not be written
};

// Calls `produce` with the renderer of `format`; it writes the blocks from
// begin on (not finish). The file `path` is replaced only when all went well.
DocumentFileResult WriteDocumentFile(const std::string& path, DocumentFormat format,
                                     const std::function<bool(DocumentWriter&)>& produce);

}  // namespace quendra::reports::render
