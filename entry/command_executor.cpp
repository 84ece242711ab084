/*
 * Runs the commands of a check file while records are entered. install() hooks runBlock into the
 * session; runBlock picks the command list of the block, execList walks it, and execCommand
 * carries out each command, coming back to execList through execIf for a branch. Results go to
 * fields through the session, to defined variables directly and to the screen through the form. A
 * false return from execCommand ends the list it stands in, while the shared exitRequest flag also
 * ends the lists around it. The stack running_ notes how far each active list has come, which
 * RELATE needs.
 */
#include "entry/command_executor.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "checks/check_file_data.h"
#include "checks/colors.h"
#include "checks/process_state.h"
#include "core/clock.h"
#include "core/rec/notes.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/relate_member.h"
#include "entry/run_flags.h"
#include "expr/missing.h"

namespace quendra::entry {

using checks::CommandList;
using checks::TCheckCmd;
using expr::ValueType;

namespace {

core::MsgKind HelpKind(int type) {
  switch (type) {
    case checks::helpWarning: return core::MsgKind::Warning;
    case checks::helpError: return core::MsgKind::Error;
    case checks::helpConfirmation: return core::MsgKind::Confirmation;
    default: return core::MsgKind::Information;
  }
}

// The result goes to setFieldByCommand with each value that CLEAR or LET stores: false for the
// blocks before the file and before a record, true for the others.
bool ModifiesRecord(CommandBlock block) {
  return block != CommandBlock::BeforeFile && block != CommandBlock::BeforeRecord;
}

// Writes a number with a fixed count of decimals, independent of the locale. The buffer holds the
// 309 digits a double can have before the point; when the decimals no longer fit, the result is
// empty, which LetValueText treats as a failure.
std::string FixedText(double value, int decimals) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::string();
  std::string s(buf, end);
  // With two decimals -0.004 comes out as "-0.00" and is turned into "0.00", while "-0.05" holds
  // another digit and keeps its sign.
  if (s == "-0" || s.rfind("-0.", 0) == 0) {
    // A negative number that rounds to zero is written as zero.
    bool allZero = s.find_first_not_of("-0.") == std::string::npos;
    if (allZero) s.erase(0, 1);
  }
  return s;
}

std::string DateTimeStamp() {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  core::DateTime now = core::Now();
  // A month outside 1 to 12 is taken as 1 so that the index into kMonths stays in range.
  int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
  return core::TwoDigits(now.day) + " " + kMonths[month - 1] + " " + std::to_string(now.year) + " " +
         core::TwoDigits(now.hour) + ":" + core::TwoDigits(now.minute);
}

// " (caption value)" or " (NAME = value)" for the status-bar field, else "".
std::string StatusBarPart(const core::TDatafileInfo& df) {
  // The first status-bar field found is the one used; later ones are not looked at.
  for (const auto& f : df.FieldList) {
    if (!f->FIsTypeStatusBar) continue;
    std::string caption = df.CheckData ? df.CheckData->StatusBarText : std::string();
    // A caption of blanks counts as none, but a real caption is used untrimmed.
    std::string head = core::Trim(caption).empty() ? f->FName + " =" : caption;
    return " (" + head + " " + core::Trim(f->FFieldText) + ")";
  }
  return std::string();
}

}  // namespace

