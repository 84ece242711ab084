#pragma once
// Subcommands of quendra-cli. Each command file registers itself with
// REGISTER_COMMAND; main() finds it by name.

#include <string>
#include <vector>

namespace quendra::cli {

// Exit codes shared by every command.
constexpr int kExitDone = 0;
constexpr int kExitFindings = 1;  // bad values, differences, check errors
constexpr int kExitFailure = 2;

struct Command {
  const char* name;
  const char* usage;    // e.g. "info REC"
  const char* summary;  // one line for the list of commands
  const char* help;     // the rest of --help: arguments and options
  int (*run)(const std::vector<std::string>& args);
};

void RegisterCommand(const Command& command);
const std::vector<Command>& Commands();

struct CommandRegistrar {
  explicit CommandRegistrar(const Command& c) { RegisterCommand(c); }
};

#define QUENDRA_CONCAT2(a, b) a##b
#define QUENDRA_CONCAT(a, b) QUENDRA_CONCAT2(a, b)
#define REGISTER_COMMAND(...) \
  static ::quendra::cli::CommandRegistrar QUENDRA_CONCAT(registrar_, __LINE__)(__VA_ARGS__)

}  // namespace quendra::cli
