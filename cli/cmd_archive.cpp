// quendra-cli archive: pack a folder, its program files or one file into a
// zip archive, optionally encrypted into a ".key" file; restore (decrypt
// and/or unpack) such an archive into a folder.

#include <ctime>
#include <filesystem>

#include "archive/archive_commands.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/text/codepage.h"

namespace quendra::cli {
namespace {

namespace fs = std::filesystem;

// Compares the last four characters without regard to ASCII letter case, so "data.KEY" matches.
// The length test comes first because substr would otherwise get a start position that has wrapped
// around.
bool EndsWithKey(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".key";
}

// Tells whether the bytes follow the UTF-8 pattern of lead and continuation bytes. Plain ASCII and
// the empty string pass. The two bytes C3 A9 pass, since C3 announces one more byte and A9 is a
// continuation byte. A word ending in the single Windows-1252 byte E9 fails, since E9 announces
// two more bytes that are not there.
bool IsUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    // Ends the test when the lead byte is impossible or the sequence would run past the end. The
    // loop below relies on this to stay inside the string.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Passwords are Windows-1252 bytes, as the window makes them from what is typed.
core::SecretString AsArchivePassword(const core::SecretString& typed) {
  // Bytes that are not UTF-8 are taken to be in the archive's character set already and pass
  // unchanged. Converting them would alter the password.
  if (IsUtf8(typed.str())) return core::SecretString(core::Utf8ToCp1252(typed.str()));
  return typed;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The tm fields count years from 1900 and months from 0, so March 2024 is held as 124 and 2.
  return archive::ArchiveDateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Builds the request from the options, asks for a password if one is needed, and only then has the
// request checked and carried out. The steps depend on each other: the kind of source and the
// encryption choice shape the default archive name, and the password question shows the name of
// the output file.
int RunCreate(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--program-files", "--no-subfolders", "--encrypt"}, {});
  if (!p.error.empty()) return UsageError("archive create", p.error);
  if (p.positional.empty() || p.positional.size() > 2)
    return UsageError("archive create",
                      "give the folder or file to archive and optionally the archive");

  archive::CreateArchiveRequest request;
  request.source = p.positional[0];
  std::error_code ec;
  // A source that is missing or cannot be examined gives false here and goes on as a folder.
  const bool singleFile = fs::is_regular_file(request.source, ec);
  if (singleFile && p.has("--program-files"))
    return UsageError("archive create", "--program-files needs a folder");
  request.include = singleFile                 ? archive::ArchiveSource::SingleFile
                    : p.has("--program-files") ? archive::ArchiveSource::ProgramFiles
                                               : archive::ArchiveSource::Folder;
  request.subfolders = !p.has("--no-subfolders");
  request.encrypt = p.has("--encrypt");
  std::string out =
      p.positional.size() > 1
          ? p.positional[1]
          : archive::DefaultArchiveName(request.source, singleFile, request.encrypt, Today());
  // RunRestore decides by the ending whether to decrypt, so a plain zip named .key would be taken
  // for an encrypted one.
  if (EndsWithKey(out) && !request.encrypt)
    return UsageError("archive create", "a .key archive is an encrypted one: add --encrypt");
  request.archiveName = archive::CompleteArchiveName(out);

  TerminalInteraction ui;
  if (request.encrypt) {
    core::PasswordRequest ask;
    ask.mode = core::PasswordRequest::Mode::New;
    // Needs archiveName and encrypt to be set already, since the name is worked out from the
    // request.
    ask.fileName = archive::CreateOutputName(request);
    auto password = ui.askPassword(ask);
    if (!password) return kExitFailure;
    request.password = AsArchivePassword(*password);
    // The request wants the password twice, but Mode::New has already had it repeated at the
    // terminal, so the same value fills both.
    request.passwordAgain = request.password;
    // Converts the password back and compares it with what was typed. A character that
    // Windows-1252 lacks does not survive the round trip, and the archive would otherwise be
    // locked with a password other than the one the user knows. Input that was not UTF-8 skips
    // this, as it was never converted.
    if (IsUtf8(password->str()) && core::Cp1252ToUtf8(request.password.str()) != password->str()) {
      PrintMessage(std::string("error: ") + archive::kPasswordCharacterSetMessage);
      return kExitFailure;
    }
  }
  if (archive::CheckCreateRequest(ui, request) != archive::ArchiveField::None) return kExitFailure;
  const archive::CreateArchiveResult r = archive::CreateArchive(ui, request);
  if (r.status == archive::ArchiveStatus::Cancelled) PrintMessage("Cancelled: no archive written.");
  // A cancelled run also exits as a failure, since no archive was written.
  return r.status == archive::ArchiveStatus::Done ? kExitDone : kExitFailure;
}

int RunRestore(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--replace", "--decrypt-only", "--no-decrypt"}, {});
  if (!p.error.empty()) return UsageError("archive restore", p.error);
  archive::RestoreArchiveRequest request;
  request.unzip = !p.has("--decrypt-only");
  // Decrypting alone needs no folder, so the number of names depends on the option. The later use
  // of positional[1] relies on this count.
  const std::size_t wanted = request.unzip ? 2 : 1;
  if (p.positional.size() != wanted)
    return UsageError("archive restore", request.unzip
                                             ? "give the archive and the folder to restore in"
                                             : "give only the archive to decrypt");
  // Together the two options would leave nothing to do, neither decrypting nor unpacking.
  if (p.has("--decrypt-only") && p.has("--no-decrypt"))
    return UsageError("archive restore", "--decrypt-only and --no-decrypt exclude each other");
  request.archiveName = p.positional[0];
  // By default the ending decides: "a.key" is decrypted and "a.zip" is not. With --decrypt-only
  // the file is decrypted whatever its name, and --no-decrypt overrides a .key ending.
  request.decrypt = !p.has("--no-decrypt") && (EndsWithKey(request.archiveName) || !request.unzip);
  if (request.unzip) request.folder = p.positional[1];
  request.replaceExisting = p.has("--replace");

  TerminalInteraction ui;
  if (request.decrypt) {
    core::PasswordRequest ask;
    ask.fileName = request.archiveName;
    auto password = ui.askPassword(ask);
    if (!password) return kExitFailure;
    request.password = AsArchivePassword(*password);
  }
  if (archive::CheckRestoreRequest(ui, request) != archive::ArchiveField::None) return kExitFailure;
  const archive::RestoreArchiveResult r = archive::RestoreArchive(ui, request);
  // The report is printed before the status is looked at, so files that were kept are also listed
  // when the run was cancelled or failed.
  const std::string report = archive::KeptFilesReport(r);
  if (!report.empty()) PrintMessage("warning: " + report);
  if (r.status == archive::ArchiveStatus::Cancelled) {
    PrintMessage("Cancelled.");
    return kExitFailure;
  }
  if (r.status != archive::ArchiveStatus::Done) return kExitFailure;
  // A completed restore with something to report exits as findings, so a script can tell it from a
  // full one.
  return report.empty() ? kExitDone : kExitFindings;
}

// Takes the first argument as the action and passes on the rest, so that each action parses its
// own set of options.
int RunArchive(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("archive", "give create or restore");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "create") return RunCreate(rest);
  if (args[0] == "restore") return RunRestore(rest);
  return UsageError("archive", "unknown action '" + args[0] + "': give create or restore");
}

REGISTER_COMMAND(Command{
    "archive",
    "archive create [--program-files] [--no-subfolders] [--encrypt] SRC [OUT]\n"
    "       quendra-cli archive restore [--replace] [--no-decrypt] FILE DIR\n"
    "       quendra-cli archive restore --decrypt-only FILE.key",
    "pack files into a zip archive (optionally encrypted) or restore one",
    "  create SRC [OUT]  pack the folder SRC (with its subfolders) or the file SRC\n"
    "                    into the zip archive OUT (default: SRC_<date>.zip beside it;\n"
    "                    .zip is added to a name without extension)\n"
    "  --program-files   only the program's files (*.rec *.qes *.chk *.not *.log *.inc *.audit)\n"
    "  --no-subfolders   only the files directly in SRC\n"
    "  --encrypt         encrypt with a password into OUT.key (\".key\" is added)\n"
    "  restore FILE DIR  decrypt FILE when it ends in .key, then unpack it into DIR\n"
    "                    (made when missing). Entries that would land outside DIR,\n"
    "                    and links, are never restored; they are listed.\n"
    "  --replace         replace existing files (default: keep them and list them)\n"
    "  --no-decrypt      unpack FILE as a plain zip archive whatever its name\n"
    "  --decrypt-only    only decrypt FILE.key into FILE (without .key)\n"
    "  Passwords are typed at the terminal, unseen (a new one twice), or come from\n"
    "  standard input with --password-stdin (one line); blanks around them are\n"
    "  ignored; never from an argument. An existing archive is replaced only with --yes.\n"
    "  Exit: 0 done, 1 restored but files were kept or entries skipped (listed),\n"
    "  2 failed, cancelled or wrong password.\n",
    RunArchive});

}  // namespace
}  // namespace quendra::cli
