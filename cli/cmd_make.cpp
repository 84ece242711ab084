// quendra-cli make: a questionnaire in, a new empty data file out.

#include <filesystem>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/tools/make_datafile.h"

namespace quendra::cli {
namespace {

// Makes an empty data file from a questionnaire. RunMake turns the arguments into one
// MakeDataFileRequest, using WithExtension to derive the data file name when only the
// questionnaire is given, and passes it to MakeDataFile. The label of a file about to be replaced
// has to be read before that call. The status that comes back decides both the message and the
// exit code.
std::string WithExtension(const std::string& name, const char* ext) {
  std::filesystem::path p(name);
  p.replace_extension(ext);
  return p.string();
}

int RunMake(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--force", "--first-word"}, {"--label", "--first-id"});
  if (!p.error.empty()) return UsageError("make", p.error);
  if (p.positional.empty() || p.positional.size() > 2)
    return UsageError("make", "give a questionnaire and optionally the data file");

  core::MakeDataFileRequest request;
  request.qesFileName = p.positional[0];
  // With one argument "forms/study.qes" gives "forms/study.rec", in the same directory as the
  // questionnaire. A name given as second argument is used as typed.
  request.recFileName = p.positional.size() > 1 ? p.positional[1]
                                                 : WithExtension(request.qesFileName, ".rec");
  request.overwriteConfirmed = p.has("--force");
  // The flag is the opposite of the setting: automatic names are on unless --first-word is given.
  request.autoFieldNames = !p.has("--first-word");
  if (auto id = p.value("--first-id")) {
    char* end = nullptr;
    long long n = std::strtoll(id->c_str(), &end, 10);
    // After strtoll, end points at the first character that was not converted: for "12x" that is
    // 'x', which is refused. An empty text leaves end at the terminating zero and would pass as 0,
    // hence the separate test.
    if (id->empty() || *end != '\0') return UsageError("make", "--first-id needs a whole number");
    request.settings.firstId = n;
  }
  // Without --label a data file being replaced keeps its label.
  if (auto given = p.value("--label")) {
    auto label = LabelArgument("make", *given);
    if (!label) return kExitFailure;
    request.label = *label;
  } else {
    // For a data file that is being replaced, this is the last moment at which its label can be
    // read.
    request.label = core::ReadDataFileLabel(request.recFileName);
  }

  TerminalInteraction ui;
  core::FixedPitchMeasure measure;
  core::MakeDataFileResult r = core::MakeDataFile(ui, request, measure);
  switch (r.status) {
    case core::MakeStatus::Created: return kExitDone;
    // Errors in the questionnaire are findings, exit status 1, and their list is printed here.
    // Failed gets no message from this function and ends with the general failure status.
    case core::MakeStatus::ParseErrors: PrintMessage(r.errorReport); return kExitFindings;
    case core::MakeStatus::Cancelled:
      PrintMessage("No data file made.");
      return kExitFailure;
    case core::MakeStatus::Failed: break;
  }
  return kExitFailure;
}

REGISTER_COMMAND(Command{
    "make", "make [--label TEXT] [--force] [--first-word] [--first-id N] QES [REC]",
    "make a new, empty data file from a questionnaire",
    "  QES             the questionnaire (.qes)\n"
    "  REC             the data file to make (default: QES with .rec)\n"
    "  --label TEXT    data file label, at most 50 characters (default: the label\n"
    "                  of the data file being replaced, else none)\n"
    "  --force         replace an existing data file without asking (--yes too)\n"
    "  --first-word    name fields after the first word of each question\n"
    "                  (default: automatic names, braces mark the name)\n"
    "  --first-id N    first value of ID number fields (default 1)\n"
    "  Encrypted fields need a new password: it is typed twice at the terminal,\n"
    "  or given on standard input with --password-stdin.\n"
    "  Exit: 0 made, 1 the questionnaire has errors (listed), 2 not made.\n",
    RunMake});

}  // namespace
}  // namespace quendra::cli
