// quendra-cli import: read a file of another program into a new data file.

#include <filesystem>
#include <string>

#include "cli/command.h"
#include "cli/import_native.h"
#include "cli/import_text.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/text/texts.h"
#include "exchange/dbase/dbase_reader.h"
#include "exchange/stata/stata_reader.h"

namespace quendra::cli {
namespace {

// Converts a file of another program into a new data file by choosing a reader from a table.
// RunImport hands the text format to RunTextImport before any parsing; for the rest it looks up
// the kFormats entry, checks the file names and calls the entry's function with the parsed
// arguments. That function copies positionals 1 and 2 into its reader's request and reduces the
// reader's status to an exit code. RunImport may still append ".rec" to positional 2, so it has to
// finish with the arguments before it calls the function.
int ImportStata(const ParsedArgs& p, TerminalInteraction& ui, int nameCase) {
  exchange::StataImportRequest request;
  request.stataFile = p.positional[1];
  request.dataFile = p.positional[2];
  request.nameCase = nameCase;
  const exchange::StataImportResult result = exchange::ImportStataFile(ui, request);
  switch (result.status) {
    case exchange::StataImportStatus::Imported: return kExitDone;
    default: return kExitFailure;
  }
}

// Unlike the other formats this one also reads --dates, and a bad style returns before the reader
// is started. When the option is absent, request.dates keeps the value a new DBaseImportRequest
// has. Each style has two spellings, so "dmy" and "european" select the same one; the comparison
// is exact, so "DMY" is refused.
int ImportDBase(const ParsedArgs& p, TerminalInteraction& ui, int nameCase) {
  exchange::DBaseImportRequest request;
  request.dbaseFile = p.positional[1];
  request.dataFile = p.positional[2];
  request.nameCase = nameCase;
  if (auto d = p.value("--dates")) {
    if (*d == "european" || *d == "dmy") request.dates = exchange::DBaseDateStyle::European;
    else if (*d == "american" || *d == "mdy") request.dates = exchange::DBaseDateStyle::American;
    else if (*d == "reverse" || *d == "ymd") request.dates = exchange::DBaseDateStyle::Reverse;
    else return UsageError("import", "--dates is european (dd/mm/yyyy), american (mm/dd/yyyy) or reverse (yyyy/mm/dd)");
  }
  const exchange::DBaseImportResult result = exchange::ImportDBaseFile(ui, request);
  return result.status == exchange::DBaseImportStatus::Imported ? kExitDone : kExitFailure;
}

// One entry per format; each takes the parsed arguments (format, input, output).
struct ImportFormat {
  // Compared exactly with the first positional argument, and listed in table order in the message
  // for an unknown format.
  const char* name;
  // Holds the dot as well, because LowerExtension returns the extension with it.
  const char* inputExtension;  // lower case
  // Runs only after RunImport has found exactly three positionals and accepted both extensions;
  // the result is the exit status of the command.
  int (*run)(const ParsedArgs& p, TerminalInteraction& ui, int nameCase);
};
// Two entries share ".dta", so the extension cannot select the format: the name typed by the user
// does, and the extension is only checked against it afterwards.
constexpr ImportFormat kFormats[] = {
    {"stata", ".dta", ImportStata},
    {"dbase", ".dbf", ImportDBase},
    {"sav", ".sav", ImportSav},
    {"dta118", ".dta", ImportDta118},
};

// Folds ASCII letters only, whatever the locale: for "Data.DTA" the extension is ".DTA", 'D' is 68
// and becomes 100, 'd', and the result is ".dta". A path without an extension gives an empty
// string.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return ext;
}

int RunImport(const std::vector<std::string>& args) {
  // Text takes a questionnaire besides the file and options of its own.
  if (!args.empty() && args[0] == "text") return RunTextImport(args);
  ParsedArgs p = ParseArgs(args, {}, {"--name-case", "--dates"});
  if (!p.error.empty()) return UsageError("import", p.error);
  if (p.positional.size() != 3) return UsageError("import", "give a format, the file to import and a new data file");
  // Points into the constant table, so it stays valid after the loop; null means that no entry
  // matched.
  const ImportFormat* format = nullptr;
  std::string names;
  // Runs to the end even after a match, so that names is complete for the error message: "stata,
  // dbase, sav, dta118".
  for (const auto& f : kFormats) {
    if (p.positional[0] == f.name) format = &f;
    names += names.empty() ? f.name : std::string(", ") + f.name;
  }
  if (!format) return UsageError("import", "unknown format " + p.positional[0] + " (" + names + ")");
  // The name is wrapped in a std::string so that the characters are compared and not two pointers.
  if (p.has("--dates") && std::string(format->name) != "dbase") return UsageError("import", "--dates is for dbase");
  // The readers get the case as a number: 0 upper, 1 lower, 2 as is. Upper applies when the option
  // is absent.
  int nameCase = 0;
  if (auto c = p.value("--name-case")) {
    if (*c == "upper") nameCase = 0;
    else if (*c == "lower") nameCase = 1;
    else if (*c == "asis") nameCase = 2;
    else return UsageError("import", "--name-case is upper, lower or asis");
  }

  const std::string& input = p.positional[1];
  // A reference and not a copy: the extension appended below has to reach positional 2, which is
  // where the format's function reads the output name.
  std::string& output = p.positional[2];
  if (LowerExtension(input) != format->inputExtension)
    return UsageError("import", core::Format(core::GetText(20140), {std::string(format->inputExtension)}));
  // "survey" becomes "survey.rec", while "survey.txt" is left alone and refused by the next test.
  // "survey.REC" passes, since that test folds the case.
  if (std::filesystem::path(output).extension().empty()) output += ".rec";
  if (LowerExtension(output) != ".rec") return UsageError("import", core::Format(core::GetText(20142), {".REC"}));
  TerminalInteraction ui;
  std::error_code ec;
  // With the error code argument a failing file system call gives false and does not throw, so an
  // input that cannot be examined is reported like one that does not exist.
  if (!std::filesystem::is_regular_file(input, ec)) {
    PrintMessage("error: " + core::Format(core::GetText(22126), {input}));
    return kExitFailure;
  }
  // Tested before the reader starts, so without --yes an existing data file ends the command with
  // nothing read.
  if (std::filesystem::exists(output, ec) && !Globals().yes) {
    PrintMessage("error: " + core::Format(core::GetText(20444), {output}) + " " + core::GetText(20446) +
                 " (--yes replaces it once the import is complete)");
    return kExitFailure;
  }
  InstallInterruptHandler();
  return format->run(p, ui, nameCase);
}

// Ends with a blank line, because ImportHelp appends the help of the text format directly after
// it.
const char* const kImportHelp =
    "  FORMAT             text: a plain text file read with a questionnaire (below)\n"
    "                     stata: a Stata .dta file of version 4/5, 6, 7 or 8, either byte\n"
    "                     order; its value labels (and the missing values .a, .b, .c)\n"
    "                     go to OUT.chk\n"
    "                     dbase: a dBase III or IV table (.dbf); character, numeric, float,\n"
    "                     date and logical columns; deleted rows stay deleted\n"
    "                     sav: an SPSS system file (.sav); dta118: a Stata 14+ file (.dta);\n"
    "                     texts become Windows-1252 (a character it cannot hold stops the\n"
    "                     import); value labels and missing values go to OUT.chk\n"
    "  FILE               the file to import\n"
    "  OUT.rec            the new data file. An existing file is replaced only with --yes,\n"
    "                     and only once the import is complete; an existing check file is\n"
    "                     replaced only with --yes.\n"
    "  --name-case CASE   field names upper (default), lower or asis\n"
    "  --dates STYLE      dbase: date columns become european dd/mm/yyyy (default),\n"
    "                     american mm/dd/yyyy or reverse yyyy/mm/dd fields\n"
    "  Exit status: 0 imported, 2 failure (nothing is left under OUT).\n\n";

// The text format takes a questionnaire and options of its own, described
// beside its code.
const char* ImportHelp() {
  // Static because the caller receives only a pointer into the string; a local string would be
  // gone when the function returns.
  static const std::string help = std::string(kImportHelp) + kTextImportHelp;
  return help.c_str();
}

REGISTER_COMMAND(Command{"import", "import FORMAT FILE OUT.rec [options] | import text QES TXT OUT.rec [options]",
                         "import a file of another program into a new data file", ImportHelp(), RunImport});

}  // namespace
}  // namespace quendra::cli
