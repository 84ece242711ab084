// quendra-cli list: the list of data of a data file.

#include <cstdio>

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/document_output.h"
#include "cli/options.h"
#include "cli/record_options.h"
#include "cli/terminal_interaction.h"
#include "exchange/export_validation.h"
#include "reports/list_data.h"

namespace quendra::cli {

// Lists the records of a data file, either as text on standard output or as a document. RunList
// gathers the options in one ExportOptions object, opens the file read-only, sets the default
// fields and range, applies the record selection and validates the result. Both outputs then use
// the same file and options. The steps depend on that order, since the defaults need the opened
// file and the validation needs the final selection.
std::string ReportForTerminal(const std::string& text);  // cmd_structure.cpp

namespace {

// Accepts one to six digits and nothing else, so std::stoi can neither throw nor overflow.
// "000080" gives 80; "-5", " 80" and "1234567" are refused. For "0" the result is false although
// out has been set to 0, so callers must not use out after a refusal.
bool PositiveNumber(const std::string& text, int& out) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoi(text);
  return out > 0;
}

int RunList(const std::vector<std::string>& args) {
  std::vector<std::string> flags = RecordSelectionFlags();
  flags.push_back("--labels");
  std::vector<std::string> values = RecordSelectionValues();
  values.insert(values.end(), {"--width", "--columns", kHtmlOption, kPdfOption});
  ParsedArgs p = ParseArgs(args, flags, values);
  if (!p.error.empty()) return UsageError("list", p.error);
  if (p.positional.size() != 1) return UsageError("list", "give one data file");
  std::string usage;
  // A missing document can mean a usage error or simply that none was asked for. The text in usage
  // tells the two apart, so it is tested first.
  const std::optional<DocumentTarget> document = DocumentTargetOf(p, usage);
  if (!usage.empty()) return UsageError("list", usage);

  exchange::ExportOptions options;
  // The number goes straight into the options; without --width the width keeps its default.
  if (auto w = p.value("--width"); w && !PositiveNumber(*w, options.listWidth))
    return UsageError("list", "--width takes a number of characters");
  if (auto c = p.value("--columns"); c && !PositiveNumber(*c, options.listColumns))
    return UsageError("list", "--columns takes a number of columns");
  options.listLabels = p.has("--labels");

  TerminalInteraction ui;
  InstallInterruptHandler();
  auto df = OpenDataFileForCli(ui, p.positional[0], {.readOnly = true, .wantPassword = true});
  if (!df) return kExitFailure;
  // These defaults, all exportable fields and a range ending at the last record, must be set
  // before ApplyRecordSelection, or they would overwrite what the user selected.
  options.fields = exchange::ExportableFields(*df);
  options.toRecord = std::to_string(df->NumRecords);
  if (!ApplyRecordSelection("list", p, *df, options)) return kExitFailure;
  if (!exchange::ValidateExport(ui, exchange::ExportKind::ListData, *df, options).ok)
    return kExitFailure;
  // This branch returns the status of WriteDocument; the lines after it serve the text list alone.
  if (document)
    return WriteDocument("list", *document, [&](reports::render::DocumentWriter& out) {
      return reports::ListDataDocument(ui, *df, options, out);
    });
  const reports::Report report = reports::ListData(ui, *df, options);
  if (!report.ok) return kExitFailure;
  PrintOut(ReportForTerminal(report.text));
  // Standard output is buffered, so a write error such as a full disk may show only when it is
  // flushed. Without this test a cut-off list could end with a success status.
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"list", "list REC [options]", "print the list of data of a data file",
                         "  REC                the data file\n"
                         QUENDRA_DOCUMENT_HELP
                         "                     (one table row a record; --width and --columns do not apply)\n"
                         "  --width N          line width (default 80)\n"
                         "  --columns N        fields per line (default 3)\n"
                         "  --labels           value labels instead of values (from the check file)\n"
                         QUENDRA_RECORD_SELECTION_HELP
                         "  Encrypted fields are shown decrypted with --password-stdin.\n"
                         "  Exit status: 0 listed, 2 failure.\n",
                         RunList});

}  // namespace
}  // namespace quendra::cli
