// quendra-cli: the batch work of Quendra from the command line.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"

namespace quendra::cli {

namespace {

// A function-local static is built on first use, so a RegisterCommand call made while another
// source file's statics are being set up finds a finished vector, whatever the order of that
// set-up.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

void PrintUsage(std::ostream& out) {
  out << "Usage: quendra-cli [--yes] [--password-stdin] COMMAND [ARGS...]\n"
         "       quendra-cli COMMAND --help\n\n"
         "Data files for keying in and validating survey and study data.\n\n"
         "Commands:\n";
  // A copy is sorted, so Commands() keeps the order of registration.
  std::vector<Command> sorted = Registry();
  std::sort(sorted.begin(), sorted.end(),
            [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });
  for (const auto& c : sorted) {
    std::string u = c.usage;
    // Lines the summaries up: a usage of 20 characters gets 8 spaces, one of 28 or more a single
    // space. The test comes first because 28 - u.size() is unsigned and would wrap for a longer
    // usage.
    out << "  " << u << std::string(u.size() < 28 ? 28 - u.size() : 1, ' ') << c.summary << "\n";
  }
  out << "\nGlobal options:\n"
         "  --yes             answer questions with Yes (default: the safe answer, usually No)\n"
         "  --password-stdin  read passwords from standard input, one a line (without it\n"
         "                    they are typed at the terminal, unseen; a new one twice)\n"
         "  --help            show this help; --version shows the version\n\n"
         "Exit status: 0 done, 1 findings (bad values, differences, check errors), 2 failure.\n";
}

}  // namespace

void RegisterCommand(const Command& command) { Registry().push_back(command); }
const std::vector<Command>& Commands() { return Registry(); }

}  // namespace quendra::cli

int main(int argc, char** argv) {
  using namespace quendra::cli;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t i = 0;
  // Reads the switches before the command name and leaves i at the first word that is not one. An
  // empty argument also stops the loop and is then looked up as a name.
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--yes" || a == "-y") {
      Globals().yes = true;
    } else if (a == "--password-stdin") {
      Globals().passwordStdin = true;
    } else if (a == "--help" || a == "-h" || a == "help") {
      PrintUsage(std::cout);
      return kExitDone;
    } else if (a == "--version") {
      std::cout << "quendra-cli 3.02\n";
      return kExitDone;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "quendra-cli: unknown option " << a << "\n";
      PrintUsage(std::cerr);
      return kExitFailure;
    } else {
      break;
    }
  }
  if (i >= args.size()) {
    PrintUsage(std::cerr);
    return kExitFailure;
  }
  const std::string name = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  for (const auto& c : Commands()) {
    if (name != c.name) continue;
    // Tested before the command runs, so --help among its arguments explains the command and does
    // not start it.
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
      std::cout << "Usage: quendra-cli " << c.usage << "\n\n" << c.summary << "\n";
      if (c.help && *c.help) {
        std::string help = c.help;
        std::cout << "\n" << help << (help.back() == '\n' ? "" : "\n");
      }
      return kExitDone;
    }
    // Global switches may also follow the command name.
    std::vector<std::string> own;
    // The switches are taken out here, so the command gets only its own arguments. The short -y
    // counts only before the command name; after it, it is passed on.
    for (const auto& a : rest) {
      if (a == "--yes") Globals().yes = true;
      else if (a == "--password-stdin") Globals().passwordStdin = true;
      else own.push_back(a);
    }
    // Until here Ctrl+C ends the process as usual; from now on it only sets a flag, which a
    // command has to poll.
    InstallInterruptHandler();
    try {
      return c.run(own);
    } catch (const std::exception& e) {
      std::cerr << "quendra-cli " << name << ": " << e.what() << "\n";
      return kExitFailure;
    }
  }
  std::cerr << "quendra-cli: unknown command '" << name << "'\n";
  PrintUsage(std::cerr);
  return kExitFailure;
}
