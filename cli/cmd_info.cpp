// quendra-cli info: the header, the fields and the record count of a data file.

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "core/rec/field.h"
#include "core/values/values.h"

namespace quendra::cli {
namespace {

// Opens one data file and prints what its header says, followed by a table of its fields. RunInfo
// takes every value from the opened file object and changes nothing in it. If the file cannot be
// opened, the command ends before any output.
int RunInfo(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("info", p.error);
  if (p.positional.size() != 1) return UsageError("info", "give one data file");
  TerminalInteraction ui;
  auto df = OpenDataFileForCli(ui, p.positional[0], {});
  if (!df) return kExitFailure;

  // The whole text is collected first and printed in one call at the end.
  std::string out;
  out += "File:\t" + df->RecFileName + "\n";
  out += "Label:\t" + df->FileLabel + "\n";
  out += "Field names:\t" + std::string(df->AutoFieldNames ? "automatic" : "first word of question") + "\n";
  out += "Encrypted fields:\t" + std::string(df->HasCrypt ? "yes (password set)" : "no") + "\n";
  // The second number counts every entry of FieldList, including the ftQuestion lines that the
  // table below leaves out. With 5 field lines of which 2 are ftQuestion, the table has 3 rows.
  out += "Fields:\t" + std::to_string(df->NumFields) + " (" + std::to_string(df->FieldList.size()) +
         " field lines)\n";
  out += "Record length:\t" + std::to_string(df->RecLength) + " bytes, " + std::to_string(df->DataLength) +
         " data characters\n";
  out += "Header:\t" + std::to_string(df->Offset) + " bytes\n";
  out += "Records:\t" + std::to_string(df->NumRecords) + (df->HasEofMark ? " (end-of-file mark)" : "") + "\n";
  out += "\nName\tType\tLength\tDecimals\tQuestion\n";
  for (const auto& f : df->FieldList) {
    if (f->Felttype == core::ftQuestion) continue;
    // Names and questions are trimmed so that no padding gets into the tab-separated columns.
    out += core::Trim(f->FName) + "\t" + core::FieldTypeName(f->Felttype) + "\t" + std::to_string(f->FLength) +
           "\t" + std::to_string(f->FNumDecimals) + "\t" + core::Trim(f->FQuestion) + "\n";
  }
  PrintOut(out);
  return kExitDone;
}

REGISTER_COMMAND(Command{"info", "info REC", "show the header, fields and record count of a data file",
                         "  REC    the data file (.rec); encrypted values are not needed, so no password is asked\n",
                         RunInfo});

}  // namespace
}  // namespace quendra::cli
