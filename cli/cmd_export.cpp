// quendra-cli export: write the records of a data file in another format.

#include <string>

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "cli/record_options.h"
#include "cli/terminal_interaction.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "exchange/export_options.h"
#include "exchange/export_validation.h"
#include "exchange/run_export.h"

namespace quendra::cli {
namespace {

// Exports one data file in a format picked by name from a fixed table. RunExport finds the table
// entry, refuses options that do not suit the kind, opens the data file and starts from the
// default options for that file and kind. Record selection and then either StataOptions or
// TextOptions write the command line's choices over those defaults. Validation has to see the
// completed options, and RunExport of the exchange namespace runs only when it passes; its status
// becomes the exit code.
struct FormatName {
  const char* name;
  exchange::ExportKind kind;
};
// RunExport compares these names exactly, so Text is an unknown format while text is found. Its
// error message repeats the list by hand, and a new entry has to be added there as well.
constexpr FormatName kFormats[] = {
    {"text", exchange::ExportKind::Text},   {"rec", exchange::ExportKind::DataFile},
    {"dbase", exchange::ExportKind::DBase}, {"excel", exchange::ExportKind::Excel},
    {"stata", exchange::ExportKind::Stata}, {"spss", exchange::ExportKind::Spss},
    {"sas", exchange::ExportKind::Sas},
    {"sav", exchange::ExportKind::Sav},     {"dta118", exchange::ExportKind::Dta118},
    {"xpt", exchange::ExportKind::Xpt},     {"xlsx", exchange::ExportKind::Xlsx},
};

// Serves the kinds that do not go through StataOptions, so dbase, excel and xlsx get their
// --name-case from here too. False means an option value was refused; the caller then ends with
// the failure code and adds no message of its own.
bool TextOptions(const ParsedArgs& p, exchange::ExportOptions& o) {
  if (auto sep = p.value("--separator")) {
    // The last form is a backslash followed by the letter t, as a shell may pass it on unchanged.
    // The spellings are exact: Tab in mixed case falls through to the one-character test and is
    // refused.
    if (*sep == "tab" || *sep == "TAB" || *sep == "\\t") {
      o.separator = '\t';
    } else {
      const auto given = ArgumentText("export", "--separator", *sep);
      if (!given) return false;
      const std::string& s = *given;
      // The size is tested first, so s[0] decides only for a text of exactly one char; an empty
      // argument is refused there. A quote or line break as separator could not be told from the
      // marks around values or the end of a record.
      if (s.size() != 1 || s[0] == '"' || s[0] == '\r' || s[0] == '\n') {
        UsageError("export", "--separator takes one character (not a quote) or tab");
        return false;
      }
      o.separator = s[0];
    }
  }
  if (auto e = p.value("--encoding")) {
    std::string name = *e;
    // Changes the letters A to Z alone, whatever the locale: UTF-8-BOM becomes utf-8-bom and
    // matches below.
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "windows-1252" || name == "cp1252") o.textEncoding = exchange::TextEncoding::Windows1252;
    else if (name == "utf-8" || name == "utf8") o.textEncoding = exchange::TextEncoding::Utf8;
    else if (name == "utf-8-bom" || name == "utf8-bom") o.textEncoding = exchange::TextEncoding::Utf8Bom;
    else {
      UsageError("export", "--encoding is windows-1252, utf-8 or utf-8-bom");
      return false;
    }
  }
  // These two are set on every call and replace the defaults, while an absent --separator,
  // --encoding or --name-case leaves the default in place.
  o.textQualifier = !p.has("--no-qualifier");
  o.namesInFirstLine = !p.has("--no-names");
  if (auto c = p.value("--name-case")) {
    if (*c == "upper") o.nameCase = exchange::kNameUpper;
    else if (*c == "lower") o.nameCase = exchange::kNameLower;
    else if (*c == "asis") o.nameCase = exchange::kNameAsIs;
    else {
      UsageError("export", "--name-case is upper, lower or asis");
      return false;
    }
  }
  return true;
}

// --stata-version and --name-case of a Stata export (the name case of a Stata
// file has its own setting, lower case unless asked).
bool StataOptions(const ParsedArgs& p, exchange::ExportOptions& o) {
  if (auto v = p.value("--stata-version")) {
    // 5 is stored as 4, since one file version serves both. std::stoi sees nothing but 6, 7 or 8
    // and so cannot throw.
    if (*v == "4" || *v == "5") o.stataVersion = 4;
    else if (*v == "6" || *v == "7" || *v == "8") o.stataVersion = std::stoi(*v);
    else {
      UsageError("export", "--stata-version is 4, 6, 7 or 8");
      return false;
    }
  }
  // Fills stataNameCase, not the nameCase field that TextOptions sets, so a change to the accepted
  // words has to be made in both functions.
  if (auto c = p.value("--name-case")) {
    if (*c == "upper") o.stataNameCase = 0;
    else if (*c == "lower") o.stataNameCase = 1;
    else if (*c == "asis") o.stataNameCase = 2;
    else {
      UsageError("export", "--name-case is upper, lower or asis");
      return false;
    }
  }
  return true;
}

// The order matters: format and option conflicts are settled before the data file is opened, so a
// mistyped command ends without asking for a password. Option values are read later, since they
// are written into defaults that need the open file.
int RunExport(const std::vector<std::string>& args) {
  // The shared selection options have to be declared to ParseArgs along with the export's own,
  // because ApplyRecordSelection later takes them from the same parsed arguments.
  std::vector<std::string> flags = RecordSelectionFlags();
  flags.insert(flags.end(), {"--no-qualifier", "--no-names"});
  std::vector<std::string> values = RecordSelectionValues();
  values.insert(values.end(), {"--separator", "--name-case", "--stata-version", "--encoding"});
  ParsedArgs p = ParseArgs(args, flags, values);
  if (!p.error.empty()) return UsageError("export", p.error);
  if (p.positional.size() != 3) return UsageError("export", "give a format, a data file and an output file");

  const FormatName* format = nullptr;
  for (const auto& f : kFormats)
    if (p.positional[0] == f.name) format = &f;
  if (!format) return UsageError("export", "unknown format " + p.positional[0] + " (text, rec, dbase, excel, stata, spss, sas, sav, dta118, xpt or xlsx)");
  const exchange::ExportKind kind = format->kind;
  // Dta118 counts as Stata for the name case, yet --stata-version is refused for it further down,
  // as that option goes with the stata format alone.
  const bool stata = kind == exchange::ExportKind::Stata || kind == exchange::ExportKind::Dta118;
  // dBase and Excel headers take the name case as the text header does.
  const bool namedHeader = stata || kind == exchange::ExportKind::DBase || kind == exchange::ExportKind::Excel ||
                           kind == exchange::ExportKind::Xlsx;
  // An option that would have no effect is refused rather than ignored: dbase with --name-case
  // lower passes, while spss with --name-case or xlsx with --no-names is a usage error.
  if (kind != exchange::ExportKind::Text &&
      (p.has("--separator") || p.has("--no-qualifier") || p.has("--no-names") || p.has("--encoding") ||
       (p.has("--name-case") && !namedHeader)))
    return UsageError("export",
                      "--separator, --no-qualifier, --no-names and --encoding are for text; --name-case for text, "
                      "dbase, excel and stata");
  if (kind != exchange::ExportKind::Stata && p.has("--stata-version")) return UsageError("export", "--stata-version is for stata");

  TerminalInteraction ui;
  InstallInterruptHandler();
  auto df = OpenDataFileForCli(ui, p.positional[1], {.readOnly = true, .wantPassword = true});
  if (!df) return kExitFailure;
  if (df->HasCrypt && df->Key.empty() && kind != exchange::ExportKind::DataFile)
    PrintMessage("Encrypted fields are exported as stored (give the password with --password-stdin).");

  // Has to come before the output name, the selection and the option functions: each of them
  // changes single fields of this object, and assigning the defaults later would wipe out those
  // choices.
  exchange::ExportOptions options = exchange::DefaultExportOptions(*df, kind);
  options.outputFile = p.positional[2];
  if (!ApplyRecordSelection("export", p, *df, options)) return kExitFailure;
  if (!(stata ? StataOptions(p, options) : TextOptions(p, options))) return kExitFailure;

  // The dialog's demand for the kind's extension does not bind a command line.
  if (!exchange::ValidateExport(ui, kind, *df, options, exchange::OutputNaming::AnyExtension).ok)
    return kExitFailure;
  const exchange::ExportResult result = exchange::RunExport(ui, *df, kind, options);
  // Two outcomes are explained here, a faulty check file with its name and error text, and a
  // format that is not available. The default branch returns failure without a message of its own,
  // which also covers a status added later.
  switch (result.status) {
    case exchange::ExportStatus::Exported: return kExitDone;
    case exchange::ExportStatus::CheckFileErrors:
      PrintMessage("error: " + core::Format(core::GetText(20502), {result.checkFileName}) + "\r" +
                   result.checkErrorText);
      return kExitFailure;
    case exchange::ExportStatus::NotAvailable:
      PrintMessage("error: export to " + p.positional[0] + " is not available in this version yet.");
      return kExitFailure;
    default: return kExitFailure;
  }
}

// QUENDRA_RECORD_SELECTION_HELP is joined to its neighbours as adjacent string literals, so it has
// to expand to a literal and bring its own line ends.
REGISTER_COMMAND(Command{
    "export", "export FORMAT REC OUT [options]", "export the records of a data file (text, rec, dbase, excel, stata, spss, sas)",
    "  FORMAT             text: delimited text, CR LF line ends (Windows-1252 unless\n"
    "                     --encoding says otherwise);\n"
    "                     rec: a new data file with a check file holding the value labels;\n"
    "                     stata: a Stata .dta file with labels and value labels;\n"
    "                     dbase: a dBase III table (.dbf);\n"
    "                     excel: an Excel 2.x worksheet (.xls), dates as dates;\n"
    "                     spss, sas: a command file (.sps, .sas) and its fixed-column\n"
    "                     data file (OUT with .txt), with variable and value labels\n"
    "                     sav: an SPSS system file; dta118: a Stata 14+ file (.dta, UTF-8);\n"
    "                     xpt: a SAS transport file (version 5; names of 8 characters, no\n"
    "                     value labels); all three with variable labels, dates as dates and\n"
    "                     missing values (.sav: user-missing; .dta, .xpt: .a, .b, .c);\n"
    "                     xlsx: an Excel workbook, numbers, dates and Booleans typed\n"
    "  REC                the data file; its check file supplies keys, labels, missing values\n"
    "  OUT                the output file; .txt (text), .dbf, .xls, .dta, .sav, .xpt or\n"
    "                     .xlsx is added when OUT has no extension, but any name will do\n"
    "                     (out.csv too). rec, spss and sas demand .rec, .sps and .sas: their\n"
    "                     companion files are named after OUT. An existing OUT is replaced\n"
    "                     only with --yes, and only once the new file is complete.\n"
    QUENDRA_RECORD_SELECTION_HELP
    "  text:\n"
    "  --separator C      the field separator: one character, or tab (default ;)\n"
    "  --no-qualifier     do not put text fields in double quotes; a double quote in a\n"
    "                     value is written as it is (as import text --quotes none reads\n"
    "                     it). Only values holding the separator or a line break are\n"
    "                     quoted all the same, and the closing message says so.\n"
    "  --encoding E       windows-1252 (default, as the program's own files), utf-8, or\n"
    "                     utf-8-bom (UTF-8 starting with a byte-order mark, as some\n"
    "                     spreadsheets want it)\n"
    "  --no-names         no line of field names first\n"
    "  --name-case CASE   field names upper (default), lower or asis (also dbase, excel)\n"
    "  stata:\n"
    "  --stata-version V  4 (also read by Stata 5), 6, 7 or 8 (default 6); version 8 keeps\n"
    "                     the missing values as .a, .b and .c\n"
    "  --name-case CASE   variable names upper, lower (default) or asis (also dta118)\n"
    "  Encrypted fields are decrypted when the password is typed at the terminal or\n"
    "  comes with --password-stdin; rec then asks the new file's password (twice at\n"
    "  the terminal, a second line with --password-stdin).\n"
    "  Exit status: 0 exported, 2 failure (nothing is left under OUT).\n",
    RunExport});

}  // namespace
}  // namespace quendra::cli
