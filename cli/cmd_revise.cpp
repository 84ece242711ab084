// quendra-cli revise: give a data file the structure of its revised questionnaire.

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/tools/revise.h"

namespace quendra::cli {
namespace {

// Hands the revised questionnaire and the data file to core::ReviseDataFile and turns the status
// it returns into an exit code. Bad arguments end in UsageError before any file work starts. The
// static registrar at the end enters RunRevise in the command table during static initialization.
int RunRevise(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {"--first-id"});
  if (!p.error.empty()) return UsageError("revise", p.error);
  if (p.positional.size() != 2)
    return UsageError("revise", "give the revised questionnaire and the data file");

  core::ReviseRequest request;
  request.qesFileName = p.positional[0];
  request.recFileName = p.positional[1];
  if (auto id = p.value("--first-id")) {
    char* end = nullptr;
    // strtoll stops at the first character it cannot use, so "12x" leaves end on the x and is
    // refused. An empty argument also leaves end on the terminator, which is why it has its own
    // test.
    long long n = std::strtoll(id->c_str(), &end, 10);
    if (id->empty() || *end != '\0') return UsageError("revise", "--first-id needs a whole number");
    // Without the option this line is not reached and settings.firstId keeps its own default.
    request.settings.firstId = n;
  }

  TerminalInteraction ui;
  core::FixedPitchMeasure measure;
  core::ReviseResult r = core::ReviseDataFile(ui, request, measure);
  switch (r.status) {
    case core::ReviseStatus::Revised: return kExitDone;
    // Only errors in the questionnaire give exit status 1; a stop or a failure gives 2.
    case core::ReviseStatus::ParseErrors: PrintMessage(r.errorReport); return kExitFindings;
    case core::ReviseStatus::Cancelled:
      PrintMessage("Revise stopped: the data file is unchanged.");
      return kExitFailure;
    // Nothing is printed here for a failure; it leaves the switch for the common failure return.
    case core::ReviseStatus::Failed: break;
  }
  return kExitFailure;
}

REGISTER_COMMAND(Command{
    "revise", "revise [--first-id N] QES REC",
    "give a data file the structure of its revised questionnaire, keeping its records",
    "  QES             the revised questionnaire (.qes)\n"
    "  REC             the data file to revise; the previous file is kept as\n"
    "                  .old.rec, the work file is .re$ beside it\n"
    "  --first-id N    value of a new ID number field in record 1 (default 1)\n"
    "  Fields are matched by name. Fewer decimals or fields whose data would be\n"
    "  dropped are only accepted with --yes; a value that no longer fits stops\n"
    "  the revise. The data file keeps its field naming, label and password\n"
    "  (give it with --password-stdin). Ctrl+C asks to stop (--yes: stops).\n"
    "  Exit: 0 revised, 1 the questionnaire has errors (listed), 2 not revised.\n",
    RunRevise});

}  // namespace
}  // namespace quendra::cli
