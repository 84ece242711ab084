// quendra-cli reindex: rebuild the key index (.eix) of a data file.

#include "checks/apply_checks.h"
#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "core/index/key_index.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::cli {
namespace {

// Rebuilds the index of a data file from keys named on the command line or, without any, from its
// check file. Either way the keys end up in the index members of the opened file object, which is
// all that BuildIndex is given. The file is opened read-only with the password wanted, since a key
// field may be encrypted.
int RunReindex(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {"--key"});
  if (!p.error.empty()) return UsageError("reindex", p.error);
  if (p.positional.size() != 1) return UsageError("reindex", "give one data file");
  // Field name and whether the key must be unique. The position in the list decides the key
  // number.
  std::vector<std::pair<std::string, bool>> keys;
  for (const auto& [name, value] : p.options) {
    if (name != "--key") continue;
    auto given = ArgumentText("reindex", "--key", value);
    if (!given) return kExitFailure;
    std::string field = *given;
    bool unique = false;
    // For "ID:unique" the colon is at 2, the rest from 3 is "unique" and the field is "ID". "ID"
    // alone is a key that allows duplicates; "ID:" and "ID:uniq" are refused.
    if (std::size_t colon = given->find(':'); colon != std::string::npos) {
      if (given->substr(colon + 1) != "unique") return UsageError("reindex", "--key FIELD or FIELD:unique, not " + value);
      field = given->substr(0, colon);
      unique = true;
    }
    keys.emplace_back(field, unique);
  }
  // Has to come before the keys are stored: it keeps the key numbers used below within kMaxKeys.
  if (keys.size() > static_cast<std::size_t>(core::kMaxKeys))
    return UsageError("reindex", "at most " + std::to_string(core::kMaxKeys) + " keys");

  TerminalInteraction ui;
  auto df = OpenDataFileForCli(ui, p.positional[0], {.readOnly = true, .wantPassword = true});
  if (!df) return kExitFailure;
  df->IndexCount = static_cast<std::uint8_t>(keys.size());
  // Key numbers start at 1, so key k comes from keys[k - 1] and entry 0 of the index arrays is not
  // written here.
  for (std::size_t k = 1; k <= keys.size(); ++k) {
    int pos = df->GetFieldNumber(keys[k - 1].first);
    // A negative position means there is no such field. It is tested first because the position is
    // then used as an index into FieldList.
    if (pos < 0 || df->FieldList[static_cast<std::size_t>(pos)]->Felttype == core::ftQuestion)
      return UsageError("reindex", "no data field named " + core::Cp1252ToUtf8(keys[k - 1].first));
    core::TeField& f = *df->FieldList[static_cast<std::size_t>(pos)];
    if (f.Felttype == core::ftCrypt && df->Key.empty()) {
      PrintMessage("The key field " + core::Trim(f.FName) +
                   " is encrypted: give the password with --password-stdin.");
      return kExitFailure;
    }
    // The link is stored in both directions, from key number to field position and from field to
    // key number, and the two must agree.
    df->IndexFields[k] = pos;
    df->IndexIsUnique[k] = keys[k - 1].second;
    f.FIndex = static_cast<std::uint8_t>(k);
  }
  if (keys.empty()) {
    // Without --key the keys are the KEYs of the data file's check file.
    checks::CheckLoadResult chk = checks::ApplyCheckFile(ui, *df);
    // The error text is printed only when a check file was found.
    if (!chk.ok) {
      if (chk.found) PrintOut(chk.errorText + "\n");
      return kExitFailure;
    }
    if (df->IndexCount == 0) {
      PrintMessage(core::GetText(21110));
      return kExitFailure;
    }
    // The same test as for --key, repeated because these keys were set by ApplyCheckFile and did
    // not pass through the loop above.
    for (int k = 1; k <= df->IndexCount; ++k) {
      const core::TeField& f = *df->FieldList[static_cast<std::size_t>(df->IndexFields[static_cast<std::size_t>(k)])];
      if (f.Felttype == core::ftCrypt && df->Key.empty()) {
        PrintMessage("The key field " + core::Trim(f.FName) +
                     " is encrypted: give the password with --password-stdin.");
        return kExitFailure;
      }
    }
  }
  if (!core::BuildIndex(ui, *df)) {
    // Duplicates in a unique key (a warning) are findings about the data;
    // an error message means the index could not be written.
    return ui.errors() > 0 ? kExitFailure : kExitFindings;
  }
  // --quiet suppresses only this message; the exit status is the same.
  if (!Globals().quiet)
    PrintMessage("Index " + df->IndexFileName + " built: " + std::to_string(df->NumRecords) + " records, " +
                 std::to_string(df->IndexCount) + " key(s).");
  return kExitDone;
}

REGISTER_COMMAND(Command{"reindex", "reindex REC [--key FIELD[:unique]...]", "rebuild the key index of a data file",
                         "  REC                  the data file (.rec); the index is REC with .eix\n"
                         "  --key FIELD[:unique] key 1, 2, ... in the order given; :unique refuses duplicates\n"
                         "                       (default: the KEYs of the check file beside REC)\n"
                         "  Exit status 1 when a unique key has duplicates (no index is left then).\n",
                         RunReindex});

}  // namespace
}  // namespace quendra::cli
