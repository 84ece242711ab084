#include "core/files/drive.h"

#include <unistd.h>

#include <filesystem>

namespace quendra::core {

bool DriveReady(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return false;
  // Entering a folder needs search permission; a removed medium fails here.
  return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace quendra::core
