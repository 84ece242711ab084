// quendra-cli validate: compares two data files keyed from the same forms
// (double data entry) and prints the report of every difference.

#include "cli/command.h"
#include "cli/document_output.h"
#include "cli/options.h"
#include "cli/report_output.h"
#include "cli/terminal_interaction.h"
#include "reports/validate.h"
#include "reports/validate_document.h"

namespace quendra::cli {
namespace {

// Collects the comparison options, opens both data files as one session and compares them, either
// into an HTML or PDF document or as text on stdout. Both routes fill a ValidateResult, and its
// differ() chooses between exit status 0 and 1. Failures give 2, so a script can tell a difference
// from a comparison that did not finish.
int RunValidate(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args,
                           {"--ignore-text", "--ignore-case", "--keep-deleted", "--type-differences",
                            "--ignore-missing-in-2"},
                           {"--key", kHtmlOption, kPdfOption});
  if (!p.error.empty()) return UsageError("validate", p.error);
  if (p.positional.size() != 2) return UsageError("validate", "give two data files");
  std::string usage;
  const std::optional<DocumentTarget> document = DocumentTargetOf(p, usage);
  if (!usage.empty()) return UsageError("validate", usage);
  reports::ValidateOptions o;
  // The sense is turned round: deleted records are left out unless --keep-deleted is given.
  o.ignoreDeleted = !p.has("--keep-deleted");
  o.ignoreText = p.has("--ignore-text");
  o.ignoreCase = p.has("--ignore-case");
  o.reportTypeDifferences = p.has("--type-differences");
  o.ignoreMissingInFile2 = p.has("--ignore-missing-in-2");
  // --key may be repeated, so the whole option list is walked instead of asking for one value. The
  // key fields keep the order in which p.options holds them.
  for (const auto& [name, value] : p.options) {
    if (name != "--key") continue;
    auto field = ArgumentText("validate", "--key", value);
    if (!field) return kExitFailure;
    o.keyFields.push_back(*field);
  }
  // Counted after the loop, before either data file is opened.
  if (o.keyFields.size() > static_cast<std::size_t>(reports::kMaxValidateKeys))
    return UsageError("validate", "at most 3 key fields can be given");

  // Installed before the files are opened, so that an interrupt during opening or comparing
  // already meets the handler.
  InstallInterruptHandler();
  TerminalInteraction ui;
  auto session = reports::ValidateSession::Open(ui, p.positional[0], p.positional[1]);
  if (!session) return kExitFailure;
  if (document) {
    reports::ValidateResult r;
    // The lambda fills r by reference while WriteDocument runs. WriteDocument's own status only
    // tells whether the file was written, so the differences have to be read from r afterwards.
    const int written = WriteDocument("validate", *document, [&](reports::render::DocumentWriter& out) {
      return reports::MakeValidationDocument(ui, *session, o, out, &r);
    });
    // Without a written document r is not consulted; an existing file refused for lack of --yes,
    // for instance, leaves it untouched.
    if (written != kExitDone) return written;
    return r.differ() ? kExitFindings : kExitDone;
  }
  StdoutReport report;
  reports::ValidateResult r = reports::ValidateDuplicateFiles(ui, *session, o, report);
  // Flushed before the status is looked at, so that the report text made up to a stop or failure
  // is passed on too.
  report.flush();
  // Must come before differ(): an unfinished comparison may not be reported as agreement.
  if (r.status != reports::ValidateResult::Status::Done) return kExitFailure;
  return r.differ() ? kExitFindings : kExitDone;
}

REGISTER_COMMAND(Command{
    "validate", "validate REC1 REC2 [--key F]... [--html FILE | --pdf FILE]",
    "compare two data files keyed twice (double entry) and report every difference",
    "  REC1, REC2              the first and the second data file (same questionnaire)\n"
    "  --key F                 pair records by the field F (up to three --key options);\n"
    "                          without --key records are paired by their order\n"
    "  --ignore-text           do not compare text fields\n"
    "  --ignore-case           compare values without regard to letter case\n"
    "  --keep-deleted          compare deleted records too (default: they take no part)\n"
    "  --type-differences      list fields whose types differ between the files\n"
    "  --ignore-missing-in-2   do not report records of REC1 that REC2 lacks\n"
    QUENDRA_DOCUMENT_HELP
    "                     (with a chart of differences per field and a map of where they lie)\n"
    "Exit status: 0 the files agree, 1 they differ, 2 failure (including a duplicate key).\n"
    "Encrypted fields need --password-stdin (one password a line, REC1's first).\n",
    RunValidate});

}  // namespace
}  // namespace quendra::cli
