// quendra-cli count: how many records of each data file hold each value of a field.

#include <algorithm>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/values/values.h"
#include "reports/count.h"

namespace quendra::cli {
namespace {

// Counts the records of several data files by the values of one shared field and prints the
// resulting lines. The files go into a CountFileList first, because its commonFields decides
// whether the field can be counted at all; only then does CountRecordsByField run over the same
// list. Output is joined and printed after the count has ended with Done, so a failed count prints
// no partial table from here.
int RunCount(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("count", p.error);
  if (p.positional.size() < 2) return UsageError("count", "give a field and at least one data file");
  // FIELD takes one of the positional places: with a limit of 10 files, 11 arguments pass and 12
  // are refused.
  if (p.positional.size() > 1 + static_cast<std::size_t>(reports::kMaxCountFiles))
    return UsageError("count", "at most 10 data files can be counted at the same time");
  TerminalInteraction ui;
  reports::CountFileList list;
  std::string names;
  for (std::size_t i = 1; i < p.positional.size(); ++i) {
    if (p.positional[i].find(',') != std::string::npos)
      return UsageError("count", "a data file name cannot hold a comma here: " + p.positional[i]);
    list.add(ui, p.positional[i]);
  }
  // A list shorter than the names given, with no error reported, is taken as a repeated file:
  // three names but two entries.
  if (ui.errors() > 0 || list.files().size() != p.positional.size() - 1) {
    if (ui.errors() == 0) PrintMessage("error: a data file was given twice");
    return kExitFailure;
  }
  const auto given = ArgumentText("count", "FIELD", p.positional[0]);
  if (!given) return kExitFailure;
  // std::find compares exactly, so this trimmed upper-case form has to equal a listed name: " age
  // " is looked up as AGE.
  const std::string field = core::UpperCase(core::Trim(*given));
  const auto& common = list.commonFields();
  if (std::find(common.begin(), common.end(), field) == common.end()) {
    PrintMessage(common.empty() ? "error: No fields common to all the files were found"
                                : "error: the field " + field + " is not in every data file");
    return kExitFailure;
  }
  reports::CountResult r = reports::CountRecordsByField(ui, list.files(), field);
  if (r.status != reports::CountResult::Status::Done) return kExitFailure;
  std::string out;
  for (const auto& line : r.lines) out += line + "\n";
  PrintOut(out);
  return kExitDone;
}

REGISTER_COMMAND(Command{"count", "count FIELD REC [REC...]",
                         "count the records of up to ten data files by the values of a field",
                         "  FIELD  a field that every data file has\n"
                         "  REC    up to ten data files; every record counts, deleted ones too\n"
                         "Encrypted values are read only when FIELD is encrypted (--password-stdin).\n",
                         RunCount});

}  // namespace
}  // namespace quendra::cli
