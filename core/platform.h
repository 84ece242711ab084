#pragma once
// Services of the desktop that the libraries may need: starting a program and
// opening a document with the desktop's default viewer. The Qt program
// provides them; the command-line program and tests provide their own.

#include <string>
#include <vector>

namespace quendra::core {

struct RunResult {
  bool started = false;
  int exitCode = -1;  // -1 unless the program was waited for and ended normally
};

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  // Starts `program` with an argument list (never through a shell).
  virtual RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                               bool hidden, bool wait) = 0;
  // Opens a document or address with the desktop's default application.
  virtual bool openDocument(const std::string& pathOrUrl) = 0;
};

}  // namespace quendra::core
