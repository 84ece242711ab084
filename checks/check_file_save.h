#pragma once
// Saving a check file: the text goes to a new file beside it, is flushed to
// the disk and then renamed over the check file, so the check file's name
// holds either the complete old text or the complete new one at every moment.

#include <functional>
#include <string>

#include "core/rec/datafile.h"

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

// How a check file is stored on the disk. The reader takes a file as UTF-8
// when it starts with the byte-order mark or is valid UTF-8 with bytes above
// 127 (see core::DecodeTextFile); any other file is Windows-1252.
enum class CheckFileEncoding { Cp1252, Utf8, Utf8WithBom };

// The encoding of the check file now at `path`; Windows-1252 when there is
// none or it cannot be read.
CheckFileEncoding CheckFileEncodingOf(const std::string& path);

// The bytes of a check file holding `text` (Windows-1252) in `encoding`.
// Windows-1252 text whose bytes the reader would take for UTF-8 (C3 A9 is
// two characters in Windows-1252, one in UTF-8) is written as UTF-8 with a
// byte-order mark instead, so that it reads back as it was written.
std::string EncodeCheckText(const std::string& text, CheckFileEncoding encoding);

// Writes the checks of df (the check writer's text) over df.ChkFileName, in
// the encoding of the check file it replaces: a user's UTF-8 check file stays
// UTF-8 (with its byte-order mark when it had one).
SaveCheckResult SaveCheckFile(const core::TDatafileInfo& df, bool keepBackup);

// "name.chk" -> "name.bak".
std::string BackupName(const std::string& path);

}  // namespace quendra::checks
