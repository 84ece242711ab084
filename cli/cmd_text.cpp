// quendra-cli text: look up numbered texts, as the programs show them.

#include <iostream>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/text/texts.h"

namespace quendra::cli {
namespace {

// Prints one line for each number given: the number as typed, a tab and its text. With --lang a
// language file is loaded first, so that GetText answers from it; --dir is read only together with
// --lang.
int RunText(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {"--lang", "--dir"});
  if (!p.error.empty()) return UsageError("text", p.error);
  if (p.positional.empty()) return UsageError("text", "give one or more text numbers");
  TerminalInteraction ui;
  if (auto lang = p.value("--lang")) {
    core::LanguageSettings s;
    s.language = *lang;
    s.noLangError = true;
    core::LoadLanguage(ui, p.value("--dir").value_or("."), s);
    // The outcome of the load is taken from the error count of ui, which was created just above
    // for this run.
    if (ui.errors() > 0) return kExitFailure;
  }
  for (const auto& n : p.positional) {
    char* end = nullptr;
    long number = std::strtol(n.c_str(), &end, 10);
    // Numbers are checked as the loop reaches them: "1 x 2" prints text 1, then ends with the
    // usage error for x.
    if (n.empty() || *end != '\0') return UsageError("text", "not a text number: " + n);
    PrintOut(n + "\t" + core::GetText(static_cast<int>(number)) + "\n");
  }
  return kExitDone;
}

REGISTER_COMMAND(Command{"text", "text [--lang NAME [--dir FOLDER]] NUMBER...",
                         "print numbered texts (built-in English or a language file)",
                         "  --lang NAME    use NAME.lang.txt from FOLDER (default: this folder)\n",
                         RunText});

}  // namespace
}  // namespace quendra::cli
