// quendra-cli copy-structure: a new empty data file with the fields of another.

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/text/codepage.h"
#include "core/tools/file_tools.h"
#include "core/tools/make_datafile.h"

namespace quendra::cli {
namespace {

// Fills a CopyStructureRequest from two file names and the options, then lets
// CopyDataFileStructure do the work through the terminal object. The label is settled first,
// either from --label or by reading the old file, so a refused label stops the command before the
// copy begins. The returned status decides the exit code.
int RunCopyStructure(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--no-text-fields", "--no-checkfile"}, {"--label"});
  if (!p.error.empty()) return UsageError("copy-structure", p.error);
  if (p.positional.size() != 2) return UsageError("copy-structure", "give the data file and the new data file");
  core::CopyStructureRequest request;
  request.oldFileName = p.positional[0];
  request.newFileName = p.positional[1];
  // The flags are worded as exclusions and the request as inclusions, hence the negation: with
  // neither flag given, both text fields and check file are asked for.
  request.copyTextFields = !p.has("--no-text-fields");
  request.copyCheckFile = !p.has("--no-checkfile");
  if (auto label = p.value("--label")) {
    auto text = LabelArgument("copy-structure", *label);
    if (!text) return kExitFailure;
    request.newLabel = *text;
    // Measured on the text LabelArgument returned, not on the raw argument: a size of 50 passes,
    // 51 is refused.
    if (request.newLabel.size() > 50) return UsageError("copy-structure", "a label has at most 50 characters");
  } else {
    request.newLabel = core::ReadDataFileLabel(request.oldFileName);
  }
  TerminalInteraction ui;
  request.overwriteConfirmed = false;  // the question is answered by --yes
  core::ToolStatus s = core::CopyDataFileStructure(ui, request);
  if (s == core::ToolStatus::Cancelled) PrintMessage("Not copied: the new file exists (--yes replaces it).");
  return s == core::ToolStatus::Done ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"copy-structure", "copy-structure REC NEW.rec", "make an empty data file with the fields of another",
                         "  REC               the data file whose fields are copied\n"
                         "  NEW.rec           the new data file (.rec is added when it has no extension)\n"
                         "  --label TEXT      label of the new file (default: the label of REC)\n"
                         "  --no-text-fields  leave out the text fields\n"
                         "  --no-checkfile    do not copy the check file\n"
                         "  An existing NEW.rec is replaced only with --yes.\n",
                         RunCopyStructure});

}  // namespace
}  // namespace quendra::cli