// Splits at blanks and tabs outside double quotes and drops the quotes themselves. Quotes may open
// inside a word: a"b c"d gives the single argument "ab cd". A quote left open runs to the end of
// the text.
std::vector<std::string> SplitExecuteParams(const std::string& params) {
  std::vector<std::string> out;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : params) {
    if (c == '"') {
      quoted = !quoted;
      // Set by the quote itself, so that a pair of quotes with nothing between them yields an
      // empty argument instead of vanishing.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) out.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(word);
  return out;
}

// Turns the result of an expression into the text a field or variable of `type` stores. False
// means that the result does not suit the type; execLet then stores an empty text. The length is
// not checked here but in execLet.
bool LetValueText(const expr::TExpression& result, int type, int decimals, std::string& text) {
  const ValueType rt = result.ExprType();
  const bool number = rt == ValueType::Integer || rt == ValueType::Float;
  switch (type) {
    case core::ftBoolean: {
      if (rt == ValueType::Boolean) {
        text = result.AsBoolean() ? "Y" : "N";
        return true;
      }
      // A text result is accepted for a boolean when it is Y or N in either case.
      std::string t = core::UpperCase(result.AsString());
      if (t != "Y" && t != "N") return false;
      text = t;
      return true;
    }
    case core::ftInteger:
    case core::ftFloat:
    case core::ftIdNum:
      if (!number) return false;
      // Integer types are written without decimals, which rounds: 2.7 becomes "3".
      text = FixedText(result.AsFloat(), type == core::ftFloat ? decimals : 0);
      return !text.empty();
    case core::ftText:
    case core::ftUpperText:
    case core::ftSoundex:
      if (rt != ValueType::String) return false;
      text = type == core::ftUpperText ? core::UpperCase(result.AsString()) : result.AsString();
      return true;
    default:
      if (core::IsDateType(type)) {
        if (!number) return false;
        // The fraction is a time of day. Dropping it before the range test lets 2958465.75 pass as
        // the last day allowed.
        double day = std::floor(result.AsFloat());
        if (day < 1 || day > 2958465) return false;  // outside the years 1 to 9999
        text = core::DateValueToText(type, day);
        return true;
      }
      text = result.AsString();
      return true;
  }
}

// vars_ receives the address of library_ while no library has been loaded yet; loadLibrary fills
// that same object later.
CommandExecutor::CommandExecutor(EntrySession& session, FormView& form, core::Interaction& ui)
    : session_(session), form_(form), ui_(ui), vars_(session.datafile(), &library_) {}

CommandExecutor::~CommandExecutor() = default;

void CommandExecutor::install() {
  // The hook holds a plain `this`, so the executor must live as long as the session may still run
  // blocks through it.
  session_.setCommandHook([this](EntrySession&, CommandBlock block, int field) { runBlock(block, field); });
}

void CommandExecutor::loadLibrary() {
  // Set before the attempt, so a library that fails to load is reported once and not again at each
  // block.
  libraryTried_ = true;
  const core::TDatafileInfo& df = session_.datafile();
  if (!df.CheckData || df.CheckData->LoadLibraryPath.empty()) return;
  try {
    // Assigned into the existing object, because vars_ was given its address in the constructor.
    library_ = std::move(*expr::TQenExternalUDFList::Load(df.CheckData->LoadLibraryPath, ui_));
  } catch (const std::exception& e) {
    // Entry goes on; expressions that call the library report an unknown name.
    core::ErrorMsg(ui_, e.what());
  }
}

// Entry point for the session. `field` matters just for the two entry blocks, whose lists belong
// to the field; the other lists belong to the check file data. Without check file data, or with a
// field number out of range, no list is found and nothing runs.
void CommandExecutor::runBlock(CommandBlock block, int field) {
  if (!libraryTried_) loadLibrary();
  core::TDatafileInfo& df = session_.datafile();
  const checks::CheckFileData* data = df.CheckData.get();
  const CommandList* list = nullptr;
  switch (block) {
    case CommandBlock::BeforeFile: list = data ? data->BeforeFileCmds.get() : nullptr; break;
    case CommandBlock::AfterFile: list = data ? data->AfterFileCmds.get() : nullptr; break;
    case CommandBlock::BeforeRecord: list = data ? data->BeforeRecordCmds.get() : nullptr; break;
    case CommandBlock::AfterRecord: list = data ? data->AfterRecordCmds.get() : nullptr; break;
    case CommandBlock::BeforeEntry:
    case CommandBlock::AfterEntry:
      if (field >= 0 && field < static_cast<int>(df.FieldList.size())) {
        const core::TeField& f = *df.FieldList[static_cast<std::size_t>(field)];
        list = (block == CommandBlock::BeforeEntry ? f.FBeforeCmds : f.FAfterCmds).get();
      }
      break;
  }
  // Every block starts afresh: an EXIT of the block before (or a QUIT, which
  // closes every form) must not keep this one from running. AFTER FILE holds
  // the BACKUP, which would otherwise be skipped after an EXIT.
  Flags().exitRequest = false;
  if (list) execList(*list, block);
}

// Runs the commands in order until one returns false or exitRequest is set. The frame on running_
// points to the list, so the list must stay unchanged while it runs.
void CommandExecutor::execList(const CommandList& list, CommandBlock block) {
  if (Flags().exitRequest || list.empty()) return;
  running_.push_back({&list, nullptr, 0});
  for (std::size_t i = 0; i < list.Items.size(); ++i) {
    if (Flags().exitRequest) break;
    // Advanced before the command runs, so that a RELATE inside it sees the commands behind itself
    // and not itself again.
    running_.back().next = i + 1;
    if (!execCommand(list.Items[i], block)) break;
  }
  running_.pop_back();
}

// Does the same as execList for a row of pointers, the form in which commandsAfterRelate returns
// commands. The commands must outlive the run.
void CommandExecutor::execQueue(const std::vector<const TCheckCmd*>& cmds, CommandBlock block) {
  if (Flags().exitRequest || cmds.empty()) return;
  running_.push_back({nullptr, &cmds, 0});
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (Flags().exitRequest) break;
    running_.back().next = i + 1;
    if (!execCommand(*cmds[i], block)) break;
  }
  running_.pop_back();
}

