// quendra-cli compress: narrow the fields of a data file to the data they hold.

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "checks/tool_checks.h"

namespace quendra::cli {
namespace {

// Turns one data file name into a call of CompressKeepingCheckValues, and the returned status into
// an exit code. Arguments are parsed and counted first, so a usage mistake ends the command before
// the interrupt handler is installed or the data file is reached. The REGISTER_COMMAND entry at
// the end ties the word compress and its help to this function.
int RunCompress(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("compress", p.error);
  if (p.positional.size() != 1) return UsageError("compress", "give one data file");
  TerminalInteraction ui;
  InstallInterruptHandler();
  core::CompressResult r = checks::CompressKeepingCheckValues(ui, p.positional[0]);
  if (r.status == core::ToolStatus::Done) return kExitDone;
  // Cancelled is the one status that gets a message here. It shares the failure exit code with
  // every other status but Done, so a calling script cannot tell them apart by that code.
  if (r.status == core::ToolStatus::Cancelled)
    PrintMessage("Not compressed: the data file is unchanged (--yes compresses).");
  return kExitFailure;
}

REGISTER_COMMAND(Command{"compress", "compress REC", "narrow every field of a data file to its widest value",
                         "  REC    the data file; the previous file is kept as .old.rec and the\n"
                         "         index file (.eix) is removed. A field empty in every record keeps\n"
                         "         its width, and no field becomes narrower than a value its check\n"
                         "         file names (missing values, range, legal and jump values, labelled\n"
                         "         codes), so the check file still fits. Encrypted fields need the\n"
                         "         password (--password-stdin).\n"
                         "  Asks before it replaces the data file: give --yes to compress.\n"
                         "  Exit: 0 compressed, 2 not compressed.\n",
                         RunCompress});

}  // namespace
}  // namespace quendra::cli
