#pragma once
// Unpacking a ZIP archive into a folder, safely: no entry is written outside
// the folder (absolute names, ".." segments and links in the archive are
// skipped), no link already in the folder is followed, and each file is
// written under a temporary name and renamed into place only when complete.

#include <string>
#include <vector>

#include "archive/zip_progress.h"

namespace quendra::archive {

// The folder path an entry name stands for, split into its parts ("\" counts
// as a separator too; "." and empty parts dropped), or an empty list when the
// name is absolute (a leading "/" or a drive letter) or has a ".." part.
std::vector<std::string> SafeEntryPath(const std::string& entryName);

struct UnzipResult {
  ZipStatus status = ZipStatus::Failed;
  std::string error;  // what failed
  long long filesWritten = 0;
  std::vector<std::string> kept;     // existing files left as they were (entry names)
  std::vector<std::string> skipped;  // entries not restored for safety (entry names)
};

// Unpacks every entry of zipPath into folder (which must exist), recreating
// stored folders. With replaceExisting an existing file is replaced (a
// read-only one too); without it every existing file is kept and listed.
// A failure or cancel stops at once; what was restored until then stays, and
// no half-written file is left under its final name.
UnzipResult ExtractZip(const std::string& zipPath, const std::string& folder, bool replaceExisting,
                       const ZipCallbacks& callbacks);

}  // namespace quendra::archive
