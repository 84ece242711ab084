#pragma once
// Whether a drive or mount is usable before a backup is written to it.

#include <string>

namespace quendra::core {

// True when the folder `path` (a folder, a mount point or a drive root)
// exists and can be entered. Never asks the user anything.
bool DriveReady(const std::string& path);

}  // namespace quendra::core
