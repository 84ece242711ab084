// quendra-cli append A B C: the records of B after those of A, in a new data file C.

#include <filesystem>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/interaction.h"
#include "exchange/append_merge/append_merge.h"

namespace quendra::cli {

// Shared by append and merge: names, the .rec default, an existing C.
int RunAppendMerge(const char* command, const ParsedArgs& p, exchange::AppendMergeRequest& request) {
  // Fills in the parts of the request common to both commands. Settings that belong to one command
  // must already be in the request, as nothing here resets them. All tests on names come before
  // the run, so a refused call has not started any work.
  if (p.positional.size() != 3) return UsageError(command, "give data files A, B and the new data file C");
  request.fileA = p.positional[0];
  request.fileB = p.positional[1];
  request.fileC = p.positional[2];
  // Only C gets the default: "both" becomes "both.rec", while "both.dat" stays. This comes before
  // the test for an existing C, which must look at the final name.
  if (std::filesystem::path(request.fileC).extension().empty()) request.fileC += ".rec";
  if (auto given = p.value("--label")) {
    auto label = LabelArgument(command, *given);
    if (!label) return kExitFailure;
    request.label = *label;
  }
  std::error_code ec;
  for (const std::string* in : {&request.fileA, &request.fileB}) {
    // With the error_code overload a path that cannot be examined gives false instead of an
    // exception, and is reported like a missing file.
    if (!std::filesystem::is_regular_file(*in, ec)) {
      PrintMessage("error: " + core::Format("The file %s does not exist.", {*in}));
      return kExitFailure;
    }
  }
  if (std::filesystem::exists(request.fileC, ec) && !Globals().yes) {
    PrintMessage("error: " + core::Format("A file with name %s already exists.", {request.fileC}) +
                 " (--yes replaces it once the run is complete)");
    return kExitFailure;
  }
  TerminalInteraction ui;
  InstallInterruptHandler();
  const exchange::AppendMergeResult r = exchange::AppendMergeFiles(ui, request);
  // Any status other than Done, a cancelled run included, ends as a failure.
  return r.status == exchange::AppendMergeStatus::Done ? kExitDone : kExitFailure;
}

namespace {

int RunAppend(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--all-fields"}, {"--label"});
  if (!p.error.empty()) return UsageError("append", p.error);
  exchange::AppendMergeRequest request;
  // The one setting that append adds to the request. It is set before RunAppendMerge, which starts
  // the run itself.
  request.appendAllFields = p.has("--all-fields");
  return RunAppendMerge("append", p, request);
}

REGISTER_COMMAND(Command{
    "append", "append A B C [--all-fields] [--label TEXT]", "append the records of data file B to those of A into C",
    "  A, B               the data files (their check files' value labels go to C.chk)\n"
    "  C                  the new data file: A's records, then B's, deletion marks kept.\n"
    "                     An existing C is replaced only with --yes, once C is complete.\n"
    "  --all-fields       also the fields only B has (else B's values only in A's fields)\n"
    "  --label TEXT       C's data file label (else none)\n"
    "  The summary is written to C's notes file.\n"
    "  Exit status: 0 done, 2 failure (incompatible fields, files not different, ...).\n",
    RunAppend});

}  // namespace
}  // namespace quendra::cli
