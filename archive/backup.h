#pragma once
// Backups of data files: a data file and its companion files copied into a
// folder (the Backup command), and the list backup that BACKUP in a check
// file runs when the data form closes, keeping relative subfolders.
//
// Every copy is written under a temporary name beside its target, flushed,
// compared with its source and only then renamed over the target: a failed
// or interrupted copy leaves the old copy (and always the source) as it was.

#include <functional>
#include <string>
#include <vector>

#include "core/interaction.h"

namespace quendra::archive {

// The files one data file brings to a backup, as existing paths: the data
// file, then its .chk, .qes, .not and .eix companions (each found in any
// letter case beside it, and only when it exists).
std::vector<std::string> BackupFilesOf(const std::string& recPath);

// Copies `source` to `target` byte for byte (pieces of 8192 bytes), replacing
// an existing target only once the whole copy is written and verified.
// Throws ArchiveError (text 21516 style, naming the file) on failure.
void CopyFileVerified(const std::string& source, const std::string& target);

// What to do with an existing target: ask (Yes, No, All), always replace,
// never replace.
enum class Overwrite { Ask, Always, Never };

struct BackupResult {
  bool done = false;                 // every file was copied or deliberately skipped
  std::vector<std::string> copied;   // target paths
  std::vector<std::string> skipped;  // targets that existed and were kept
  std::string error;                 // the failure shown, when not done
};

// Why a Backup command request cannot run, as the message to show (21506,
// 20110, 21508 or 21510, in that order), or "" when it can.
std::string BackupRequestError(const std::string& recPath, const std::string& destDir);

// The Backup command: copies `recPath` and its companions into `destDir`
// (which must exist), asking before an existing copy is replaced (text
// 21500; All replaces the rest without asking). Validation failures (21506,
// 20110, 21508, 21510) and copy failures are shown through `ui`; files copied
// before a failure stay. Reports 21502 when done.
BackupResult BackupDatafile(core::Interaction& ui, const std::string& recPath, const std::string& destDir,
                            Overwrite overwrite = Overwrite::Ask);

// The list backup: item 0 the destination folder (created with its parents
// when missing), item 1 the data file, then related data files. Each item
// and its companions go to the destination plus the item's folder relative
// to the folder of item 1 (directly into the destination when the item lies
// outside it), replacing what is there. Shows 21514 first and 21502 when
// done; a failure shows 21516 and 21520 and copies nothing more. True when done.
bool BackupToFolder(core::Interaction& ui, const std::vector<std::string>& list);

// Tests: called before each piece is written; returning true makes that
// write fail as a full disk would. Null: no fault.
void SetBackupWriteFault(std::function<bool()> fault);

}  // namespace quendra::archive
