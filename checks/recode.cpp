/*
 * Runs a recode block over the records of a data file and builds a full replacement beside it
 * before the original is touched. RecodeDataFile loads the commands into the source file's info,
 * creates a work file with the same fields and then, record by record, fills the source fields,
 * lets one RecodeRun change them and writes the outcome. RecordBytesInPlace makes the bytes
 * directly, while files with encrypted fields go through WriteNextRecord. RecodeRun reports back
 * through its return value and two flags that the record loop reads. The swap comes last, after
 * the user has agreed.
 */
#include "checks/recode.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "checks/apply_checks.h"
#include "checks/check_file_data.h"
#include "checks/check_writer.h"
#include "checks/def_var_source.h"
#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/rec/field_places.h"
#include "core/rec/notes.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/texts.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/revise.h"
#include "core/tools/work_file.h"
#include "core/values/values.h"
#include "expr/compiled_expression.h"
#include "expr/expression_error.h"
#include "expr/missing.h"

namespace quendra::checks {

namespace fs = std::filesystem;
using core::Format;
using core::GetText;

namespace {

// A stop of the whole run that the executor does not catch (a value that is
// no number for a number target, a write error): the data file stays as it was.
struct RecodeAbort {
  std::string message;
};

// The reader's error report without its heading, which after 23510 would say
// a second time that the file has errors (and call it a check file).
std::string ReportBody(const std::string& report, const std::string& fileName) {
  // The heading is rebuilt from the same text number and file name, so it is cut only on an exact
  // match at the start; a report that begins differently is returned whole.
  const std::string heading = "\r\n" + Format(GetText(22794), {fileName}) + "\r\n";
  if (report.compare(0, heading.size(), heading) != 0) return report;
  std::size_t start = heading.size();
  while (report.compare(start, 2, "\r\n") == 0) start += 2;
  return report.substr(start);
}

// `value` in fixed notation with `decimals` digits (rounded), without blanks;
// never depends on the process locale.
std::string FixedText(double value, int decimals) {
  // The longest double has 309 digits before the point, so 400 characters leave room for a sign,
  // the point and more than 80 decimals.
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return std::to_string(value);
  std::string text(buffer, r.ptr);
  // Rounding can leave a minus sign on zero: -0.004 with 2 decimals gives "-0.00", which becomes
  // "0.00". A text with any digit from 1 to 9 keeps its sign.
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

// Executes commands against the current record of df_. One object serves the whole run, so its
// compiled expressions are reused for each record, while exitRequest has to be reset by the caller
// before each one.
class RecodeRun {
 public:
  RecodeRun(core::Interaction& ui, core::TDatafileInfo& df)
      : ui_(ui), df_(df), variables_(df), resolver_(&df, &variables_) {}

  bool exitRequest = false;
  bool cancel = false;  // set by command errors; the progress window's flag is asked separately

  // Runs `list` on the current record: true to go on with the record, false
  // to stop the whole recode.
  bool Exec(const CommandList* list) {
    if (exitRequest) return true;
    if (!list) return false;  // an empty block runs and changes nothing
    for (const TCheckCmd& cmd : list->Items) {
      if (exitRequest) return true;
      switch (cmd.Kind) {
        case cmdIf:
          if (!If(cmd)) return false;
          break;
        case cmdClear:
          // A CLEAR without a valid field number is passed over and does not mark the record as
          // modified.
          if (cmd.FieldNo >= 0 && static_cast<std::size_t>(cmd.FieldNo) < df_.FieldList.size()) {
            df_.FieldList[static_cast<std::size_t>(cmd.FieldNo)]->FFieldText.clear();
            df_.CurRecModified = true;
          }
          break;
        case cmdExit:
          exitRequest = true;
          return true;
        case cmdLet:
          if (!Let(cmd)) return false;
          break;
        default:
          break;  // the other commands mean nothing to a recode
      }
    }
    return true;
  }

 private:
  // The cache is keyed by the command's address, so the command list must stay alive and unmoved
  // as long as this object is used. One slot per command is enough, because an IF compiles only
  // its condition and a LET only its value.
  expr::CompiledExpression& Compiled(const TCheckCmd& cmd, const std::string& text) {
    auto& slot = compiled_[&cmd];
    if (!slot) slot = std::make_unique<expr::CompiledExpression>(text, resolver_);
    return *slot;
  }

  bool If(const TCheckCmd& cmd) {
    try {
      expr::CompiledExpression& condition = Compiled(cmd, cmd.CondExpr);
      const expr::TExpression& root = condition.Evaluate();
      // A missing condition is neither true nor false: the THEN and ELSE branches are both skipped
      // and the record goes on with the next command.
      if (root.ExprType() == expr::ValueType::Missing) return true;
      if (!root.CanReadAs(expr::ValueType::Boolean)) {
        core::ErrorMsg(ui_, cmd.CondExpr + "\r" + GetText(23318));
        return false;
      }
      bool value = false;
      // ReadBoolean hands its error back as a pointer. Throwing it here brings it to the handler
      // below, so it gets the same message as an error from Evaluate.
      if (const expr::EExpression* e = condition.ReadBoolean(value)) throw *e;
      const CommandList* branch = value ? cmd.ThenCmds.get() : cmd.ElseCmds.get();
      if (branch) Exec(branch);
      return true;
    } catch (const expr::EExpression& e) {
      core::ErrorMsg(ui_, GetText(21672) + "\r" + cmd.CondExpr + "\r\r" + e.what());
      cancel = true;
      return false;
    }
  }

  // Works in three stages: find the target and its type, check that the result suits that type,
  // then turn it into text and store it. The target is written only after all checks, so a refused
  // value leaves the old one in place.
  bool Let(const TCheckCmd& cmd) {
    const std::string name = core::Trim(cmd.VarName);
    try {
      const expr::TExpression& root = Compiled(cmd, cmd.LetExpr).Evaluate();
      // ResultIsMissing takes no expression as argument, so it is asked directly after this
      // Evaluate, before another evaluation can come between.
      const bool missing = expr::ResultIsMissing();
      const std::string text = root.AsString();
      const std::string upper = core::UpperCase(text);
      const bool explicitMissing = core::UpperCase(core::Trim(cmd.LetExpr)) == "_M";

      int type = 0, length = 0, decimals = 0;
      core::TeField* field = nullptr;
      TDefVar* variable = nullptr;
      if (cmd.IsField && cmd.FieldNo >= 0 && static_cast<std::size_t>(cmd.FieldNo) < df_.FieldList.size()) {
        field = df_.FieldList[static_cast<std::size_t>(cmd.FieldNo)].get();
        type = field->Felttype;
        length = field->FLength;
        decimals = field->FNumDecimals;
      } else {
        variable = GetDefVar(df_, cmd.VarName);
        if (!variable) expr::ThrowPlain("Unknown field or variable %s", {name});
        type = variable->Felttype;
        length = variable->FLength;
        decimals = variable->FNumDecimals;
      }

      // Missing results need no type check, as they store an empty text. A Boolean target also
      // takes the plain texts Y and N in either case, although such a result is a string and not a
      // Boolean.
      if (!missing && !explicitMissing && !(type == core::ftBoolean && (upper == "Y" || upper == "N"))) {
        bool fits = true;
        switch (type) {
          case core::ftInteger:
          case core::ftFloat:
            fits = root.CanReadAs(expr::ValueType::Integer) || root.CanReadAs(expr::ValueType::Float);
            break;
          case core::ftText:
          case core::ftUpperText:
          case core::ftSoundex: fits = root.CanReadAs(expr::ValueType::String); break;
          case core::ftDateMDY:
          case core::ftDateDMY:
          case core::ftDateYMD: fits = root.CanReadAs(expr::ValueType::Float); break;
          case core::ftBoolean: fits = root.CanReadAs(expr::ValueType::Boolean); break;
          default: break;
        }
        if (!fits) {
          core::ErrorMsg(ui_, Format(GetText(23500), {cmd.LetExpr, cmd.VarName}));
          return false;
        }
      }

      std::string value;
      if (!missing && !explicitMissing) {
        switch (type) {
          // Numbers are formatted anew for the target: 3.14159 becomes "3.14" in a float with 2
          // decimals, and 2.7 becomes "3" in an integer.
          case core::ftInteger:
          case core::ftFloat: {
            double number = 0;
            try {
              number = core::TextToFloat(text);
            } catch (const core::CoreError& e) {
              // RecodeAbort is not an EExpression, so it passes the handler below and any
              // enclosing IF, and ends the run in RecodeDataFile.
              throw RecodeAbort{e.what()};
            }
            value = FixedText(number, type == core::ftFloat ? decimals : 0);
            break;
          }
          case core::ftDateMDY:
          case core::ftDateDMY:
          case core::ftDateYMD:
          case core::ftTodayYMD: value = core::DateValueToText(type, root.AsFloat()); break;
          case core::ftBoolean:
            // Only a true Boolean result is turned into Y or N; other accepted results keep their
            // text, so "y" is stored as "y".
            value = root.CanReadAs(expr::ValueType::Boolean) && root.ExprType() == expr::ValueType::Boolean
                        ? (root.AsBoolean() ? "Y" : "N")
                        : text;
            break;
          default: value = text; break;
        }
      }
      // A value that is too long is refused, not cut: 1234 does not go into a target of length 3
      // as 123. An empty value, as a missing result gives, always passes.
      if (value.size() > static_cast<std::size_t>(length)) expr::ThrowText(23502, {name});
      if (field) {
        field->FFieldText = value;
        // Set by the assignment itself, without comparing old and new text. Storing in a variable
        // does not set it, so a record where only variables were assigned is not counted as
        // changed.
        df_.CurRecModified = true;
      } else {
        // The record loop does not reset variables, so the value is still there when the next
        // record's commands run.
        variable->FFieldText = value;
      }
      return true;
    } catch (const expr::EExpression& e) {
      core::ErrorMsg(ui_, GetText(21670) + "\r" + name + "=" + cmd.LetExpr + "\r\r" + e.what());
      // Inside an IF branch these flags carry the stop outwards: exitRequest keeps the remaining
      // commands from running, and cancel makes the record loop ask the user whether to stop.
      exitRequest = true;
      cancel = true;
      return false;
    }
  }

  core::Interaction& ui_;
  core::TDatafileInfo& df_;
  DefVarSource variables_;
  expr::DataFileResolver resolver_;
  std::unordered_map<const TCheckCmd*, std::unique_ptr<expr::CompiledExpression>> compiled_;
};

// The bytes WriteNextRecord writes for the values `texts` in the fields of
// `df`, built in `out` without a string a value; false for a file with an
// encrypted field (its values are written by WriteNextRecord).
bool RecordBytesInPlace(const core::TDatafileInfo& df, const std::vector<std::unique_ptr<core::TeField>>& texts,
                        bool deleted, std::string& data, std::string& out) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // The data characters are written into a buffer of their final size, each
  // field at its place, with no append (and no capacity test) per value.
  std::size_t size = 0;
  // The size is the sum of the field widths, question fields left out. The loop below must advance
  // w by exactly FLength for each of these fields, or later values land in the wrong place and the
  // buffer is overrun. Field k of df must also match entry k of texts.
  for (const auto& f : df.FieldList)
    if (f->Felttype != core::ftQuestion) size += f->FLength;
  if (data.size() != size) data.resize(size);
  char* w = data.data();
  auto copy = [&](std::string_view v) {
    std::memcpy(w, v.data(), v.size());
    w += v.size();
  };
  auto spaces = [&](std::size_t n) {
    std::memset(w, ' ', n);
    w += n;
  };
  // As Padded: cut to the width, or padded on the left (right-aligned) or right.
  auto put = [&](std::string_view v, std::size_t width, bool right) {
    if (v.size() >= width) {
      copy(v.substr(0, width));
      return;
    }
    if (right) spaces(width - v.size());
    copy(v);
    if (!right) spaces(width - v.size());
  };
  for (std::size_t k = 0; k < df.FieldList.size(); ++k) {
    const core::TeField& f = *df.FieldList[k];
    if (f.Felttype == core::ftQuestion) continue;
    // At this point `data` may be half filled and `out` still holds the previous record, so the
    // caller must not write `out` after a false result.
    if (f.Felttype == core::ftCrypt) return false;
    const std::string& value = texts[k]->FFieldText;
    const std::size_t width = f.FLength;
    if (width == 0) continue;
    if (f.Felttype != core::ftInteger && f.Felttype != core::ftFloat) {
      put(value, width, false);
      continue;
    }
    std::string_view t = value;
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    if (t.empty()) {
      spaces(width);
    } else if (f.Felttype == core::ftFloat) {
      // The start of the field is remembered so that only its own characters are searched: "3,14"
      // in width 6 is written as "  3.14".
      char* from = w;
      put(t, width, true);
      for (char* c = from; c < w; ++c)
        if (*c == ',') *c = '.';
    } else {
      // A whole number is written plainly: no plus sign, no leading zeros.
      const bool sign = t[0] == '+' || t[0] == '-';
      std::string_view digits = t.substr(sign ? 1 : 0);
      // A sign alone or a text such as "1.5" is not a whole number and is written right-aligned as
      // it stands.
      bool whole = !digits.empty();
      for (char c : digits) whole = whole && c >= '0' && c <= '9';
      if (!whole) {
        put(t, width, true);
        continue;
      }
      const std::size_t nz = digits.find_first_not_of('0');
      // Zero never keeps a minus sign: "-0" gives "0". Likewise "+007" in width 5 becomes four
      // blanks and "7".
      const bool negative = t[0] == '-' && nz != std::string_view::npos;
      digits = nz == std::string_view::npos ? std::string_view("0") : digits.substr(nz);
      const std::size_t length = digits.size() + (negative ? 1 : 0);
      // The sign takes one place of the width, so "-12345" in width 3 gives "-12".
      if (length >= width) {
        // Cut to the width from the left, as Padded cuts.
        if (negative) *w++ = '-';
        copy(digits.substr(0, width - (negative ? 1 : 0)));
      } else {
        spaces(width - length);
        if (negative) *w++ = '-';
        copy(digits);
      }
    }
  }
  // Lines of the data characters, each with its mark and line end.
  const std::size_t lines =
      size == 0 ? 1 : (size + core::kRecLineLength - 1) / core::kRecLineLength;
  if (out.size() != size + 3 * lines) out.resize(size + 3 * lines);
  char* o = out.data();
  std::size_t pos = 0;
  // The last line may be shorter than the others. Only there does pos reach size, so a deleted
  // record has its "?" on its last line and "!" on those before it.
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t take = std::min<std::size_t>(core::kRecLineLength, size - pos);
    std::memcpy(o, data.data() + pos, take);
    o += take;
    pos += take;
    *o++ = (pos >= size && deleted) ? '?' : '!';
    *o++ = '\r';
    *o++ = '\n';
  }
  return true;
}

// The commands are written back from their parsed form by WriteCommands, not copied from the
// command file. Lines are joined by CR LF with none after the last.
std::string NotesText(const core::TDatafileInfo& df, const CommandList& commands, long long changed) {
  std::vector<std::string> lines;
  lines.push_back(Format(GetText(23526), {std::to_string(changed)}));
  lines.push_back("RECODEBLOCK");
  WriteCommands(df, commands, 2, lines);
  lines.push_back("END");
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

}  // namespace

// The result starts as Failed, so an early return needs to set a status only when the user
// cancelled. The order of the steps matters: everything that can be refused without a work file is
// checked first, and the data file is replaced only after the last record has been written and the
// work file closed.
RecodeResult RecodeDataFile(core::Interaction& ui, const RecodeRequest& request) {
  RecodeResult result;
  const std::string& rec = request.recFileName;
  const std::string& commands = request.commandFileName;
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(commands), ec)) {
    core::ErrorMsg(ui, Format(GetText(22114), {commands}));
    return result;
  }
  auto a = core::OpenToolDataFile(ui, rec, true);
  if (!a) return result;
  core::audit::AuditToolRun audit(ui, rec, "recode",
                                  "with " + fs::path(commands).filename().string());
  if (!audit.ready()) return result;
  if (a->NumRecords == 0) {
    core::ErrorMsg(ui, Format(GetText(22334), {rec}));
    return result;
  }
  // Without a key the encrypted fields cannot be processed, so the run ends before the command
  // file is read.
  if (a->HasCrypt && a->Key.empty()) {
    core::ErrorMsg(ui, Format(GetText(20108), {rec}));
    return result;
  }

  // The command file is read before the work file exists, so a file with
  // errors asks for nothing and leaves nothing behind.
  a->ChkFileName = commands;
  a->HasCheckFile = true;
  try {
    CheckLoadResult loaded = LoadCheckFile(ui, *a);
    // A single error rejects the whole command file, even if loading reports ok, so a partly
    // understood block is never run.
    if (!loaded.ok || loaded.errorCount > 0) {
      result.errorReport = loaded.errorText;
      core::ErrorMsg(ui, Format(GetText(23510), {commands}) +
                             (loaded.errorText.empty() ? "" : "\r\r" + ReportBody(loaded.errorText, commands)));
      return result;
    }
  } catch (const std::exception&) {
    core::ErrorMsg(ui, Format(GetText(22104), {commands}));
    return result;
  }
  // This shared pointer is declared before `run` and so outlives it, which keeps the command
  // addresses valid that RecodeRun uses as keys.
  std::shared_ptr<CommandList> recodeCmds = a->CheckData ? a->CheckData->RecodeCmds : nullptr;
  if (!recodeCmds) {
    core::ErrorMsg(ui, Format(GetText(23512), {commands}));
    return result;
  }

  auto b = core::NewDataFileInfo();
  const std::string work = core::ReviseWorkFileName(rec);
  if (!b) {
    core::ErrorMsg(ui, Format(GetText(20756), {work}));
    return result;
  }
  // Fields are copied in order and none is left out, so index k means the same field in both
  // files. RecordBytesInPlace and the copy loop further down rely on this.
  for (const auto& f : a->FieldList) {
    auto copy = std::make_unique<core::TeField>(*f);
    copy->ResetCheckProperties();
    copy->FOriginalQuest = copy->FQuestion;
    copy->FIndex = 0;
    copy->FFieldText.clear();
    b->FieldList.push_back(std::move(copy));
  }
  b->FileLabel = a->FileLabel;
  b->AutoFieldNames = a->AutoFieldNames;
  b->RecFileName = work;
  // Declared before the file is created, so a failed creation and each later return also pass
  // through the guard until it is released after the swap.
  core::WorkFileGuard guard(work);
  if (core::CreateDataFile(ui, *b) != core::CreateResult::Created) {
    core::ErrorMsg(ui, Format(GetText(20756), {work}));
    return result;
  }

  RecodeRun run(ui, *a);
  const long long total = a->NumRecords;
  const std::string caption = GetText(23514) + " " + fs::path(rec).filename().string();
  try {
    std::unique_ptr<core::RecReader> in = core::RecReader::Open(*a);
    std::unique_ptr<core::RecWriter> out = core::RecWriter::Append(*b);
    if (!in) throw RecodeAbort{Format(GetText(20108), {rec})};
    if (!out) throw RecodeAbort{Format(GetText(20756), {work})};
    ui.progressBegin(caption, total);
    // Ends the progress display however the block is left. Unwinding happens before a handler
    // runs, so the error messages below appear after the display has ended.
    struct ProgressEnd {
      core::Interaction& ui;
      ~ProgressEnd() { ui.progressEnd(); }
    } progressEnd{ui};
    const std::size_t count = a->FieldList.size();
    // Each record's values go into the fields' existing strings, read in place.
    const std::vector<core::FieldPlace> places = core::FieldPlaces(*a);
    std::string scratch, data, bytes;
    for (long long i = 1; in->Current() < a->NumRecords; ++i) {
      const char* record = in->Next();
      if (!record) break;
      // Deleted records are recoded and written like the others; their mark is carried over
      // through CurRecDeleted.
      a->CurRecDeleted = core::FieldsFromRecordInPlace(*a, places, record, scratch);
      a->CurRecord = in->Current();
      if (core::IsProgressStep(total, i))
        ui.progressStep(i, Format(GetText(23516), {std::to_string(i), std::to_string(total)}));
      // Cleared after the fields are filled and before the commands run, so that only the commands
      // decide whether the record counts as changed.
      a->CurRecModified = false;
      // EXIT ends the commands for one record only. That record is still written, and the next one
      // starts from the first command.
      run.exitRequest = false;
      if (!run.Exec(recodeCmds.get())) return result;
      if (a->CurRecModified) ++result.changed;
      if (RecordBytesInPlace(*b, a->FieldList, a->CurRecDeleted, data, bytes)) {
        out->Write(bytes);
        // Writing the bytes directly bypasses WriteNextRecord, so the counters of the work file
        // are kept up to date here.
        ++b->NumRecords;
        b->CurRecModified = false;
        if (b->IdNumField >= 0) ++b->NextIDNumber;
      } else {
        for (std::size_t k = 0; k < count; ++k)
          if (a->FieldList[k]->Felttype != core::ftQuestion) b->FieldList[k]->FFieldText = a->FieldList[k]->FFieldText;
        b->CurRecDeleted = a->CurRecDeleted;
        core::WriteNextRecord(*b, *out);
      }
      // Asked after the record has been written, so answering No goes on with the next record and
      // loses nothing. Yes returns before the swap and leaves the data file as it was.
      if (run.cancel || ui.cancelRequested()) {
        if (core::ConfirmDlg(ui, GetText(23518), core::mbYes | core::mbNo) == core::mbYes) {
          result.status = RecodeStatus::Cancelled;
          return result;
        }
        run.cancel = false;
      }
    }
    // Closed inside the try block, so an error thrown while closing is reported and prevents the
    // swap.
    out->Close();
  } catch (const RecodeAbort& stop) {
    core::ErrorMsg(ui, stop.message);
    return result;
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
    return result;
  } catch (const expr::EExpression& e) {
    core::ErrorMsg(ui, e.what());
    return result;
  }

  b.reset();
  // Any answer but OK counts as a cancel. The question comes even when no record was changed.
  if (core::WarningDlg(ui, Format(GetText(23520), {rec, std::to_string(result.changed)})) != core::mbOK) {
    core::InfoMsg(ui, Format(GetText(23524), {rec}));
    result.status = RecodeStatus::Cancelled;
    return result;
  }
  const std::string backup = core::OldDataFileName(rec);
  if (!core::SwapInKeepingBackup(rec, work, backup)) {
    core::ErrorMsg(ui, Format(GetText(20416), {rec}) + "\r" + GetText(20206));
    return result;
  }
  // Released only once the swap has succeeded; after a failed swap the guard is still in charge of
  // the work file.
  guard.release();
  result.status = RecodeStatus::Recoded;
  result.backupName = backup;
  audit.finish(ui, result.changed);
  core::InfoMsg(ui, Format(GetText(23522), {rec, std::to_string(result.changed), backup}));
  // The notes are written last, so they record only a recode that has really replaced the data
  // file.
  core::AddToNotes(ui, *a, NotesText(*a, *recodeCmds, result.changed));
  return result;
}

}  // namespace quendra::checks
