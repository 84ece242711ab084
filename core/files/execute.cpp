/*
 * Opens documents and addresses through the desktop and runs other names as programs, with
 * IsDocument making the choice. One static exit code outlives the call: ExecuteFile resets it
 * first and sets it again after a program it started and waited for.
 */
#include "core/files/execute.h"

#include <unistd.h>

#include <filesystem>

namespace quendra::core {

namespace {

int& LastCode() {
  static int code = -1;
  return code;
}

bool IsDocument(const std::string& file) {
  if (file.find("://") != std::string::npos) return true;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;  // left to the program search path
  // Tested before access(), since a folder's search permission would make it look like a program.
  if (std::filesystem::is_directory(file, ec)) return true;
  return ::access(file.c_str(), X_OK) != 0;
}

}  // namespace

ExecuteResult ExecuteFile(PlatformServices& services, const std::string& file,
                          const std::vector<std::string>& parameters, bool hide, bool wait) {
  LastCode() = -1;
  ExecuteResult result;
  if (file.empty()) return result;
  if (IsDocument(file)) {
    result.success = services.openDocument(file);
    return result;
  }
  RunResult run = services.runProgram(file, parameters, hide, wait);
  result.success = run.started;
  if (run.started && wait) {
    result.exitCode = run.exitCode;
    LastCode() = run.exitCode;
  }
  return result;
}

int LastExitCode() {
  return LastCode();
}

}  // namespace quendra::core