// Collects what is still to run, from the innermost list outwards, which is the order in which it
// would have run. If a branch holds RELATE, C and the list around it goes on with D after the IF,
// the result is C, D. The pointers refer to commands owned by the lists.
std::vector<const TCheckCmd*> CommandExecutor::commandsAfterRelate() const {
  std::vector<const TCheckCmd*> rest;
  for (auto frame = running_.rbegin(); frame != running_.rend(); ++frame) {
    if (frame->list)
      for (std::size_t i = frame->next; i < frame->list->Items.size(); ++i) rest.push_back(&frame->list->Items[i]);
    else
      for (std::size_t i = frame->next; i < frame->queue->size(); ++i) rest.push_back((*frame->queue)[i]);
  }
  return rest;
}

// Finds the field a command acts on: its own field number first, then a lookup by name, then the
// current field. A lookup with a negative result also falls back to the current field, as does
// kComLegFieldName, which is not looked up. Returns -1 when that leaves no valid field, so callers
// test before indexing.
int CommandExecutor::targetField(const TCheckCmd& cmd) const {
  const core::TDatafileInfo& df = session_.datafile();
  int n = cmd.FieldNo;
  if (n < 0 && !cmd.FieldName.empty() && cmd.FieldName != checks::kComLegFieldName)
    n = df.GetFieldNumber(cmd.FieldName);
  if (n < 0) n = df.CurField;
  if (n < 0 || n >= static_cast<int>(df.FieldList.size())) return -1;
  return n;
}

std::string CommandExecutor::insertContents(const std::string& text) const {
  return core::InsertFieldContents(
      text, session_.datafile(), [](const core::TDatafileInfo& df, const std::string& name, std::string& value) {
        // This lookup serves names that are not fields of the data file.
        const checks::TDefVar* v = checks::GetDefVar(df, name);
        if (!v) return false;
        value = core::Trim(v->FFieldText);
        return true;
      });
}

const expr::TExpression& CommandExecutor::evaluate(const TCheckCmd& cmd, const std::string& text) {
  // Compiled expressions are kept by the address of the command, so `text` counts at the first run
  // and commands must not move in memory afterwards. If compiling throws, the slot stays empty and
  // the next run tries again.
  auto& slot = compiled_[&cmd];
  if (!slot) slot = std::make_unique<expr::CompiledExpression>(text, vars_.resolver());
  // IGNOREMISSING of the check file switches the missing-value rule off.
  expr::Missing().MissingPropagation = checks::MissingPropagation();
  return slot->Evaluate();
}

