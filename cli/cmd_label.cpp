// quendra-cli label: show or change the label of a data file.

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/interaction.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/tools/file_tools.h"
#include "core/tools/make_datafile.h"

namespace quendra::cli {
namespace {

// Replaces the label of a data file after asking. RunLabel has the new label checked by
// LabelArgument, reads the old one to show it in the question, and leaves the writing to
// SetDataFileLabel.
int RunLabel(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("label", p.error);
  if (p.positional.size() != 2) return UsageError("label", "give the data file and the label (\"\" removes it)");
  const auto given = LabelArgument("label", p.positional[1]);
  if (!given) return kExitFailure;
  // Refers to the text held by given, which therefore has to live until the label is written.
  const std::string& label = *given;
  TerminalInteraction ui;
  // Used only in the question below; the writing does not depend on it.
  std::string old = core::ReadDataFileLabel(p.positional[0]);
  // With --yes the left side is false and the question is never asked. Any answer other than mbOK
  // ends the command before the file is touched.
  if (!Globals().yes &&
      core::WarningDlg(ui, "Replace the label \"" + old + "\" of " + p.positional[0] + " by \"" + label + "\"?") != core::mbOK) {
    PrintMessage("Label not changed (--yes changes it).");
    return kExitFailure;
  }
  core::ToolStatus s = core::SetDataFileLabel(ui, p.positional[0], label);
  return s == core::ToolStatus::Done ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"label", "label REC TEXT", "change the label of a data file",
                         "  REC    the data file; its header line gets the new label, every other\n"
                         "         byte stays as it is (no .old.rec is kept)\n"
                         "  TEXT   the new label, at most 50 characters; \"\" removes the label\n"
                         "  Asks before it replaces the data file: give --yes to change it.\n",
                         RunLabel});

}  // namespace
}  // namespace quendra::cli
