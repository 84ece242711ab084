// quendra-cli repair: copy the intact records of a damaged data file into a
// new one; the damaged bytes go to a side file.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/qes/text_measure.h"
#include "core/text/codepage.h"
#include "core/tools/repair.h"

namespace quendra::cli {
namespace {

namespace fs = std::filesystem;

// Tells whether two names lead to the same file. When both exist the file system decides, so links
// and different spellings are recognised. Otherwise the resolved paths are compared, because
// equivalent needs existing files and an output often does not exist yet.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// The report as the terminal shows it: UTF-8, one line per stretch.
std::string ReportForTerminal(const std::string& report) {
  std::string text = core::Cp1252ToUtf8(report);
  std::string out;
  out.reserve(text.size());
  // Drops carriage returns, so "a\r\n" becomes "a\n". This is sound after the conversion too,
  // because the bytes of a multi-byte UTF-8 character are never below 128.
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// Checks every file name against the others before anything is written, then lets RepairDataFile
// do the copying and reports the result. The damaged file, the new file, the side file, the report
// and the header source can all be named or derived here, and an output must not coincide with a
// file that is still to be read or has just been written.
int RunRepair(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--force"}, {"--report", "--header-from"});
  if (!p.error.empty()) return UsageError("repair", p.error);
  if (p.positional.size() != 2)
    return UsageError("repair", "give the damaged data file and the new data file");
  const std::string& rec = p.positional[0];
  const std::string& out = p.positional[1];
  // Derived from the output name, so the user may not expect it; that is why the tests below cover
  // it together with out.
  const std::string side = core::RepairSideFileName(out);
  if (SamePath(rec, out) || SamePath(rec, side))
    return UsageError("repair",
                      "the new data file (and its side file " + side + ") must not be " + rec);
  const bool replace = p.has("--force") || Globals().yes;
  std::error_code ec;
  // Both files are tested, so a side file left from an earlier run stops the command even when the
  // new data file does not exist.
  for (const std::string& target : {out, side}) {
    if (fs::exists(target, ec) && !replace) {
      PrintMessage(target + " exists; give --force (or --yes) to replace it.");
      return kExitFailure;
    }
  }
  const std::optional<std::string> reportFile = p.value("--report");
  // The report file is opened with trunc after the repair, so a shared name would wipe the damaged
  // file or one of the two files just made.
  if (reportFile &&
      (SamePath(*reportFile, rec) || SamePath(*reportFile, out) || SamePath(*reportFile, side)))
    return UsageError("repair", "the report must go to a file of its own");

  core::HeaderDonor donor;
  // Declared outside the block below because donor keeps a pointer to it, which must still be
  // valid when RepairDataFile runs.
  const core::FixedPitchMeasure measure;
  if (std::optional<std::string> from = p.value("--header-from")) {
    if (SamePath(*from, rec))
      return UsageError("repair", "--header-from needs another file than the damaged one");
    if (SamePath(*from, out) || SamePath(*from, side))
      return UsageError("repair", "--header-from must not name the new data file or its side file");
    // Set only when --header-from is given; an empty fileName means no donor, which the hint after
    // the repair relies on.
    donor.fileName = *from;
    donor.measure = &measure;
  }

  TerminalInteraction ui;
  core::RepairResult r = core::RepairDataFile(ui, rec, out, donor);
  // Without stretches there is nothing to report, and a file named with --report is then neither
  // created nor changed.
  if (!r.stretches.empty()) {
    const std::string report = ReportForTerminal(core::RepairReportText(r));
    if (reportFile) {
      std::ofstream file(*reportFile, std::ios::binary | std::ios::trunc);
      file << report;
      // Catches a failed open as well as a failed write, because a stream that could not be opened
      // stays in its error state. The command then ends as a failure whatever the repair itself
      // returned.
      if (!file.flush()) {
        PrintMessage("The report could not be written to " + *reportFile + ".");
        return kExitFailure;
      }
    } else {
      std::cerr << report;
    }
  }
  // The hint is given only when the header line was the first damage, nothing was written and no
  // donor was named; after a run that already had a donor it would be no help.
  if (!r.written && r.firstDamage.kind == core::DamageKind::HeaderLine && donor.fileName.empty())
    PrintMessage("Repair again with --header-from QES|REC to rebuild the header.");
  if (r.indexBuilt && !Globals().quiet)
    PrintMessage("Index of " + out + " built on the keys of " + rec + ".");
  // The values of code are themselves the exit statuses, so they are passed on without a mapping.
  return static_cast<int>(r.code);
}

REGISTER_COMMAND(Command{
    "repair", "repair REC OUT [--force] [--report FILE] [--header-from QES|REC]",
    "copy the intact records of a damaged data file into a new one",
    "  REC            the damaged data file; it, its index and its notes are only read\n"
    "  OUT            the new data file: REC's header, then every intact record in order\n"
    "                 (deletion marks kept, encrypted values copied as stored). The bytes\n"
    "                 left out go to OUT with the extension .damaged. When REC has an\n"
    "                 index, OUT's is built on the same keys.\n"
    "  --force        replace OUT and its .damaged file when they exist (so does --yes)\n"
    "  --report FILE  write the report (kept and not kept records, byte ranges, why)\n"
    "                 to FILE instead of stderr\n"
    "  --header-from QES|REC\n"
    "                 when REC's header cannot be read, put the header made from this\n"
    "                 questionnaire, or that of this data file with the same fields, in\n"
    "                 front of the records, which are found where they fit its fields;\n"
    "                 REC's old header bytes go to the .damaged file. Not used when REC's\n"
    "                 own header can be read.\n"
    "  Exit: 0 nothing was damaged (OUT is a copy), 1 records recovered around damage,\n"
    "  2 nothing recoverable (an unreadable header without --header-from, or no record\n"
    "  fitting its fields) or failure.\n",
    RunRepair});

}  // namespace
}  // namespace quendra::cli
