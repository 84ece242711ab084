// quendra-cli clear-checks: set the check file of a data file aside.

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/tools/file_tools.h"

namespace quendra::cli {
namespace {

int RunClearChecks(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("clear-checks", p.error);
  if (p.positional.size() != 1) return UsageError("clear-checks", "give one data file");
  TerminalInteraction ui;
  // The questions are put through ui, so --yes can answer them without a terminal dialogue.
  core::ToolStatus s = core::ClearAllChecks(ui, p.positional[0]);
  // Of the outcomes that are not Done, only a cancelled run gets a message here, with the option
  // that avoids it.
  if (s == core::ToolStatus::Cancelled) PrintMessage("Checks not cleared (--yes clears them).");
  // Cancelled and failed share one exit code, so a script learns only that the checks were not
  // cleared.
  return s == core::ToolStatus::Done ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"clear-checks", "clear-checks REC", "remove all checks of a data file",
                         "  REC    the data file; its check file (.chk) is renamed to .bak\n"
                         "         (an older .bak is replaced). The data file is not changed.\n"
                         "  Asks twice: give --yes to clear.\n",
                         RunClearChecks});

}  // namespace
}  // namespace quendra::cli
