#pragma once
// Create archive and Restore archive: the checks of their windows, the work
// (pack and encrypt; decrypt and unpack) and the messages. The window and the
// command line fill a request, check it, and run it.

#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "core/crypto/secret.h"
#include "core/interaction.h"

namespace quendra::archive {

enum class ArchiveStatus { Done, Cancelled, Failed };

struct CreateArchiveRequest {
  std::string source;  // the folder, or the file with ArchiveSource::SingleFile
  ArchiveSource include = ArchiveSource::Folder;
  bool subfolders = true;   // ignored for a single file
  std::string archiveName;  // the name given ("…zip", or "…key" when encrypting)
  bool encrypt = false;
  core::SecretString password;
  core::SecretString passwordAgain;
};

// Archive passwords are single-byte (Windows-1252) text. A typed password
// with characters outside it would silently lose them, so the window and the
// command line refuse it with this message before creating an archive.
constexpr const char* kPasswordCharacterSetMessage =
    "The password may only hold Western European letters, digits and signs "
    "(the Windows-1252 character set).";

// The box a failed check points at.
enum class ArchiveField { None, Source, ArchiveName, Password, Folder };

// Checks a create request in the window's order, showing the first failure as
// an error: the source (22114 / 24328), the archive name (24330), its folder
// (21512), the overwrite question for an existing output (anything but Yes
// fails), and with encryption the passwords (trimmed in the request; 24332,
// 9026). Returns the box to correct, or None when the request may run.
ArchiveField CheckCreateRequest(core::Interaction& ui, CreateArchiveRequest& request);

// The file Create archive writes: the archive name, with ".key" added when
// encrypting and the name does not end in ".key" already (any letter case).
std::string CreateOutputName(const CreateArchiveRequest& request);

struct CreateArchiveResult {
  ArchiveStatus status = ArchiveStatus::Failed;
  std::string outputName;
  std::size_t files = 0;
};

// Packs (and encrypts) as checked above, with the progress window (9200) and
// the cancel flag; errors 24300-24306 and the result message 24308-24312 are
// shown here; a cancel shows nothing. The plain archive of an encrypted run is
// a work file that never takes a user's name; nothing is left half-written
// under the output name.
CreateArchiveResult CreateArchive(core::Interaction& ui, const CreateArchiveRequest& request);

// The proposed archive name: the base (the source as typed, or a single
// file's path without its extension), "_", dateText, ".zip", and ".key" when
// encrypting. dateText is the day in the "dmmmyyyy" form (e.g. "7Mar2026").
std::string DefaultArchiveName(const std::string& source, bool singleFile, bool encrypt,
                               const std::string& dateText);
// "dmmmyyyy" with English month abbreviations, for callers without a locale.
std::string ArchiveDateText(int year, int month, int day);

// A typed archive name completed: ".zip" added when it has no extension, then
// made absolute.
std::string CompleteArchiveName(const std::string& name);

struct RestoreArchiveRequest {
  std::string archiveName;  // a ".key" file to decrypt, or a ZIP archive
  bool decrypt = true;
  core::SecretString password;
  bool unzip = true;
  std::string folder;  // where to unpack
  bool replaceExisting = false;
};

// Checks a restore request in the window's order: the archive exists (22114),
// a password is given to decrypt (24326; trimmed as when creating), the folder
// exists or is created with its parents (21512). Returns the box to correct.
ArchiveField CheckRestoreRequest(core::Interaction& ui, RestoreArchiveRequest& request);

struct RestoreArchiveResult {
  ArchiveStatus status = ArchiveStatus::Failed;
  std::string decryptedName;         // the decrypted archive, when one was kept
  std::vector<std::string> kept;     // existing files that were not replaced
  std::vector<std::string> skipped;  // entries not restored because they lead outside or are links
  long long filesWritten = 0;
};

// The archive a ".key" file decrypts to: its name without the last 4 characters.
std::string DecryptedName(const std::string& archiveName);

// Decrypts and/or unpacks as checked above. A wrong password (9020) writes
// nothing; decrypting alone asks before it replaces an existing archive;
// when unpacking follows, the decrypted archive is a work file removed after
// a successful unpack (kept under its own name after a failed one, unless
// that name is taken). Errors 22104, 22348, 24314, 24316 and the result
// message 24318-24324 are shown here; a cancel shows nothing.
RestoreArchiveResult RestoreArchive(core::Interaction& ui, const RestoreArchiveRequest& request);

// The text that lists kept files (and entries skipped for safety) after a
// restore; empty when there is nothing to list.
std::string KeptFilesReport(const RestoreArchiveResult& result);

}  // namespace quendra::archive
