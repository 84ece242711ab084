// quendra-cli dump: the records of a data file as tab-separated text.

#include <cstdio>

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "core/crypto/crypto.h"
#include "core/error.h"
#include "core/rec/rec_file.h"
#include "core/values/values.h"

namespace quendra::cli {
namespace {

// Prints a header line of field names and then a line for each record that is not skipped, with
// values separated by tabs. Text gathers in one string that is written out in large pieces and
// once more at the end. The key is taken out of the data file object before the first record is
// read, so ReadNextRecord works without it and the loop decrypts the values itself.
int RunDump(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--no-deleted", "--deleted-column"}, {});
  if (!p.error.empty()) return UsageError("dump", p.error);
  if (p.positional.size() != 1) return UsageError("dump", "give one data file");
  TerminalInteraction ui;
  auto df = OpenDataFileForCli(ui, p.positional[0], {.readOnly = true, .wantPassword = true});
  if (!df) return kExitFailure;
  if (df->HasCrypt && df->Key.empty())
    PrintMessage("Encrypted fields are shown as stored (give the password with --password-stdin).");
  bool skipDeleted = p.has("--no-deleted"), deletedColumn = p.has("--deleted-column");

  // A tab or line break inside a value would shift the columns or split the record, so each such
  // character becomes one space; CR LF turns into two.
  auto clean = [](std::string v) {
    for (char& c : v)
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return v;
  };
  std::string out;
  if (deletedColumn) out += "DELETED\t";
  bool first = true;
  for (const auto& f : df->FieldList) {
    // The record loop below skips the same field type. Both tests have to agree, or values would
    // no longer stand under their names.
    if (f->Felttype == core::ftQuestion) continue;
    out += (first ? "" : "\t") + core::Trim(f->FName);
    first = false;
  }
  out += "\n";
  auto in = core::RecReader::Open(*df);
  if (!in) {
    PrintMessage("Cannot read " + df->RecFileName);
    return kExitFailure;
  }
  // Encrypted values are decrypted here, field by field, so a damaged one is
  // reported with its record and field rather than as a bare Base64 error.
  const core::SecretString key = std::move(df->Key);
  // Moving from an object need not leave it empty, so the key is cleared explicitly before reading
  // starts.
  df->Key.clear();
  while (core::ReadNextRecord(*df, *in)) {
    if (skipDeleted && df->CurRecDeleted) continue;
    if (deletedColumn) out += df->CurRecDeleted ? "1\t" : "0\t";
    first = true;
    for (const auto& f : df->FieldList) {
      if (f->Felttype == core::ftQuestion) continue;
      if (!first) out += '\t';
      first = false;
      if (f->Felttype != core::ftCrypt || key.empty() || f->FFieldText.empty()) {
        out += clean(f->FFieldText);
        continue;
      }
      try {
        out += clean(core::DecryptText(f->FFieldText, key.str()));
      } catch (const core::CoreError& e) {
        // Lines gathered so far go out ahead of the message, and with them the earlier values of
        // the damaged record, whose line stays unfinished.
        PrintOut(out);
        PrintMessage("Record " + std::to_string(df->CurRecord) + ", field " + core::Trim(f->FName) +
                     ": " + e.what());
        return kExitFailure;
      }
    }
    out += '\n';
    if (out.size() > (1 << 20)) {
      PrintOut(out);
      out.clear();
    }
    if (ui.cancelRequested()) return kExitFailure;
  }
  PrintOut(out);
  // std::fflush fails when buffered text cannot be written, for instance to a full disk, so
  // success is reported only after this test.
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"dump", "dump REC", "print the records of a data file as tab-separated text",
                         "  REC               the data file (.rec); field names come first\n"
                         "  --no-deleted      leave out records marked as deleted\n"
                         "  --deleted-column  start each line with 1 (deleted) or 0\n"
                         "  With --password-stdin encrypted fields are decrypted.\n",
                         RunDump});

}  // namespace
}  // namespace quendra::cli