// Returns true when the list may go on and false when it must end. EXIT, QUIT and a RELATE that
// ends the list set exitRequest as well, so the enclosing lists stop too.
bool CommandExecutor::execCommand(const TCheckCmd& cmd, CommandBlock block) {
  core::TDatafileInfo& df = session_.datafile();
  switch (cmd.Kind) {
    case checks::cmdIf: execIf(cmd, block); break;
    case checks::cmdLet: execLet(cmd, block); break;
    case checks::cmdHelp: execHelp(cmd); break;
    case checks::cmdHide:
    case checks::cmdUnhide: {
      int f = targetField(cmd);
      if (f >= 0) form_.setFieldHidden(f, cmd.Kind == checks::cmdHide);
      break;
    }
    case checks::cmdClear: {
      int f = targetField(cmd);
      if (f < 0) break;
      // Here CLEAR drops the value labels of the field and leaves its value alone.
      if (cmd.FieldName == checks::kComLegFieldName) {
        df.FieldList[static_cast<std::size_t>(f)]->FValueLabelRec.reset();
        break;
      }
      session_.setFieldByCommand(f, std::string(), ModifiesRecord(block));
      form_.setCommentLabel(f, std::string());
      break;
    }
    case checks::cmdGoto:
      // WRITE is taken as the command to write when no field number is attached; with one, the
      // GOTO goes to that field.
      if (cmd.FieldNo == -1 && core::UpperCase(cmd.FieldName) == "WRITE") {
        // A write that does not succeed leaves commandMoved as it was.
        if (session_.writeByCommand()) Flags().commandMoved = true;
      } else if (int f = targetField(cmd); f >= 0) {
        session_.gotoFieldByCommand(f);
        Flags().commandMoved = true;
      }
      break;
    case checks::cmdCommentLegal: {
      int f = targetField(cmd);
      if (f < 0) break;
      df.FieldList[static_cast<std::size_t>(f)]->FValueLabelRec = cmd.LabelSet;
      // The labels go to the target field, but the list opens at the current field when there is
      // one.
      if (cmd.ShowList) form_.openPickList(df.CurField >= 0 ? df.CurField : f);
      break;
    }
    case checks::cmdExit: Flags().exitRequest = true; return false;
    case checks::cmdType: {
      if (cmd.TypeText == checks::kTypeCommentAllFieldsMarker) break;
      int f = targetField(cmd);
      if (f < 0) break;
      form_.setCommentColour(f, checks::ColourRgb(cmd.TypeColor));
      form_.setCommentLabel(f, insertContents(cmd.TypeText));
      break;
    }
    case checks::cmdRelate: {
      // The remaining commands are collected while the frames are still on running_. When relate()
      // returns true they have been handed over, and ending the lists here keeps them from being
      // run from this stack as well.
      RelateMember* relate = session_.relate();
      // Outside a set of related files the list ends as it would after one.
      if (relate && !relate->relate(cmd, commandsAfterRelate())) return true;
      Flags().exitRequest = true;
      return false;
    }
    // A failed note returns false without setting exitRequest: inside an IF it ends the branch,
    // and the list around the IF goes on.
    case checks::cmdWriteNote: return execWriteNote(cmd);
    case checks::cmdBackup: execBackup(block); break;
    case checks::cmdBeep: form_.systemSound(cmd.BeepKind); break;
    case checks::cmdExecute: execExecute(cmd); break;
    case checks::cmdColor: execColor(cmd); break;
    case checks::cmdQuit:
      // Stops the enclosing lists; the false return alone would end just this one.
      Flags().exitRequest = true;
      form_.quitProgram();
      return false;
    case checks::cmdCopyToClipboard: form_.setClipboardText(insertContents(cmd.ClipText)); break;
    case checks::cmdLeaveField:
      // Only the move of the field left: its checks and AFTER ENTRY have run.
      session_.resumeLeave(cmd.LeaveDir, cmd.LeftLastField);
      Flags().commandMoved = true;
      break;
    default: break;  // DEFINE, AUTOSAVE, CONFIRM, ... took effect when the file was read
  }
  return true;
}

// Runs one of the two branches, or neither when the condition raises an error or cannot be read as
// a boolean. An error therefore does not count as false and does not lead to ELSE.
void CommandExecutor::execIf(const TCheckCmd& cmd, CommandBlock block) {
  bool truth = false;
  try {
    const expr::TExpression& root = evaluate(cmd, cmd.CondExpr);
    if (!root.CanReadAs(ValueType::Boolean)) return;
    truth = root.AsBoolean();
  } catch (const std::exception& e) {
    if (showExprErr_) core::ErrorMsg(ui_, core::GetText(21672) + "\r" + e.what());
    return;
  }
  const CommandList* branch = truth ? cmd.ThenCmds.get() : cmd.ElseCmds.get();
  if (branch) execList(*branch, block);
}

