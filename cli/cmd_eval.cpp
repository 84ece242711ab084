// quendra-cli eval: evaluate an expression against each record of a data file.

#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/error.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "expr/compiled_expression.h"
#include "expr/expression_error.h"
#include "expr/external_library.h"
#include "expr/missing.h"
#include "expr/resolver.h"

namespace quendra::cli {
namespace {

constexpr int kMaxRecordErrors = 10;  // shown on stderr; the rest are only counted

// Collects output and writes it in large pieces: a million lines otherwise
// cost more than the evaluation.
class OutputBuffer {
 public:
  ~OutputBuffer() { Flush(); }
  void Add(const std::string& text) {
    buffer_ += text;
    if (buffer_.size() >= 1 << 16) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) PrintOut(buffer_);
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

int RunEval(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--where", "--count", "--include-deleted", "--allow-libraries"},
                           {"--library"});
  if (!p.error.empty()) return UsageError("eval", p.error);
  if (p.positional.size() != 2) return UsageError("eval", "give a data file and an expression");
  bool where = p.has("--where");
  bool count = p.has("--count");
  bool includeDeleted = p.has("--include-deleted");
  // The terminal speaks UTF-8; data files and the engine Windows-1252.
  const auto given = ArgumentText("eval", "the expression", p.positional[1]);
  if (!given) return kExitFailure;
  const std::string& expression = *given;

  TerminalInteraction ui;
  InstallInterruptHandler();
  OpenOptions open;
  open.wantPassword = PasswordCanBeGiven();
  auto df = OpenDataFileForCli(ui, p.positional[0], open);
  if (!df) return kExitFailure;

  // A library runs native code: only with the explicit option, never by a question.
  std::unique_ptr<expr::TQenExternalUDFList> library;
  if (auto path = p.value("--library")) {
    expr::SetLibraryTrust(p.has("--allow-libraries") ? expr::LibraryTrust::Allow
                                                     : expr::LibraryTrust::Refuse);
    try {
      library = expr::TQenExternalUDFList::Load(*path, ui);
    } catch (const expr::EExpression& e) {
      PrintMessage(std::string("error: ") + e.what() +
                   (p.has("--allow-libraries") ? "" : "\r(--allow-libraries loads it)"));
      return kExitFailure;
    }
  }

  auto reader = core::RecReader::Open(*df);
  if (!reader) {
    PrintMessage(core::Format(core::GetText(20108), {df->RecFileName}));
    return kExitFailure;
  }

  expr::DataFileResolver resolver(df.get(), nullptr, library.get());
  // Read once; each record's values go into the tree (no parse per record).
  expr::CompiledExpression compiled(expression, resolver);
  OutputBuffer out;
  long long matches = 0, evaluated = 0, errors = 0;
  try {
    while (reader->Current() < df->NumRecords) {
      const char* record = reader->Next();
      if (!record) break;
      if (ui.cancelRequested()) {
        out.Flush();
        PrintMessage("Cancelled.");
        return kExitFailure;
      }
      df->CurRecord = reader->Current();
      df->CurRecDeleted = record[df->RecLength - 3] == '?';
      df->CurRecModified = false;
      if (df->CurRecDeleted && !includeDeleted) continue;
      // False when the run must stop: an expression that cannot even be read
      // on the first record is wrong as written. A failure while the value is
      // worked out (an empty field compared with >=) is about that record only.
      auto recordFailed = [&](const expr::EExpression& e, bool reading) {
        if (reading && evaluated == 0 && errors == 0 && e.kind() == expr::ErrorKind::Syntax) {
          out.Flush();
          PrintMessage("error: " + expression + "\r" + e.what());
          return false;
        }
        if (++errors <= kMaxRecordErrors) {
          out.Flush();
          PrintMessage("error: record " + std::to_string(df->CurRecord) + ": " + e.what());
        }
        return true;
      };
      const expr::TExpression* root = nullptr;
      try {
        root = &compiled.Evaluate(*df, record);
        if ((where || count) && !root->CanReadAs(expr::ValueType::Boolean))
          throw expr::EExpression(
              0, "The expression is not a condition (it gives " + root->TypeName() + ")");
      } catch (const expr::EExpression& e) {
        if (!recordFailed(e, true)) return kExitFailure;
        continue;
      }
      try {
        if (where || count) {
          // A condition selects on its truth alone, as IF and record filters do:
          // ISBLANK(AGE) must pick the records where AGE is empty.
          bool selected = false;
          if (const expr::EExpression* failure = compiled.ReadBoolean(selected)) {
            recordFailed(*failure, false);
            continue;
          }
          if (selected) {
            ++matches;
            if (!count) out.Add(std::to_string(df->CurRecord) + "\n");
          }
        } else {
          std::string value = root->AsString();
          if (expr::ResultIsMissing()) value.clear();
          out.Add(std::to_string(df->CurRecord) + "\t" + value + "\n");
        }
        ++evaluated;
      } catch (const expr::EExpression& e) {
        recordFailed(e, false);
      }
    }
  } catch (const core::CoreError& e) {
    out.Flush();
    PrintMessage(std::string("error: ") + e.what());
    return kExitFailure;
  }
  if (count) out.Add(std::to_string(matches) + "\n");
  out.Flush();
  if (errors > kMaxRecordErrors)
    PrintMessage(std::to_string(errors - kMaxRecordErrors) + " more records gave errors.");
  return errors > 0 ? kExitFindings : kExitDone;
}

REGISTER_COMMAND(Command{
    "eval", "eval [--where|--count] REC EXPR",
    "evaluate an expression for each record of a data file",
    "  REC                the data file\n"
    "  EXPR               an expression of the check language, e.g. \"(AGE >= 18) AND (SEX = "
    "'M')\";\n"
    "                     fields are read from each record in turn; put -- before an\n"
    "                     EXPR that begins with \"-\"\n"
    "  (default)          print each record number and the value, tab-separated; a missing\n"
    "                     result prints as an empty value\n"
    "  --where            print the numbers of the records where EXPR is true\n"
    "  --count            print only how many records EXPR is true for\n"
    "  --include-deleted  also evaluate records marked as deleted\n"
    "  --library PATH     load an external function library (native code!) ...\n"
    "  --allow-libraries  ... which is refused without this option\n"
    "  Encrypted fields are read when the password comes with --password-stdin.\n"
    "  Numbers print with \".\" as the decimal separator.\n"
    "  Exit status: 0 done, 1 some records gave errors (the first ones are shown),\n"
    "  2 unreadable data file, library refused, or an expression that cannot be read.\n",
    RunEval});

}  // namespace
}  // namespace quendra::cli
