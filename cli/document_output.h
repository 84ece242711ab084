#pragma once
// Reports as a web page or a PDF: the --html FILE and --pdf FILE options of
// the report commands, and the file written under a work name, flushed, then
// renamed, so a failed or stopped run leaves nothing under the real name.

#include <functional>
#include <optional>
#include <string>

#include "cli/options.h"
#include "reports/render/document.h"

namespace quendra::cli {

struct DocumentTarget {
  enum class Format { Html, Pdf };
  Format format = Format::Html;
  std::string path;
};

// The two options, for ParseArgs.
inline const char* const kHtmlOption = "--html";
inline const char* const kPdfOption = "--pdf";
// The help lines of the two options.
#define QUENDRA_DOCUMENT_HELP                                                              \
  "  --html FILE        write the report as a web page (one file, charts included)\n"     \
  "  --pdf FILE         write the report as a PDF (A4, fonts embedded)\n"                 \
  "                     An existing FILE is replaced only with --yes.\n"

// The target the options name; nullopt when neither was given. Sets `usage`
// (to print with UsageError) when both were, or FILE is empty.
std::optional<DocumentTarget> DocumentTargetOf(const ParsedArgs& p, std::string& usage);

// Writes the document `produce` makes (it calls begin and the blocks; false:
// stopped or failed, its reason shown) to the target. Returns the exit status:
// kExitDone when written, kExitFailure otherwise (an existing file without
// --yes, a write error, a stop).
int WriteDocument(const std::string& command, const DocumentTarget& target,
                  const std::function<bool(reports::render::DocumentWriter&)>& produce);

}  // namespace quendra::cli
