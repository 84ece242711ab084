#pragma once
// quendra-cli import text: the text format of the import command, which
// takes a questionnaire besides the file to import and options of its own.

#include <string>
#include <vector>

namespace quendra::cli {

// args: "text" QES TXT OUT.rec [options]. Returns the exit status.
int RunTextImport(const std::vector<std::string>& args);

// The lines of `quendra-cli import --help` about the text format.
extern const char* const kTextImportHelp;

}  // namespace quendra::cli
