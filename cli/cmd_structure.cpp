// quendra-cli structure: the structure listing of a data file.

#include <cstdio>

#include "cli/command.h"
#include "cli/document_output.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "reports/structure_report.h"

namespace quendra::cli {

// Report text with the terminal's line ends.
std::string ReportForTerminal(const std::string& text) {
  // Drops a CR only when an LF follows directly: "a\r\nb" becomes "a\nb", while a lone CR, also
  // one at the very end, is kept. The result is never longer than the input, so one reservation is
  // enough.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

namespace {

// Runs one of two routes over the same data file: with --html or --pdf the report is drawn into a
// document by WriteDocument, otherwise it is made as text and printed with plain LF line ends.
int RunStructure(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {kHtmlOption, kPdfOption});
  if (!p.error.empty()) return UsageError("structure", p.error);
  if (p.positional.size() != 1) return UsageError("structure", "give one data file");
  std::string usage;
  const std::optional<DocumentTarget> document = DocumentTargetOf(p, usage);
  // An empty optional means either that no document was asked for or that the options were wrong.
  // Only the usage text tells these apart, so it is tested before document is used.
  if (!usage.empty()) return UsageError("structure", usage);
  TerminalInteraction ui;
  if (document)
    return WriteDocument("structure", *document, [&](reports::render::DocumentWriter& out) {
      return reports::DataFileStructureDocument(ui, p.positional[0], out);
    });
  const reports::Report report = reports::DataFileStructure(ui, p.positional[0]);
  if (!report.ok) return kExitFailure;
  PrintOut(ReportForTerminal(report.text));
  // Output to stdout is buffered, so a write error such as a full disk may only show at the flush;
  // it then counts as a failure.
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"structure", "structure REC [--html FILE | --pdf FILE]",
                         "print the structure listing of a data file",
                         "  REC                the data file; its check file adds keys, checks and labels\n"
                         QUENDRA_DOCUMENT_HELP
                         "  The listing is the one of Document > File Structure.\n",
                         RunStructure});

}  // namespace
}  // namespace quendra::cli
