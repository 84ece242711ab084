#pragma once
// Desktop services for the libraries: starting programs and opening documents.

#include "core/platform.h"

namespace quendra::app {

class QtPlatform : public core::PlatformServices {
 public:
  // Starts `program` with `args` as separate arguments, never through a shell.
  // `hidden` has no meaning for Linux programs and is ignored. With `wait` the
  // call returns when the program ends, with its exit code (-1 on a crash).
  core::RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                             bool hidden, bool wait) override;
  // Opens a file with the desktop's default application, or an address
  // (http, https, mailto) in the browser or mail program.
  bool openDocument(const std::string& pathOrUrl) override;
};

}  // namespace quendra::app
