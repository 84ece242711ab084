#pragma once
// Running orders: one line at a time (RunBatchLine) and a whole batch paced by
// a timer (BatchRunner). What the desktop does (start a process, open a
// document or an address, show a warning) goes through BatchPlatform, so the
// decisions here run in tests without a screen.
#include <string>
#include <vector>

#include "launcher/batch_file.h"
#include "launcher/launcher_texts.h"

namespace kaskader {

enum class StartResult { Started, Failed };

class BatchPlatform {
 public:
  virtual ~BatchPlatform() = default;
  // Starts argv[0] (an absolute path) with the other arguments in
  // `working_dir` (empty: the launcher's own). Without `wait` the program is
  // detached and outlives the launcher; with it, returns once it has ended
  // while the launcher keeps answering its window. All texts are UTF-8.
  virtual StartResult StartProgram(const std::vector<std::string>& argv, ShowMode mode, bool wait,
                                   const std::string& working_dir) = 0;
  // Opens an existing file or folder with the desktop's handler for it.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Opens a web, mail or file-transfer address with the desktop's handler.
  virtual bool OpenAddress(const std::string& address) = 0;
  // Shows a warning with an OK button and returns when it is closed.
  virtual void Warn(const std::string& text) = 0;
};

// Where a program name is looked for: a name with "/" is a path (relative to
// `working_dir` when given), any other name is searched along $PATH. Returns
// the absolute path of an executable regular file, or empty.
std::string ResolveProgram(const std::string& name, const std::string& working_dir = {});

// True when `order` begins with an address scheme that the desktop opens
// (http:, https:, mailto:, ftp:, ftps:), letter case ignored.
bool IsAddress(const std::string& order);

// Starts one line of a batch (Windows-1252 bytes). Failures are shown through
// platform.Warn: "Err Com. : " and the line, or the browser/mailer warning.
// Returns true when the order was started or opened.
bool RunBatchLine(const std::string& line, BatchPlatform& platform, Language language);

// Starts a command line (UTF-8): a program with its arguments, a shortcut
// (.desktop file) or a document. Returns 0 when started, non-zero when not.
int ExecuteCommand(const std::string& command_line, ShowMode mode, bool wait,
                   BatchPlatform& platform, const std::string& working_dir = {});

// Runs a shortcut's program or address. Returns 0 when started.
int ExecuteShortcut(const std::string& path, ShowMode mode, bool wait, BatchPlatform& platform);

// Paces a batch run: each Tick() (every 100 ms) lowers a countdown, and when it
// falls below zero the next line is run and the countdown re-armed, so orders
// start about 0.6 s apart and the window stays responsive in between.
class BatchRunner {
 public:
  static constexpr int kCountdown = 5;

  BatchRunner(std::vector<std::string> lines, BatchPlatform& platform, Language language);

  // One timer step. Returns true while the run goes on, false once the line
  // after the last has been reached (then the after-run action applies).
  bool Tick();

  // Stops the run: the next Tick() reports the end without running more.
  void Stop() { stopped_ = true; }

  bool running() const { return !stopped_ && next_ <= lines_.size(); }
  size_t next_line() const { return next_; }

 private:
  std::vector<std::string> lines_;
  BatchPlatform& platform_;
  Language language_;
  size_t next_ = 0;
  int countdown_ = kCountdown;
  bool stopped_ = false;
};

}  // namespace kaskader
