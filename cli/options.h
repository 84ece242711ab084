#pragma once
// Small helpers shared by the subcommands: option parsing, messages on stderr,
// the global switches --yes and --password-stdin.

#include <optional>
#include <string>
#include <vector>

namespace quendra::cli {

// Switches that every command understands; set by main() before a command runs.
struct GlobalOptions {
  bool yes = false;            // answer questions with Yes/OK instead of the safe default
  bool passwordStdin = false;  // read passwords from standard input, one a line
  bool quiet = false;
};
GlobalOptions& Globals();

// Splits args into options (starting with "-") and positional arguments.
// `withValue` names the options that take a value ("--label=TEXT" or "--label TEXT").
struct ParsedArgs {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for flags)
  std::string error;                                         // non-empty: bad usage
  bool has(const std::string& name) const;
  std::optional<std::string> value(const std::string& name) const;
};
ParsedArgs ParseArgs(const std::vector<std::string>& args,
                     const std::vector<std::string>& flags,
                     const std::vector<std::string>& withValue);

// A text given on the command line (a label, a filter, field names, values)
// as the Windows-1252 bytes the libraries keep: UTF-8, as terminals send it,
// is converted; other bytes are taken as Windows-1252 already. nullopt after
// a usage error naming `what` when a character has no Windows-1252 form.
std::optional<std::string> ArgumentText(const std::string& command, const std::string& what,
                                        const std::string& text);
// The same for a data file label, which also must fit its 50 characters.
std::optional<std::string> LabelArgument(const std::string& command, const std::string& text);

// Writes a message (Windows-1252 text) to stderr as UTF-8, with CR turned into a line break.
void PrintMessage(const std::string& text);
// Writes Windows-1252 text to stdout as UTF-8.
void PrintOut(const std::string& text);

// Prints "quendra-cli CMD: usage error ..." and returns kExitFailure.
int UsageError(const std::string& command, const std::string& message);

}  // namespace quendra::cli
