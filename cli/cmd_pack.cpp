// quendra-cli pack: remove the records marked as deleted from a data file.

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/tools/pack.h"

namespace quendra::cli {
namespace {

// Removes the records marked as deleted from one data file. RunPack checks that a single file is
// named and leaves the work, including the question to the user, to PackDataFile.
int RunPack(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("pack", p.error);
  if (p.positional.size() != 1) return UsageError("pack", "give one data file");
  TerminalInteraction ui;
  core::PackResult r = core::PackDataFile(ui, p.positional[0]);
  if (r.status == core::ToolStatus::Done) return kExitDone;
  // Only a cancelled run is explained here; any other status but Done ends with the same exit code
  // and no message from this function.
  if (r.status == core::ToolStatus::Cancelled) PrintMessage("Not packed: the data file is unchanged (--yes packs).");
  return kExitFailure;
}

REGISTER_COMMAND(Command{"pack", "pack REC", "remove the records marked as deleted from a data file",
                         "  REC    the data file; the previous file is kept as .old.rec and the\n"
                         "         index file (.eix) is removed. Encrypted values are copied as\n"
                         "         stored (no password needed).\n"
                         "  Asks before it replaces the data file: give --yes to pack.\n"
                         "  Exit: 0 packed, 2 not packed (refused, cancelled or failed).\n",
                         RunPack});

}  // namespace
}  // namespace quendra::cli
