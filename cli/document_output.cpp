/*
 * Turns --html and --pdf into a single target and writes a report to it. DocumentTargetOf settles
 * format and path; WriteDocument guards an existing file and lets the caller's produce function
 * fill the document.
 */
#include "cli/document_output.h"

#include <filesystem>

#include "cli/command.h"
#include "reports/render/document_file.h"

namespace quendra::cli {

std::optional<DocumentTarget> DocumentTargetOf(const ParsedArgs& p, std::string& usage) {
  const std::optional<std::string> html = p.value(kHtmlOption), pdf = p.value(kPdfOption);
  // The order of the tests matters: with both options refused and neither returned as no target,
  // exactly one is set below.
  if (html && pdf) {
    usage = "give --html or --pdf, not both";
    return std::nullopt;
  }
  if (!html && !pdf) return std::nullopt;
  DocumentTarget t;
  t.format = html ? DocumentTarget::Format::Html : DocumentTarget::Format::Pdf;
  t.path = html ? *html : *pdf;
  if (t.path.empty()) {
    usage = std::string(html ? kHtmlOption : kPdfOption) + " needs a file name";
    return std::nullopt;
  }
  return t;
}

int WriteDocument(const std::string& command, const DocumentTarget& target,
                  const std::function<bool(reports::render::DocumentWriter&)>& produce) {
  std::error_code ec;
  // Tested before produce is called, so no report is made for a file that may not be replaced.
  if (std::filesystem::exists(target.path, ec) && !Globals().yes) {
    PrintMessage(target.path + " exists; give --yes to replace it.");
    return kExitFailure;
  }
  const reports::render::DocumentFileResult r = reports::render::WriteDocumentFile(
      target.path,
      target.format == DocumentTarget::Format::Html ? reports::render::DocumentFormat::Html
                                                    : reports::render::DocumentFormat::Pdf,
      produce);
  // An empty error with nothing written adds no message here, yet still returns the failure code.
  if (!r.error.empty()) PrintMessage(command + ": " + target.path + " could not be written: " + r.error);
  return r.written ? kExitDone : kExitFailure;
}

}  // namespace quendra::cli
