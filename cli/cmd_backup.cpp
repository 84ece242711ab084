// quendra-cli backup: copy a data file and its companion files into a folder.

#include "archive/backup.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"

namespace quendra::cli {
namespace {

int RunBackup(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("backup", p.error);
  if (p.positional.size() != 2) return UsageError("backup", "give a data file and a destination folder");
  TerminalInteraction ui;
  // The choice is made once for all files, and there is no question for each one. Without --yes an
  // existing copy stays as it is.
  const archive::Overwrite overwrite = Globals().yes ? archive::Overwrite::Always : archive::Overwrite::Never;
  // Takes the data file first and the folder second, as typed. The number of names was tested
  // above, so both are there.
  archive::BackupResult r = archive::BackupDatafile(ui, p.positional[0], p.positional[1], overwrite);
  // Tested before the skipped files are listed, so a failed backup does not end with advice about
  // --yes.
  if (!r.done) return kExitFailure;
  for (const std::string& kept : r.skipped) PrintMessage("Kept the existing " + kept + " (--yes replaces it).");
  // A backup that kept older copies is done but may not match the originals, so it exits as
  // findings and not as done.
  return r.skipped.empty() ? kExitDone : kExitFindings;
}

REGISTER_COMMAND(Command{"backup", "backup REC DIR", "copy a data file and its companion files into a folder",
                         "  REC    the data file; its .chk, .qes, .not, .eix and .audit files (found in any\n"
                         "         letter case) are copied with it, named after the data file.\n"
                         "  DIR    an existing folder.\n"
                         "  Existing copies are replaced only with --yes. Each copy is verified\n"
                         "  against its original before it replaces anything.\n"
                         "  Exit: 0 copied, 1 existing copies kept, 2 failed.\n",
                         RunBackup});

}  // namespace
}  // namespace quendra::cli
