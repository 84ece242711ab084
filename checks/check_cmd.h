#pragma once
// One parsed command of the check language (TCheckCmd), the lists that hold
// them, and defined variables (TDefVar). Conditions and assignments keep their
// expressions as text: the expression engine parses them when they run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rec/field.h"

namespace quendra::checks {

// The number is the keyword's position in the command keyword table.
enum TCheckCmdKind : std::uint8_t {
  cmdIf = 0,
  cmdHelp = 1,
  cmdHide = 2,
  cmdUnhide = 3,
  cmdClear = 4,
  cmdGoto = 5,
  cmdCommentLegal = 6,
  cmdExit = 7,
  cmdDefine = 8,
  cmdAutosave = 9,
  cmdConfirm = 10,
  cmdType = 11,
  cmdRelate = 12,
  cmdIgnoreMissing = 13,
  cmdWriteNote = 14,
  cmdBackup = 15,
  cmdBeep = 16,
  cmdLoad = 17,
  cmdExecute = 18,
  cmdColor = 19,
  cmdMissingValue = 20,
  cmdQuit = 21,
  cmdCopyToClipboard = 22,
  cmdLet = 23,
  cmdComment = 24,
  cmdLeaveField = 25,
};
constexpr int kCommandKeywordCount = 23;  // IF .. COPYTOCLIPBOARD are matched as keywords

// The keyword of a command kind ("IF", "LET", ...); "dummy" for cmdComment,
// "leavefield" for cmdLeaveField, "" when out of range.
std::string CommandKeyword(int kind);
// The kind whose keyword equals `word` in upper case among the first
// kCommandKeywordCount keywords, or -1.
int FindCommandKeyword(const std::string& word);

enum HelpType : std::uint8_t { helpWarning = 0, helpError = 1, helpInformation = 2, helpConfirmation = 3 };
enum VarScope : std::uint8_t { scopeLocal = 0, scopeGlobal = 1, scopeCumulative = 2 };
enum ColorPart : std::uint8_t { colorQuestion = 1, colorData = 2, colorBackground = 3 };
constexpr std::uint8_t kColorNotGiven = 255;

// Marker text of TYPE COMMENT ALLFIELDS in a command block; executors skip it.
inline const std::string kTypeCommentAllFieldsMarker = "\xA4\xA4typecommentlegalallfields\xA4\xA4";
// FieldName of HIDE/UNHIDE/CLEAR/GOTO acting on the current field's value labels.
inline const std::string kComLegFieldName = "$$COMLEG";

struct CommandList;

// One command. Only the members of its kind are meaningful.
struct TCheckCmd {
  TCheckCmdKind Kind = cmdComment;

  // cmdIf
  std::string CondExpr;  // the condition prepared for the expression engine, in parentheses
  std::string CondText;  // the condition as written
  std::unique_ptr<CommandList> ThenCmds, ElseCmds;  // null when empty

  // cmdHelp
  std::string MsgText;
  std::uint8_t MsgType = helpInformation;
  std::string MsgKeys;

  // cmdHide, cmdUnhide, cmdClear, cmdGoto, cmdCommentLegal, cmdType, cmdLet
  std::int32_t FieldNo = -1;
  std::string FieldName;

  // cmdCommentLegal
  std::string LabelName;
  std::shared_ptr<core::ValueLabelSet> LabelSet;  // owned by the data file
  bool ShowList = false;

  // cmdDefine, cmdLet
  std::string VarName;
  std::uint8_t VarType = core::ftInteger;
  std::int32_t VarLength = 0;
  std::uint8_t VarDecimals = 0;
  std::uint8_t VarScope = scopeLocal;

  // cmdType
  std::string TypeText;
  std::int32_t TypeColor = 2;

  // cmdRelate
  std::string RelField;
  std::int32_t RelFileNo = -1;
  std::string RelFile;
  bool OneToOne = false;

  // cmdWriteNote
  std::string NoteText;
  bool ShowNotes = false;

  // cmdBackup
  std::string BackupDir;

  // cmdBeep: 0 warning, 1 confirmation, 2 default
  std::uint8_t BeepKind = 2;

  // cmdLoad
  std::string LibPath;

  // cmdExecute
  std::string ExecTarget, ExecParams;
  bool ExecHide = false, ExecWait = false;

  // cmdColor
  std::uint8_t ColorPart = 0;
  std::uint8_t TextColor = 0;
  std::uint8_t BackColor = kColorNotGiven;
  bool NumberCodes = false;

  // cmdCopyToClipboard
  std::string ClipText;

  // cmdLet
  bool IsField = false;
  bool WithLet = false;
  std::string LetExpr;

  // cmdComment
  std::string CommentText;

  // cmdLeaveField (made by data entry, never by the reader)
  std::uint8_t LeaveDir = 0;
  bool LeftLastField = false;
};

// An ordered list of owned commands. Freeing it frees nested IF lists.
struct CommandList {
  CommandList() = default;
  CommandList(const CommandList&) = delete;
  CommandList& operator=(const CommandList&) = delete;
  ~CommandList();

  std::vector<TCheckCmd> Items;

  std::size_t size() const { return Items.size(); }
  bool empty() const { return Items.empty(); }
  const TCheckCmd& operator[](std::size_t i) const { return Items[i]; }
  TCheckCmd& operator[](std::size_t i) { return Items[i]; }
};

// A variable made by DEFINE.
struct TDefVar {
  std::string FName;  // at most 16 characters
  std::uint8_t Felttype = core::ftInteger;
  std::int32_t FLength = 0;
  std::uint8_t FNumDecimals = 0;
  std::string FFieldText;  // the current value, as it would stand in a field of that type
  std::uint8_t FScope = scopeLocal;
};

}  // namespace quendra::checks
