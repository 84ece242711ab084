// quendra-cli consistency: test every record against the checks of a CONSISTENCYBLOCK.

#include "checks/consistency.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/tools/work_file.h"

namespace quendra::cli {
namespace {

// Builds a ConsistencyRequest from one or two file names, runs RunConsistencyCheck on it and
// prints the finished report. The exit code tells three outcomes apart: no failing record, some
// failing records, and a check that was stopped or could not run. Arguments are checked before the
// interrupt handler goes in.
int RunConsistency(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("consistency", p.error);
  if (p.positional.empty() || p.positional.size() > 2)
    return UsageError("consistency", "give the data file and, when not REC with .chk, the file with the checks");
  checks::ConsistencyRequest request;
  request.recFileName = p.positional[0];
  request.checksFileName = p.positional.size() == 2 ? p.positional[1] : core::WithExtension(p.positional[0], ".chk");
  // With REC alone, a file that CompanionFile finds takes precedence over the name built above. An
  // empty answer leaves that built name in the request, so checksFileName is filled in either way.
  if (p.positional.size() == 1) {
    std::string found = core::CompanionFile(p.positional[0], ".chk");
    if (!found.empty()) request.checksFileName = found;
  }
  TerminalInteraction ui;
  InstallInterruptHandler();
  checks::ConsistencyResult r = checks::RunConsistencyCheck(ui, request);
  if (r.status == checks::ConsistencyStatus::Cancelled) {
    PrintMessage("Stopped: no report.");
    return kExitFailure;
  }
  if (r.status != checks::ConsistencyStatus::Reported) return kExitFailure;
  PrintOut(r.report);
  // Reached only with a finished report, which is printed whether or not records fail: 0 failing
  // records give kExitDone, 3 give kExitFindings.
  return r.failingRecords > 0 ? kExitFindings : kExitDone;
}

REGISTER_COMMAND(Command{
    "consistency", "consistency REC [CHK]", "test every record against the checks of a consistency block",
    "  REC    the data file (encrypted fields need --password-stdin); its own check\n"
    "         file gives the ranges, legal values and must-enter fields of the\n"
    "         built-in tests CHECKRANGE, CHECKLEGAL, CHECKRANGELEGAL, CHECKMUSTENTER\n"
    "  CHK    the file holding CONSISTENCYBLOCK (default: REC with .chk)\n"
    "  The report goes to standard output. Ctrl+C stops the run (no report).\n"
    "  Exit: 0 no record fails, 1 some records fail, 2 the check could not run.\n",
    RunConsistency});

}  // namespace
}  // namespace quendra::cli
