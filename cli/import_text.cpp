// quendra-cli import text QES TXT OUT.rec: see import_text.h.

#include "cli/import_text.h"

#include <filesystem>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/text/texts.h"
#include "exchange/text_import/text_import.h"

namespace quendra::cli {

// Imports a delimited or fixed-width text file into a new data file laid out by a questionnaire.
// RunTextImport turns the options into a TextImportRequest, checks the file names and then calls
// exchange::ImportTextFile. Wrong usage is refused before any file is looked at, and missing
// inputs or an existing output before the import starts. The help text is kept beside the parser
// whose options it describes.
const char* const kTextImportHelp =
    "  import text QES TXT OUT.rec [options]\n"
    "                     text: one record per line of TXT, fields as made from the\n"
    "                     questionnaire QES, cut by a delimiter or by the field widths\n"
    "  --separator C      delimiter: one character, tab or space (default ;)\n"
    "  --fixed            fixed widths: each field takes its length in characters\n"
    "  --quotes WHICH     text (default: text fields are in double quotes), all or none\n"
    "  --skip-first-line  the first line (field names) is not data\n"
    "  --date-order O     dmy (default), mdy or ymd\n"
    "  --date-separator C the character between day, month and year (default /);\n"
    "                     none: dates written as 8 (or 6) digits\n"
    "  --no-zero-prefix   dates without separator may lack the leading 0 (5062004)\n"
    "  --two-digit-years  years of two digits (00-49: 20xx, 50-99: 19xx)\n"
    "  --label TEXT       the data file label (else none)\n"
    "                     Exit status: 0 imported, 1 a line or the questionnaire was\n"
    "                     refused (the message names the line), 2 failure.\n";

int RunTextImport(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--fixed", "--skip-first-line", "--no-zero-prefix", "--two-digit-years"},
                           {"--separator", "--quotes", "--date-order", "--date-separator", "--label"});
  if (!p.error.empty()) return UsageError("import", p.error);
  // Four because the word "text" is itself the first positional; the three files follow at 1 to 3.
  if (p.positional.size() != 4)
    return UsageError("import", "text needs the questionnaire, the text file and a new data file");
  exchange::TextImportRequest request;
  request.qesFile = p.positional[1];
  request.textFile = p.positional[2];
  request.dataFile = p.positional[3];
  exchange::TextImportOptions& o = request.options;
  o.fixedFormat = p.has("--fixed");
  o.skipFirstLine = p.has("--skip-first-line");
  // These two options switch off something that is otherwise on, so their sense is turned round.
  o.zeroPrefix = !p.has("--no-zero-prefix");
  o.fourDigitYears = !p.has("--two-digit-years");
  if (auto s = p.value("--separator")) {
    // With fixed widths nothing is cut at a delimiter, so the combination is refused instead of
    // ignored.
    if (o.fixedFormat) return UsageError("import", "--separator is for delimited text, not --fixed");
    const auto c = ArgumentText("import", "--separator", *s);
    if (!c) return kExitFailure;
    // The words tab and space are compared with the argument as given, but the one-character test
    // uses the text ArgumentText returned. A double quote is refused because it marks quoted
    // fields, CR and LF because they end the line.
    if (*s == "tab") o.delimiter = '\t';
    else if (*s == "space") o.delimiter = ' ';
    else if (c->size() == 1 && *c != "\"" && *c != "\r" && *c != "\n") o.delimiter = (*c)[0];
    else return UsageError("import", "--separator is one character (not \"), tab or space");
  }
  if (auto q = p.value("--quotes")) {
    if (*q == "text") o.quotes = exchange::TextQuotes::TextFields;
    else if (*q == "all") o.quotes = exchange::TextQuotes::AllFields;
    else if (*q == "none") o.quotes = exchange::TextQuotes::None;
    else return UsageError("import", "--quotes is text, all or none");
  }
  if (auto d = p.value("--date-order")) {
    if (*d == "dmy") o.dateOrder = exchange::DateOrder::DMY;
    else if (*d == "mdy") o.dateOrder = exchange::DateOrder::MDY;
    else if (*d == "ymd") o.dateOrder = exchange::DateOrder::YMD;
    else return UsageError("import", "--date-order is dmy, mdy or ymd");
  }
  if (auto given = p.value("--date-separator")) {
    const auto d = ArgumentText("import", "--date-separator", *given);
    if (!d) return kExitFailure;
    // Zero stands for no separator. A digit is refused because it could not be told from the
    // digits of the date itself.
    if (*d == "none") o.dateSeparator = 0;
    else if (d->size() == 1 && !((*d)[0] >= '0' && (*d)[0] <= '9')) o.dateSeparator = (*d)[0];
    else return UsageError("import", "--date-separator is one character that is not a digit, or none");
  }
  // Set to an empty string, not left unset, so that a missing --label means no label.
  // LabelArgument's result replaces it, and only a result without a value stops the command.
  request.label = std::string();
  if (auto given = p.value("--label")) {
    request.label = LabelArgument("import", *given);
    if (!request.label) return kExitFailure;
  }

  // A reference, so the added extension also reaches the request: "out" becomes "out.rec".
  std::string& output = request.dataFile;
  if (std::filesystem::path(output).extension().empty()) output += ".rec";
  std::string ext = std::filesystem::path(output).extension().string();
  // Only the copy is lowered, so "OUT.REC" is accepted and keeps its spelling. The cast is needed
  // because tolower is undefined for negative char values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".rec") return UsageError("import", "The data file to import to must have the extension .REC");
  std::error_code ec;
  // The text file comes first, so it is the one named when both are missing. A folder is not a
  // regular file and gets the same message.
  for (const std::string* in : {&request.textFile, &request.qesFile}) {
    if (!std::filesystem::is_regular_file(*in, ec)) {
      PrintMessage("error: " + core::Format("The file %s does not exist.", {*in}));
      return kExitFailure;
    }
  }
  // Has to follow the extension step, so that the name tested is the one that will be written.
  if (std::filesystem::exists(output, ec) && !Globals().yes) {
    PrintMessage("error: " + core::Format("Data file %s already exists.", {output}) +
                 " (--yes replaces it once the import is complete)");
    return kExitFailure;
  }
  TerminalInteraction ui;
  // Installed before the import begins, so that an interrupt during it meets the handler.
  InstallInterruptHandler();
  core::FixedPitchMeasure measure;
  const exchange::TextImportResult r = exchange::ImportTextFile(ui, request, measure);
  switch (r.status) {
    case exchange::TextImportStatus::Imported: return kExitDone;
    case exchange::TextImportStatus::QesErrors: PrintMessage(r.errorReport); return kExitFindings;
    case exchange::TextImportStatus::Cancelled: return kExitFailure;
    case exchange::TextImportStatus::Failed: break;
  }
  // Reached by Failed: an error tied to a line of the text gives exit status 1, any other failure
  // 2.
  return r.errorLine > 0 ? kExitFindings : kExitFailure;
}

}  // namespace quendra::cli
