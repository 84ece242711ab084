#pragma once
// Saving a check file: the text goes to a new file beside it, is flushed to
// the disk and then renamed over the check file, so the check file's name
// holds either the complete old text or the complete new one at every moment.

#include <functional>
#include <string>

#include "core/datafile.h"

namespace quendra::checks {

struct SaveCheckResult {
  bool ok = false;
  std::string error;  // the message to show when !ok (numbered texts, CR line breaks)
};

// Test hook: called with the bytes about to be written; returning false makes
// the write fail there as a full disk would. Null in normal runs.
using SaveWriteHook = std::function<bool(const std::string& bytes)>;
void SetSaveWriteHook(SaveWriteHook hook);

// Writes `text` as the file `path`. With `keepBackup` the previous file (when
// there is one) stays as `path` with its extension replaced by ".bak"; an
// older ".bak" is removed first. A failed write leaves `path` as it was and
// no work file behind.
SaveCheckResult SaveCheckText(const std::string& path, const std::string& text, bool keepBackup);

// Writes the checks of df (the check writer's text) over df.ChkFileName.
SaveCheckResult SaveCheckFile(const core::TDatafileInfo& df, bool keepBackup);

// "name.chk" -> "name.bak".
std::string BackupName(const std::string& path);

}  // namespace quendra::checks