// Evaluates first and stores afterwards. An error or a result of the wrong kind empties the
// target, whereas a text that is too long leaves the old value in place. A missing result is
// stored as an empty text.
void CommandExecutor::execLet(const TCheckCmd& cmd, CommandBlock block) {
  core::TDatafileInfo& df = session_.datafile();
  int field = -1;
  checks::TDefVar* var = nullptr;
  int type = 0, length = 0, decimals = 0;
  std::string name;
  if (cmd.IsField) {
    field = cmd.FieldNo >= 0 ? cmd.FieldNo : df.GetFieldNumber(cmd.VarName);
    if (field < 0 || field >= static_cast<int>(df.FieldList.size())) return;
    const core::TeField& f = *df.FieldList[static_cast<std::size_t>(field)];
    type = f.Felttype;
    length = f.FLength;
    decimals = f.FNumDecimals;
    name = f.FName;
  } else {
    var = checks::GetDefVar(df, cmd.VarName);
    if (!var) return;
    type = var->Felttype;
    length = var->FLength;
    decimals = var->FNumDecimals;
    name = var->FName;
  }
  // A variable is written directly; a field goes through the session, together with whether the
  // block modifies the record.
  auto store = [&](const std::string& text) {
    if (var)
      var->FFieldText = text;
    else
      session_.setFieldByCommand(field, text, ModifiesRecord(block));
  };
  const std::string heading = core::GetText(21670) + "\r" + name + "=" + cmd.LetExpr + "\r\r";

  std::string text;
  bool fits = true;
  try {
    const expr::TExpression& root = evaluate(cmd, cmd.LetExpr);
    // Just the bare name _M counts here, in either case and with blanks around it; a longer
    // expression is judged by ResultIsMissing.
    const bool isM = core::UpperCase(core::Trim(cmd.LetExpr)) == "_M";
    if (isM || expr::ResultIsMissing())
      text.clear();
    else
      fits = LetValueText(root, type, decimals, text);
  } catch (const std::exception& e) {
    if (showExprErr_) core::ErrorMsg(ui_, heading + e.what());
    store(std::string());
    return;
  }
  if (!fits) {
    store(std::string());
    return;
  }
  // The length covers sign, point and decimals: 12.5 with two decimals is "12.50", five
  // characters, and is refused at length 4.
  if (text.size() > static_cast<std::size_t>(length)) {
    if (showExprErr_) core::ErrorMsg(ui_, heading + core::Format(core::GetText(23502), {name}));
    return;
  }
  store(text);
  // keyCheckByCommand is given the field number and not the text, so the value has to be stored
  // before the check of an indexed field.
  if (field >= 0 && !text.empty() && df.FieldList[static_cast<std::size_t>(field)]->FIndex > 0) {
    // The check may move to another record. The number kept here tells whether the rejected value
    // still belongs to the record on screen; emptying the field after a move would change the
    // wrong record.
    const std::int32_t record = df.CurRecord;
    if (!session_.keyCheckByCommand(field)) {
      if (df.CurRecord == record)
        store(std::string());
      else
        Flags().exitRequest = true;  // the user went to the record that holds the value
    }
  }
}

void CommandExecutor::execHelp(const TCheckCmd& cmd) {
  std::string text = insertContents(cmd.MsgText);
  // Without keys the message just informs: the form may show it itself, and a false return from it
  // brings up the ordinary dialog. The key result is left alone.
  if (cmd.MsgKeys.empty()) {
    if (!form_.showHelpMessage(text, cmd.MsgType)) core::ShowMessageDlg(ui_, text, HelpKind(cmd.MsgType), core::mbOK);
    return;
  }
  std::string keys = core::UpperCase(cmd.MsgKeys);
  int result = form_.showHelpBox(text, cmd.MsgType, keys);
  // Results from 0 to the number of keys are kept and others become 0. With the keys "YN", 0, 1
  // and 2 stand, while -1 and 3 turn into 0.
  if (result < 0 || result > static_cast<int>(keys.size())) result = 0;
  expr::SetKeyPressResult(keys, result);
}

