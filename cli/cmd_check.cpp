// quendra-cli check: read a data file's check file and list its errors, or
// write its checks back through the check writer (--write OUT).

#include <filesystem>
#include <memory>

#include "checks/apply_checks.h"
#include "checks/check_file_data.h"
#include "checks/check_file_save.h"
#include "checks/check_writer.h"
#include "checks/process_state.h"
#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/rec/datafile.h"
#include "core/text/texts.h"

namespace quendra::cli {
namespace {

namespace fs = std::filesystem;

// Drops a carriage return only when a line feed follows: "a\r\nb" becomes "a\nb", while a lone one
// stays in the text. The bounds test keeps a carriage return at the very end from reading past the
// string.
std::string UnixLines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Reads the check file as the check editor does (comments and unknown parts
// kept), without the "Revised" stamp, so that writing is repeatable.
checks::CheckLoadResult ReadForWriting(TerminalInteraction& ui, core::TDatafileInfo& df) {
  fs::path chk = fs::path(df.RecFileName).replace_extension(".chk");
  std::error_code ec;
  // The exact name is tried first, and the folder is searched without regard to letter case only
  // when that fails. So "a.chk" wins over "a.CHK" when both exist.
  std::string found = fs::is_regular_file(chk, ec) ? chk.string() : std::string();
  if (found.empty()) {
    // A bare file name has an empty parent path, and the search needs a folder to look in.
    std::string folder = chk.has_parent_path() ? chk.parent_path().string() : std::string(".");
    found = core::FindFileIgnoringCase(folder, chk.filename().string());
  }
  checks::ClearChecks(df);
  // Without a check file the expected name is still stored, because RunCheck puts it in its
  // message.
  df.ChkFileName = found.empty() ? chk.string() : found;
  df.HasCheckFile = !found.empty();
  if (found.empty()) return {};
  auto& comments = checks::EnsureCheckData(df).TopComments;
  comments.emplace();
  // The mode belongs to the whole process, so the earlier value is kept and put back after the
  // load. Otherwise later reads would run in revise mode too.
  const bool revise = checks::ProcessReviseMode();
  checks::SetProcessReviseMode(true);
  checks::CheckLoadResult result = checks::LoadCheckFile(ui, df);
  checks::SetProcessReviseMode(revise);
  // Only the first comment is the stamp, the others are the user's. Left in, it would be written
  // out as an ordinary comment.
  if (df.CheckData && df.CheckData->TopComments && !df.CheckData->TopComments->empty())
    df.CheckData->TopComments->erase(df.CheckData->TopComments->begin());  // the stamp
  return result;
}

int RunCheck(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--force"}, {"--write"});
  if (!p.error.empty()) return UsageError("check", p.error);
  if (p.positional.size() != 1) return UsageError("check", "give one data file");
  const std::optional<std::string> out = p.value("--write");
  if (p.has("--write") && (!out || out->empty())) return UsageError("check", "--write needs a file name");
  TerminalInteraction ui;
  // Only the field definitions are needed: no password, no writing.
  auto df = OpenDataFileForCli(ui, p.positional[0], {.readOnly = true, .wantPassword = false});
  if (!df) return kExitFailure;

  // Both ways of reading leave the checks in df and give the same kind of result, so the tests
  // below serve both. Only a read meant for writing keeps the comments.
  checks::CheckLoadResult result = out ? ReadForWriting(ui, *df) : checks::ApplyCheckFile(ui, *df);
  if (!result.found) {
    // With HasCheckFile set the file is there but was not read, and saying that it does not exist
    // would be wrong.
    if (!df->HasCheckFile) PrintMessage(core::Format(core::GetText(22126), {df->ChkFileName}));
    return kExitFailure;
  }
  // Comes before anything is written. The writer builds the text from what was read, so checks
  // lost to an error would be missing from the new file.
  if (!result.ok || result.errorCount > 0) {
    PrintOut(UnixLines(result.errorText) + "\n");
    if (out) PrintMessage("Nothing written: the check file has errors.");
    return kExitFindings;
  }
  if (!out) {
    if (!Globals().quiet) PrintOut(df->ChkFileName + ": no errors\n");
    return kExitDone;
  }

  const std::string text = checks::CheckFileText(*df);
  // Handled before the tests on files, so "-" is never taken for a file name and needs no --force.
  if (*out == "-") {
    PrintOut(text);
    return kExitDone;
  }
  std::error_code ec;
  // Compares the files themselves, not their names, so a different spelling of the path or a link
  // to the check file is recognised too. The existence test comes first because equivalent needs
  // both files to be there.
  const bool same = fs::exists(*out, ec) && fs::equivalent(*out, df->ChkFileName, ec);
  // The --force rule also holds when OUT is the check file itself.
  if (fs::exists(*out, ec) && !p.has("--force")) {
    PrintMessage(*out + " exists; give --force to replace it.");
    return kExitFailure;
  }
  // Rewriting the check file itself keeps the previous one as ".bak".
  checks::SaveCheckResult saved = checks::SaveCheckText(*out, text, same);
  if (!saved.ok) {
    PrintMessage(saved.error);
    return kExitFailure;
  }
  if (!Globals().quiet) PrintMessage("Checks written to " + *out);
  return kExitDone;
}

REGISTER_COMMAND(Command{"check", "check REC [--write OUT [--force]]",
                         "read the check file of a data file and list its errors, or write it back",
                         "  REC            the data file; its check file is REC with \".chk\"\n"
                         "                 (found in any letter case)\n"
                         "  --write OUT    write the checks again through the check writer, as the\n"
                         "                 check editor saves them (comments kept); \"-\" writes to\n"
                         "                 stdout. Nothing is written when the check file has errors.\n"
                         "  --force        replace OUT when it exists; when OUT is the check file\n"
                         "                 itself, the previous one is kept as \".bak\"\n"
                         "  Exit status: 0 no errors (or written), 1 errors listed, 2 no check file,\n"
                         "  unreadable files or OUT not written.\n",
                         RunCheck});

}  // namespace
}  // namespace quendra::cli
