// quendra-cli rename-fields: give fields of a data file (and its check file) new names.

#include "checks/tool_checks.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/text/codepage.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/rename_fields.h"

namespace quendra::cli {
namespace {

// Renames fields of a data file and, unless told otherwise, has its check file follow.
// RunRenameFields first collects all OLD=NEW pairs, then lets ChooseCheckFileForRename decide
// about the check file, and only then calls RenameFields with the complete request. A malformed or
// repeated pair therefore stops the command before any file is opened.
int RunRenameFields(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--no-checkfile"}, {});
  if (!p.error.empty()) return UsageError("rename-fields", p.error);
  if (p.positional.size() < 2) return UsageError("rename-fields", "give a data file and OLD=NEW pairs");
  core::RenameRequest request;
  request.recFileName = p.positional[0];
  // Starts at 1 because positional 0 is the data file.
  for (std::size_t i = 1; i < p.positional.size(); ++i) {
    const auto given = ArgumentText("rename-fields", "OLD=NEW", p.positional[i]);
    if (!given) return kExitFailure;
    const std::string& pair = *given;
    // Splits at the first '=': "AGE=YEARS" has it at 3 and gives "AGE" and "YEARS". "=YEARS" has
    // it at 0 and is refused for want of an old name. Whether the new name is acceptable is not
    // tested here.
    std::size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0)
      return UsageError("rename-fields", "not OLD=NEW: " + p.positional[i]);
    // emplace does not overwrite an existing entry and reports false in second, which is how an
    // old name given twice is noticed.
    if (!request.renames.emplace(pair.substr(0, eq), pair.substr(eq + 1)).second)
      return UsageError("rename-fields", "field named twice: " + core::Cp1252ToUtf8(pair.substr(0, eq)));
  }
  TerminalInteraction ui;
  if (!p.has("--no-checkfile")) {
    // Opened only to choose the check file. df goes out of scope at the end of this block, before
    // RenameFields works on the same data file.
    auto df = core::OpenToolDataFile(ui, request.recFileName, false);
    if (!df) return kExitFailure;
    checks::RenameCheckChoice choice = checks::ChooseCheckFileForRename(ui, *df);
    if (!choice.proceed) {
      PrintMessage("Not renamed: the check file has errors (--yes renames without adapting it).");
      return kExitFailure;
    }
    // With --no-checkfile this is never set, and the request goes on without a check file name.
    request.chkFileName = choice.chkFileName;
  }
  core::RenameResult r = core::RenameFields(ui, request);
  return r.status == core::ToolStatus::Done ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{
    "rename-fields", "rename-fields REC OLD=NEW...", "give fields of a data file new names",
    "  REC             the data file; the previous file is kept as .old.rec\n"
    "  OLD=NEW         a field and its new name: at most 10 letters and digits,\n"
    "                  beginning with a letter, not a name the file already has\n"
    "  --no-checkfile  leave the check file alone\n"
    "  The check file beside REC gets the new names too (previous one kept as\n"
    "  .bak); a check file with errors is left alone only with --yes.\n"
    "  Exit: 0 renamed, 2 not renamed (a bad name is reported and nothing changes).\n",
    RunRenameFields});

}  // namespace
}  // namespace quendra::cli
