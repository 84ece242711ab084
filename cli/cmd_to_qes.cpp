// quendra-cli to-qes: write a questionnaire from the fields of a data file.

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/tools/file_tools.h"

namespace quendra::cli {
namespace {

// Passes the data file and the questionnaire name to core::MakeQesFromDataFile and maps its status
// to an exit code. Only Done counts as success.
int RunToQes(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("to-qes", p.error);
  if (p.positional.size() != 2) return UsageError("to-qes", "give the data file and the questionnaire to write");
  TerminalInteraction ui;
  core::ToolStatus s = core::MakeQesFromDataFile(ui, p.positional[0], p.positional[1], false);
  // A cancelled run gets its explanation here, with the way to allow the replacement. Any other
  // unsuccessful status adds no message at this point and just returns the failure code.
  if (s == core::ToolStatus::Cancelled) PrintMessage("Not written: the questionnaire exists (--yes replaces it).");
  return s == core::ToolStatus::Done ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"to-qes", "to-qes REC OUT.qes", "write a questionnaire from the fields of a data file",
                         "  REC       the data file (no password needed)\n"
                         "  OUT.qes   the questionnaire; field names are written into it; an\n"
                         "            existing file is replaced only with --yes\n",
                         RunToQes});

}  // namespace
}  // namespace quendra::cli
