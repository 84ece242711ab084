#pragma once
// Starting other programs and opening documents for the EXECUTE command.

#include <string>
#include <vector>

#include "core/platform.h"

namespace quendra::core {

struct ExecuteResult {
  bool success = false;
  int exitCode = -1;  // -1 unless the program was waited for and ended normally
};

// Starts `file` with `parameters` (an argument list, never a shell command
// line), shown normally or hidden. A program (an executable file, or a name
// that is not an existing file) is started through services.runProgram; any
// other existing file or an address ("scheme://...") is opened with the
// desktop's default application, which cannot be waited for. When `wait` is
// set the call returns when the program has ended and LastExitCode() holds
// its exit code. Every call first sets LastExitCode() to -1.
ExecuteResult ExecuteFile(PlatformServices& services, const std::string& file,
                          const std::vector<std::string>& parameters, bool hide, bool wait);

// The exit code of the program last waited for by ExecuteFile; -1 until one ended.
int LastExitCode();

}  // namespace quendra::core
