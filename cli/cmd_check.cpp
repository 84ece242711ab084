// quendra-cli check: read a data file's check file and list its errors.

#include <memory>

#include "checks/apply_checks.h"
#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/datafile.h"
#include "core/texts.h"

namespace quendra::cli {
namespace {

std::string UnixLines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

int RunCheck(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("check", p.error);
  if (p.positional.size() != 1) return UsageError("check", "give one data file");
  TerminalInteraction ui;
  // Only the field definitions are needed: no password, no writing.
  auto df = OpenDataFileForCli(ui, p.positional[0], {.readOnly = true, .wantPassword = false});
  if (!df) return kExitFailure;

  checks::CheckLoadResult result = checks::ApplyCheckFile(ui, *df);
  if (!result.found) {
    if (result.ok) PrintMessage(core::Format(core::GetText(22126), {df->ChkFileName}));
    return kExitFailure;
  }
  if (!result.ok || result.errorCount > 0) {
    PrintOut(UnixLines(result.errorText) + "\n");
    return kExitFindings;
  }
  if (!Globals().quiet) PrintOut(df->ChkFileName + ": no errors\n");
  return kExitDone;
}

REGISTER_COMMAND(Command{"check", "check REC",
                         "read the check file of a data file and list its errors",
                         "  REC            the data file; its check file is REC with \".chk\"\n"
                         "                 (found in any letter case)\n"
                         "  Exit status: 0 no errors, 1 errors listed, 2 no check file or unreadable files.\n",
                         RunCheck});

}  // namespace
}  // namespace quendra::cli
