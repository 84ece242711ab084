// quendra-cli codebook: a data file described field by field with statistics.

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/document_output.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/rec/field.h"
#include "core/values/values.h"
#include "reports/codebook.h"
#include "reports/codebook_document.h"

namespace quendra::cli {
namespace {

int RunCodebook(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--all-checks"}, {"--from", "--to", "--field", kHtmlOption, kPdfOption});
  if (!p.error.empty()) return UsageError("codebook", p.error);
  if (p.positional.size() != 1) return UsageError("codebook", "give one data file");
  std::string usage;
  // An empty result has two meanings: with usage filled in, the output options were wrong; with
  // usage empty, no document was asked for and the plain text is printed.
  const std::optional<DocumentTarget> document = DocumentTargetOf(p, usage);
  if (!usage.empty()) return UsageError("codebook", usage);
  InstallInterruptHandler();
  TerminalInteraction ui;
  OpenOptions open;
  open.wantPassword = true;
  auto df = OpenDataFileForCli(ui, p.positional[0], open);
  if (!df) return kExitFailure;

  // The defaults depend on the opened file, so the options can only be set from here on.
  exchange::ExportOptions o = exchange::DefaultExportOptions(*df, exchange::ExportKind::Codebook);
  o.codebookAllChecks = p.has("--all-checks");
  // One of the two options is enough, and the other end gets its default: with 20 records, --from
  // 5 alone gives 5 to 20.
  if (p.has("--from") || p.has("--to")) {
    o.allRecords = false;
    o.fromRecord = p.value("--from").value_or("1");
    o.toRecord = p.value("--to").value_or(std::to_string(df->NumRecords));
  }
  std::vector<int> chosen;
  // Walks all options, because --field may be given several times. The fields are kept in the
  // order they were typed.
  for (const auto& [name, value] : p.options) {
    if (name != "--field") continue;
    auto field = ArgumentText("codebook", "--field", value);
    if (!field) return kExitFailure;
    int i = df->GetFieldNumber(*field);
    // The test for a negative number must come first, since it would otherwise be used as an
    // index. A question field is refused as if it did not exist.
    if (i < 0 || df->FieldList[static_cast<std::size_t>(i)]->Felttype == core::ftQuestion)
      return UsageError("codebook", "no field " + value + " in " + df->RecFileName);
    chosen.push_back(i);
  }
  // With no --field the default choice of fields stays in place. Assigning the empty list would
  // wipe it out.
  if (!chosen.empty()) o.fields = chosen;
  if (document)
    return WriteDocument("codebook", *document, [&](reports::render::DocumentWriter& out) {
      return reports::MakeCodebookDocument(ui, *df, o, out);
    });

  reports::Report r = reports::MakeCodebook(ui, *df, o);
  if (!r.ok) return kExitFailure;
  std::string out;
  // Copies the report line by line, replacing "\r\n" with "\n". A last line without a line end
  // gets one: "a\r\nb" becomes "a\nb\n". A text that already ends in "\r\n" gets no extra empty
  // line, because from then equals the size and the loop stops.
  for (std::size_t from = 0; from < r.text.size();) {
    std::size_t end = r.text.find("\r\n", from);
    // Without a further line end the rest of the text is the last line. Adding 2 then takes from
    // past the size, which ends the loop.
    if (end == std::string::npos) end = r.text.size();
    out.append(r.text, from, end - from);
    out += '\n';
    from = end + 2;
  }
  PrintOut(out);
  return kExitDone;
}

REGISTER_COMMAND(Command{"codebook", "codebook REC [--all-checks] [--html FILE | --pdf FILE]",
                         "describe a data file field by field with statistics over its records",
                         "  REC           the data file; its check file adds labels, checks and missing values\n"
                         "  --all-checks  show every check of a field (default: jumps and range/legal only)\n"
                         "  --from N, --to N  only records N to M (deleted records never count)\n"
                         "  --field F     only the field F (repeat for more; default: every field)\n"
                         QUENDRA_DOCUMENT_HELP
                         "                     (with charts: frequencies, histograms with quartiles)\n"
                         "A check file with errors stops the codebook unless --yes (then it goes on without checks).\n"
                         "Encrypted fields need --password-stdin.\n",
                         RunCodebook});

}  // namespace
}  // namespace quendra::cli