// Appends one entry, a stamp line and the note, to the notes file of the data file. Returns false
// when the entry could not be written completely, after undoing what was written.
bool CommandExecutor::execWriteNote(const TCheckCmd& cmd) {
  const core::TDatafileInfo& df = session_.datafile();
  std::string stamp = DateTimeStamp() + " ";
  // A new record has no number to show yet, so a text stands in its place.
  stamp += df.CurRecord == core::NewRecord ? core::GetText(21682)
                                           : core::GetText(21684) + " " + std::to_string(df.CurRecord);
  stamp += StatusBarPart(df);
  if (df.CurField >= 0 && df.CurField < static_cast<int>(df.FieldList.size()))
    stamp += "  Field: " + df.FieldList[static_cast<std::size_t>(df.CurField)]->FName;

  const std::string fileName = core::NotesFileName(df);
  std::error_code ec;
  const bool exists = std::filesystem::exists(fileName, ec);
  // The heading with its ruled line is written just when the file is new.
  std::string out;
  if (!exists)
    out = core::Format(core::GetText(22000), {df.RecFileName}) + "\r\n" + std::string(80, '-') + "\r\n\r\n";
  out += "\r\n" + stamp + "\r\n" + insertContents(cmd.NoteText) + "\r\n";
  // The size before the append is what a failed write is cut back to.
  const std::uintmax_t oldSize = exists ? std::filesystem::file_size(fileName, ec) : 0;
  // Append mode creates a missing file, and binary mode keeps the "\r\n" line ends as they are
  // built here.
  std::FILE* file = std::fopen(fileName.c_str(), "ab");
  bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // Buffered data may reach the disk only at fclose, so its result counts too. It stands before
  // `&& ok` so that the file is closed even after a failed write.
  if (file) ok = std::fclose(file) == 0 && ok;
  // When the file could not be opened there is nothing to take back; `file` then serves merely as
  // a sign of whether it was opened.
  if (!ok) {
    // A half-written entry is taken back so the file stays as it was.
    if (file && !exists) std::filesystem::remove(fileName, ec);
    else if (file) std::filesystem::resize_file(fileName, oldSize, ec);
    core::ErrorMsg(ui_, core::Format(core::GetText(22002), {fileName}) + "\r\r" + core::GetText(20206));
    return false;
  }
  if (cmd.ShowNotes) form_.showNotes();
  return true;
}

// Accepted in the block after the file and answered with an error message in the others. The
// backup itself is left to the callback backup_.
void CommandExecutor::execBackup(CommandBlock block) {
  if (block != CommandBlock::AfterFile) {
    core::ErrorMsg(ui_, core::GetText(21518));
    return;
  }
  const core::TDatafileInfo& df = session_.datafile();
  // Nothing is copied unless the check file names a target and the file is closing normally.
  if (!df.CheckData || !df.CheckData->BackupList || !closingNormally_) return;
  // A session that wrote no records has nothing new to back up.
  if (session_.recordsWritten() == 0 || !backup_) return;
  const checks::BackupTarget& target = *df.CheckData->BackupList;
  std::string dataFile = target.DataFile.empty() ? df.RecFileName : target.DataFile;
  // The order carries the meaning: the target directory first, then the data file, then the
  // related files.
  std::vector<std::string> list{target.Dir, dataFile};
  list.insert(list.end(), target.RelatedFiles.begin(), target.RelatedFiles.end());
  backup_(ui_, list);
}

void CommandExecutor::execExecute(const TCheckCmd& cmd) {
  ExecuteRequest request;
  // Unlike the parameters, the program text is not split, so blanks in it stay part of the program
  // name.
  request.program = insertContents(cmd.ExecTarget);
  // Split before field values go in: a value with blanks stays one argument.
  for (const std::string& arg : SplitExecuteParams(cmd.ExecParams)) request.args.push_back(insertContents(arg));
  request.hide = cmd.ExecHide;
  request.wait = cmd.ExecWait;
  ExecuteOutcome outcome = form_.executeProgram(request);
  // A declined or failed start leaves the key result of an earlier command as it was.
  if (outcome.status == ExecuteOutcome::Status::Declined) return;
  if (outcome.status == ExecuteOutcome::Status::Failed) {
    core::ErrorMsg(ui_, core::Format(core::GetText(21694), {cmd.ExecTarget}));
    return;
  }
  // The exit code is known just when the command waited for the program; otherwise -1 is set.
  expr::SetKeyPressResult(std::string(), cmd.ExecWait ? outcome.exitCode : -1);
}

void CommandExecutor::execColor(const TCheckCmd& cmd) {
  // The same number means different colours depending on whether the command was written with
  // number codes, so each colour goes through this choice.
  auto rgb = [&cmd](int n) { return cmd.NumberCodes ? checks::PaletteRgb(n) : checks::ColourRgb(n); };
  if (cmd.ColorPart == checks::colorBackground) {
    if (cmd.BackColor != checks::kColorNotGiven) form_.setFormBackground(rgb(cmd.BackColor));
  } else if (cmd.ColorPart == checks::colorQuestion) {
    // A colour that was not given stays empty instead of getting a default, so the form can tell
    // the two cases apart.
    std::optional<std::uint32_t> text, back;
    if (cmd.TextColor != checks::kColorNotGiven) text = rgb(cmd.TextColor);
    if (cmd.BackColor != checks::kColorNotGiven) back = rgb(cmd.BackColor);
    form_.setQuestionColours(text, back);
  }
  // COLOR DATA took effect when the form was built.
}

}  // namespace quendra::entry
