// quendra-cli recode: run the RECODEBLOCK of a command file on every record.

#include "checks/recode.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"

namespace quendra::cli {
namespace {

// Applies the commands of a command file to the records of a data file. RunRecode checks the two
// arguments, installs the interrupt handler and hands both names to RecodeDataFile, whose status
// becomes the exit code.
int RunRecode(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("recode", p.error);
  if (p.positional.size() != 2) return UsageError("recode", "give the data file and the command file");
  TerminalInteraction ui;
  // Installed before the work starts, so that it is in place for the whole run of RecodeDataFile.
  InstallInterruptHandler();
  // The request is filled by position, data file first and command file second, so its first two
  // members must keep that order.
  checks::RecodeResult r = checks::RecodeDataFile(ui, {p.positional[0], p.positional[1]});
  if (r.status == checks::RecodeStatus::Recoded) return kExitDone;
  // Only a cancelled run gets a message here; other failures end with the exit status alone.
  if (r.status == checks::RecodeStatus::Cancelled) PrintMessage("Not recoded: the data file is unchanged (--yes recodes).");
  return kExitFailure;
}

REGISTER_COMMAND(Command{
    "recode", "recode REC CMDFILE", "change the values of every record by the commands of a RECODEBLOCK",
    "  REC      the data file; the previous file is kept as .old.rec and the\n"
    "           notes file (.not) records the commands\n"
    "  CMDFILE  a file in check file syntax with a RECODEBLOCK (IF, LET, CLEAR,\n"
    "           EXIT run; other commands are read and do nothing)\n"
    "  A command file with errors is listed by line and nothing changes; a\n"
    "  command that fails on a record stops the recode, nothing is replaced.\n"
    "  Encrypted fields: give the password, then the new file's password, on\n"
    "  standard input with --password-stdin.\n"
    "  Asks before it replaces the data file: give --yes to recode.\n"
    "  Exit: 0 recoded, 2 not recoded.\n",
    RunRecode});

}  // namespace
}  // namespace quendra::cli
