#pragma once
// Runs the command lists of a check file while data are keyed: BEFORE/AFTER
// FILE, BEFORE/AFTER RECORD and BEFORE/AFTER ENTRY of a field. Commands act
// on the form through FormView, on the record through EntrySession and talk
// to the user through core::Interaction. Expressions are read once per
// command and kept for the life of the executor.
//
//   CommandExecutor exec(session, form, ui);
//   exec.install();       // the session runs its blocks through exec
//   session.begin();

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/check_cmd.h"
#include "core/interaction.h"
#include "entry/entry_session.h"
#include "entry/form_view.h"
#include "entry/handle_vars.h"
#include "expr/compiled_expression.h"
#include "expr/external_library.h"

namespace quendra::entry {

// The list backup run by BACKUP when the form closes: item 0 the destination
// folder, item 1 the data file, then its related files. True when done.
using BackupRunner = std::function<bool(core::Interaction&, const std::vector<std::string>&)>;

class CommandExecutor {
 public:
  CommandExecutor(EntrySession& session, FormView& form, core::Interaction& ui);
  ~CommandExecutor();
  CommandExecutor(const CommandExecutor&) = delete;
  CommandExecutor& operator=(const CommandExecutor&) = delete;

  // Makes the session run its command blocks through this executor.
  void install();
  // Expression errors of IF and LET are shown only when this is on.
  void setShowExprErr(bool on) { showExprErr_ = on; }
  void setBackupRunner(BackupRunner runner) { backup_ = std::move(runner); }
  // The form is closing after a QUIT or the user's close (the list backup runs
  // only then). On by default: AFTER FILE runs only when the form closes.
  void setClosingNormally(bool on) { closingNormally_ = on; }

  // Runs the block of the data file (field -1) or of a field.
  void runBlock(CommandBlock block, int field);
  // ExecCommandList: runs `list` front to back as part of `block`.
  void execList(const checks::CommandList& list, CommandBlock block);
  // Runs commands kept elsewhere (a parent's relate queue) as part of `block`.
  void execQueue(const std::vector<const checks::TCheckCmd*>& cmds, CommandBlock block);

 private:
  // False when the running list is to end.
  bool execCommand(const checks::TCheckCmd& cmd, CommandBlock block);
  void execIf(const checks::TCheckCmd& cmd, CommandBlock block);
  void execLet(const checks::TCheckCmd& cmd, CommandBlock block);
  void execHelp(const checks::TCheckCmd& cmd);
  bool execWriteNote(const checks::TCheckCmd& cmd);
  void execBackup(CommandBlock block);
  void execExecute(const checks::TCheckCmd& cmd);
  void execColor(const checks::TCheckCmd& cmd);
  int targetField(const checks::TCheckCmd& cmd) const;
  std::string insertContents(const std::string& text) const;
  const expr::TExpression& evaluate(const checks::TCheckCmd& cmd, const std::string& text);
  void loadLibrary();

  EntrySession& session_;
  FormView& form_;
  core::Interaction& ui_;
  // The functions of the check file's LOAD, filled when the first block runs
  // (loading asks the user to approve the library); empty until then.
  expr::TQenExternalUDFList library_;
  bool libraryTried_ = false;
  HandleVars vars_;
  std::unordered_map<const checks::TCheckCmd*, std::unique_ptr<expr::CompiledExpression>> compiled_;
  BackupRunner backup_;
  bool showExprErr_ = false;
  bool closingNormally_ = true;
  // The lists running now, innermost last, each with the position of the
  // command after the running one: a RELATE queues what follows it.
  struct RunningList {
    const checks::CommandList* list = nullptr;
    const std::vector<const checks::TCheckCmd*>* queue = nullptr;
    std::size_t next = 0;
  };
  std::vector<RunningList> running_;
  std::vector<const checks::TCheckCmd*> commandsAfterRelate() const;
};

// The program and its arguments of an EXECUTE parameter text: words split at
// blanks, a part in double quotes kept whole (without its quotes).
std::vector<std::string> SplitExecuteParams(const std::string& params);

// A LET result turned into the text a target of `type`, `length` and
// `decimals` holds. False when the result's type does not fit the target.
bool LetValueText(const expr::TExpression& result, int type, int decimals, std::string& text);

}  // namespace quendra::entry
