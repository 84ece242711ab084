#include "launcher/batch_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/command_split.h"
#include "launcher/cp1252.h"
#include "launcher/desktop_entry.h"

namespace kaskader {
namespace fs = std::filesystem;
namespace {

// Shortcuts may name shortcuts; a loop of them stops here.
constexpr int kMaxShortcutDepth = 4;

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string Absolute(const std::string& path, const std::string& working_dir) {
  fs::path p(path);
  if (p.is_relative() && !working_dir.empty()) p = fs::path(working_dir) / p;
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  return ec ? path : abs.lexically_normal().string();
}

bool IsShortcut(const std::string& path) {
  return EndsWithNoCase(path, ".desktop");
}

// A command line that is one path in quotes names that path.
std::string Unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

int ExecuteShortcutAt(const std::string& path, ShowMode mode, bool wait, BatchPlatform& platform,
                      int depth);

int ExecuteCommandAt(const std::string& command_line, ShowMode mode, bool wait,
                     BatchPlatform& platform, const std::string& working_dir, int depth) {
  const std::string line = Trim(command_line);
  if (line.empty()) return 1;
  const std::string whole = Absolute(Unquoted(line), working_dir);

  // A shortcut is a text file: never hand it to the system as a program.
  if (IsShortcut(whole) && Exists(whole)) {
    return ExecuteShortcutAt(whole, mode, wait, platform, depth);
  }

  // A program path with blanks, written without quotes, is still that program.
  // A bare name is looked for along $PATH only, never in the current folder.
  const bool is_path = Unquoted(line).find('/') != std::string::npos;
  if (is_path && IsExecutableFile(whole)) {
    return platform.StartProgram({whole}, mode, wait, working_dir) == StartResult::Started ? 0 : 1;
  }
  std::vector<std::string> argv = SplitCommandLine(line);
  if (!argv.empty()) {
    const std::string program = ResolveProgram(argv[0], working_dir);
    if (!program.empty()) {
      argv[0] = program;
      if (platform.StartProgram(argv, mode, wait, working_dir) == StartResult::Started) return 0;
    } else if (argv.size() > 1 && IsShortcut(argv[0])) {
      const std::string shortcut = Absolute(argv[0], working_dir);
      if (Exists(shortcut)) return ExecuteShortcutAt(shortcut, mode, wait, platform, depth);
    }
  }

  // Not a program: a document opened by the program the desktop gives it.
  // (A program that was not started is not handed on to be opened instead.)
  if (Exists(whole) && !IsExecutableFile(whole) && platform.OpenDocument(whole)) return 0;
  return 1;
}

int ExecuteShortcutAt(const std::string& path, ShowMode mode, bool wait, BatchPlatform& platform,
                      int depth) {
  if (depth >= kMaxShortcutDepth) return 1;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  std::ostringstream text;
  text << in.rdbuf();
  const auto entry = ParseDesktopEntry(text.str(), path);
  if (!entry) return 1;
  if (entry->argv.empty()) {
    if (IsAddress(entry->url)) return platform.OpenAddress(entry->url) ? 0 : 1;
    const std::string target =
        StartsWithNoCase(entry->url, "file://") ? entry->url.substr(7) : entry->url;
    return Exists(target) && platform.OpenDocument(target) ? 0 : 1;
  }
  std::vector<std::string> argv = entry->argv;
  const std::string program = ResolveProgram(argv[0], entry->working_dir);
  if (program.empty()) return 1;
  argv[0] = program;
  // The shortcut's folder, or the program's own when that folder is gone.
  std::string dir = entry->working_dir;
  struct stat st {};
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    dir = fs::path(program).parent_path().string();
  }
  return platform.StartProgram(argv, mode, wait, dir) == StartResult::Started ? 0 : 1;
}

}  // namespace

std::string ResolveProgram(const std::string& name, const std::string& working_dir) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) {
    const std::string path = Absolute(name, working_dir);
    return IsExecutableFile(path) ? path : std::string();
  }
  const char* path_env = std::getenv("PATH");
  std::string_view dirs = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    // An empty entry would mean the current folder: not searched.
    if (!dir.empty() && dir[0] == '/') {
      const std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return {};
}

bool IsAddress(const std::string& order) {
  for (const char* scheme : {"http:", "https:", "mailto:", "ftp:", "ftps:"}) {
    if (StartsWithNoCase(order, scheme)) return true;
  }
  return false;
}

int ExecuteCommand(const std::string& command_line, ShowMode mode, bool wait,
                   BatchPlatform& platform, const std::string& working_dir) {
  return ExecuteCommandAt(command_line, mode, wait, platform, working_dir, 0);
}

int ExecuteShortcut(const std::string& path, ShowMode mode, bool wait, BatchPlatform& platform) {
  return ExecuteShortcutAt(path, mode, wait, platform, 0);
}

bool RunBatchLine(const std::string& line, BatchPlatform& platform, Language language) {
  const BatchLine parsed = ParseBatchLine(line);
  const std::string order = Cp1252ToUtf8(parsed.order);
  const std::string warning = Text(Txt::ErrCom, language) + Cp1252ToUtf8(line);

  if (IsAddress(Trim(order))) {
    if (platform.OpenAddress(Trim(order))) return true;
    platform.Warn(Text(Txt::BrowserNotFound, language));
    return false;
  }
  if (parsed.has_prefix) {
    if (ExecuteCommand(order, parsed.mode, parsed.wait, platform) == 0) return true;
    platform.Warn(warning);
    return false;
  }
  // A bare order is opened as the desktop would open it: a program runs, a
  // shortcut starts its program, anything else goes to its handler.
  const std::string whole = Absolute(Unquoted(Trim(order)), {});
  if (!Trim(order).empty() && Exists(whole) && !IsExecutableFile(whole) && !IsShortcut(whole)) {
    if (platform.OpenDocument(whole)) return true;
  } else if (ExecuteCommand(order, ShowMode::Normal, false, platform) == 0) {
    return true;
  }
  platform.Warn(warning);
  return false;
}

BatchRunner::BatchRunner(std::vector<std::string> lines, BatchPlatform& platform, Language language)
    : lines_(std::move(lines)), platform_(platform), language_(language) {}

bool BatchRunner::Tick() {
  if (stopped_) return false;
  if (--countdown_ >= 0) return true;
  if (next_ >= lines_.size()) {
    next_ = lines_.size() + 1;
    return false;
  }
  const std::string& line = lines_[next_];
  ++next_;
  if (!Trim(line).empty()) RunBatchLine(line, platform_, language_);
  countdown_ = kCountdown;
  return !stopped_;
}

}  // namespace kaskader
