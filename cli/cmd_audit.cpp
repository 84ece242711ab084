// quendra-cli audit: switch on the audit trail of a data file, check it and
// list what it holds.

#include <charconv>
#include <filesystem>
#include <iostream>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/audit/audit_enable.h"
#include "core/audit/audit_trail.h"
#include "core/audit/audit_verify.h"
#include "core/text/texts.h"

namespace quendra::cli {
namespace {

namespace audit = core::audit;

// Turns the library's status into an exit code. A trail that is already on counts as a finding,
// which lets a script tell it from a trail just made and from a failure.
int Enable(const std::string& rec) {
  TerminalInteraction ui;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(rec, ec)) {
    PrintMessage(core::Format(core::GetText(22126), {rec}));
    return kExitFailure;
  }
  // Asked for by name on the command line: no further question.
  switch (audit::EnableAuditTrail(ui, rec, false)) {
    case audit::EnableStatus::Enabled:
      return kExitDone;
    case audit::EnableStatus::AlreadyOn:
      return kExitFindings;
    default:
      return kExitFailure;
  }
}

// Reads the trail or tells the user why it cannot, so callers only have to return on nullopt. A
// missing trail and an unreadable one get different messages, which is why HasAuditTrail is asked
// first. The path is set before either test and is handed back for the callers' own messages.
std::optional<audit::TrailContents> ReadOrSay(const std::string& rec, std::string& path) {
  path = audit::AuditPathFor(rec);
  if (!audit::HasAuditTrail(rec)) {
    PrintMessage(core::Format(core::GetText(24040), {rec}));
    return std::nullopt;
  }
  std::string error;
  std::optional<audit::TrailContents> trail = audit::ReadTrail(path, &error);
  if (!trail) PrintMessage(core::Format(core::GetText(24012), {path, error}));
  return trail;
}

// Goes on after a finding, so that one run reports the chain, the end of the trail and the
// comparison with the data file together. Each kind adds at most one finding, because the chain
// check and the comparison each give a single fault.
int Verify(const std::string& rec) {
  std::string path;
  std::optional<audit::TrailContents> trail = ReadOrSay(rec, path);
  if (!trail) return kExitFailure;
  int findings = 0;
  audit::ChainReport chain = audit::CheckChain(*trail);
  if (chain.fault == audit::ChainFault::None) {
    PrintOut(path + ": chain intact, " + std::to_string(chain.lines) + " line(s)\n");
  } else {
    ++findings;
    PrintOut(path + ": line " + std::to_string(chain.faultLine) + ": " +
             audit::ChainFaultName(chain.fault) + " (" + chain.detail + ")\n");
  }
  // Said only when the chain holds. With a broken chain the fault already reported may be what
  // hides the first entry.
  if (!chain.startsWithEnable && chain.fault == audit::ChainFault::None) {
    ++findings;
    PrintOut(path + ": line 1: does not record the switching on\n");
  }
  // Counted apart from a chain fault, so a trail can be intact line by line and still have this
  // finding.
  if (chain.cutShort) {
    ++findings;
    PrintOut(path + ": line " + std::to_string(chain.lines) + ": cut short (no line end)\n");
  }
  audit::ReplayReport replay = audit::ReplayAgainstDataFile(*trail, rec);
  // A comparison that could not be made is a failure, not a finding. It takes precedence over
  // findings already printed, so exit 1 means that all checks were carried out.
  if (!replay.checked) {
    PrintMessage("Cannot compare with " + rec + ": " + replay.error);
    return kExitFailure;
  }
  if (replay.matches) {
    PrintOut(rec + ": data match the trail (" + std::to_string(replay.recordsCompared) +
             " record(s) compared)\n");
  } else {
    ++findings;
    // Record 0 stands for the file as a whole: expected and found then hold SHA-256 values.
    // Otherwise they hold the values of one record, and the field is named only when it is known.
    if (replay.record == 0)
      PrintOut(rec + ": the data file differs from the trail's last SHA-256 (logged " +
               replay.expected + ", now " + replay.found + ")\n");
    else
      PrintOut(rec + ": record " + std::to_string(replay.record) +
               (replay.field.empty() ? "" : ", field " + replay.field) + ": trail says \"" +
               replay.expected + "\", data file holds \"" + replay.found + "\"\n");
  }
  if (findings) PrintMessage(std::to_string(findings) + " finding(s) in " + path + ".");
  return findings ? kExitFindings : kExitDone;
}

// Turns the options into one filter, so several options narrow the list together. The options are
// checked before the trail is read.
int List(const std::string& rec, const ParsedArgs& p) {
  audit::ListFilter filter;
  if (auto r = p.value("--record")) {
    auto [end, ec] = std::from_chars(r->data(), r->data() + r->size(), filter.record);
    // The whole argument has to be a number: for "12x" from_chars stops at the x, so end falls
    // short and the value is refused. An empty argument fails with an error code, and 0 fails the
    // last test because record numbers start at 1.
    if (ec != std::errc() || end != r->data() + r->size() || filter.record < 1)
      return UsageError("audit", "--record takes a record number");
  }
  if (auto f = p.value("--field")) {
    auto text = ArgumentText("audit", "--field", *f);
    if (!text) return kExitFailure;
    filter.field = *text;
  }
  if (auto s = p.value("--since")) filter.since = *s;
  if (auto u = p.value("--user")) filter.user = *u;
  std::string path;
  std::optional<audit::TrailContents> trail = ReadOrSay(rec, path);
  if (!trail) return kExitFailure;
  for (const audit::Entry& e : audit::FilterEntries(*trail, filter))
    PrintOut(audit::DescribeEntry(e));
  // Counts over the whole trail, not just the filtered part. A listing that is narrowed to a few
  // entries, or to none, still exits with findings when some line could not be read as an entry.
  int unreadable = 0;
  for (const auto& line : trail->lines)
    if (!line.entry) ++unreadable;
  if (unreadable) {
    PrintMessage(std::to_string(unreadable) + " line(s) of " + path +
                 " are not entries (see audit verify).");
    return kExitFindings;
  }
  return kExitDone;
}

int RunAudit(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {"--record", "--field", "--since", "--user"});
  if (!p.error.empty()) return UsageError("audit", p.error);
  if (p.positional.size() != 2)
    return UsageError("audit", "give enable, verify or list and one data file");
  const std::string& what = p.positional[0];
  const std::string& rec = p.positional[1];
  // True when any option was given. Enable and Verify do not look at the options, so they are
  // started only without them, rather than ignoring a filter the user believes is in force.
  const bool listOptions = !p.options.empty();
  if (what == "enable" && !listOptions) return Enable(rec);
  if (what == "verify" && !listOptions) return Verify(rec);
  if (what == "list") return List(rec, p);
  // Reached only when a known action was given with options that belong to list. A misspelt action
  // falls through to the message below.
  if (listOptions && (what == "enable" || what == "verify"))
    return UsageError("audit", "--record, --field, --since and --user go with list");
  return UsageError("audit", "unknown action " + what + " (enable, verify or list)");
}

REGISTER_COMMAND(Command{
    "audit", "audit enable|verify|list REC [--record N] [--field F] [--since DATE] [--user U]",
    "switch on, check and list the audit trail of a data file",
    "  enable REC   switch on the audit trail: REC.audit is made beside REC, its first line\n"
    "               records the switching on with the SHA-256 of REC. From then on every\n"
    "               saved record and every tool run that changes REC adds one line.\n"
    "  verify REC   check the hash chain (the first changed, removed or inserted line),\n"
    "               a last line without line end (trail cut short), and that REC holds the\n"
    "               values the trail logged last (the first record where they differ).\n"
    "  list REC     the entries, oldest first, narrowed by:\n"
    "    --record N   changes of record N\n"
    "    --field F    changes of field F (any letter case)\n"
    "    --since DATE entries from DATE (YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, UTC) on\n"
    "    --user U     entries by login name U\n"
    "  The trail's format is described in doc/AUDIT.md.\n"
    "  Exit: 0 done (verify: all good), 1 findings, 2 failure (no trail, unreadable).\n",
    RunAudit});

}  // namespace
}  // namespace quendra::cli
