#pragma once
// TCheckObj: reads a check file into an open data file: field blocks with
// their settings, label blocks, file and record command blocks, the
// consistency block and INCLUDE lines. Every error is collected with its line
// number and reading goes on, so one report lists them all.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_cmd.h"
#include "checks/check_file_data.h"
#include "checks/parser.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

class TCheckObj {
 public:
  // `ui` answers the questions of revise mode; may be null (answers No).
  explicit TCheckObj(core::Interaction* ui = nullptr);
  ~TCheckObj();
  TCheckObj(const TCheckObj&) = delete;
  TCheckObj& operator=(const TCheckObj&) = delete;

  // Errors are reported with the text of their line (true) or as one line each.
  bool ShowLines = true;
  // Keep comments and unknown parts so that the checks can be written back.
  bool ReviseMode = false;
  // Name of the check file in messages and the folder relative INCLUDE names
  // are looked up in first; df.ChkFileName when empty.
  std::string CheckFileName;

  // Reads the whole check text into df (its fields must be built). Returns
  // true when no error failed the read. Each call starts a new report.
  // `text` holds the bytes of a check file: a UTF-8 file is converted to
  // Windows-1252 (see core::DecodeTextFile), and a character it cannot hold
  // is an error of its line. Included files are read the same way.
  bool ParseChecks(core::TDatafileInfo& df, const std::string& text);
  bool ParseChecks(core::TDatafileInfo& df, std::vector<std::string> lines);

  // The error report, lines joined by CR LF.
  std::string ErrorText() const;
  const std::vector<std::string>& ErrorLines() const { return report_; }
  // Number of errors reported by the last read.
  int ErrorCount() const { return errorCount_; }
  // The lines as read (INCLUDE lines expanded, kept lines commented out).
  std::vector<std::string> Lines() const;

 private:
  enum class BlockKind { None, BeforeFile, AfterFile, BeforeRecord, AfterRecord, Recode, BeforeEntry, AfterEntry, Field };

  // Reporting.
  void Report(const std::string& message, bool fails = true);
  // Where an expanded line came from: a line of the check file itself, or of
  // the included file includeNames_[file].
  struct LineOrigin {
    int line = 0;
    int file = -1;
  };
  void ReportAt(LineOrigin origin, const std::string& lineText, const std::string& message);
  LineOrigin ReportOrigin() const;
  void ReportUnconvertible(const std::vector<int>& lines, const std::vector<std::string>& text,
                           int file);
  bool AskKeepUnknownBlock();
  bool AskKeepUnknownCommand();

  // Reading.
  bool ExpandIncludes(std::vector<std::string>& lines);
  void ReadTopLevel();
  void ReadFieldBlock(int fieldNo);
  void ReadLabelBlocks();
  void ReadConsistencyBlock();
  void ReadUnknownBlock();
  void ReadCommandBlock(std::shared_ptr<CommandList>& list, BlockKind kind);
  void CloseKeyGaps();

  // Field commands (field_block.cpp).
  void FieldRange();
  void FieldLegal();
  void FieldMissingValue();
  void FieldAutoSearch();
  void FieldTopOfScreen();
  void FieldAutoJump();
  void FieldJumps();
  void FieldCommentLegal();
  void FieldType();
  void FieldKey();
  void FieldEntryBlock(bool before);

  // COMMENT LEGAL after the word LEGAL, shared by field and command blocks.
  struct ComLegal {
    std::shared_ptr<core::ValueLabelSet> set;
    std::string name;
    bool show = false;
  };
  std::optional<ComLegal> ReadCommentLegal(const std::string& inlineName);
  bool CheckLabelSetFits(const core::ValueLabelSet& set);

  // Commands of the check language (command_parser.cpp).
  std::optional<TCheckCmd> ParseCommand(const std::string& token);
  std::optional<TCheckCmd> ParseLet(const std::string& token);
  std::optional<TCheckCmd> ParseIf();
  std::optional<TCheckCmd> ParseHelp();
  std::optional<TCheckCmd> ParseFieldAction(TCheckCmdKind kind);
  std::optional<TCheckCmd> ParseCommentLegalCmd();
  std::optional<TCheckCmd> ParseDefine();
  std::optional<TCheckCmd> ParseTypeCmd();
  std::optional<TCheckCmd> ParseRelate();
  std::optional<TCheckCmd> ParseWriteNote();
  std::optional<TCheckCmd> ParseBackup();
  std::optional<TCheckCmd> ParseBeep();
  std::optional<TCheckCmd> ParseLoad();
  std::optional<TCheckCmd> ParseExecute();
  std::optional<TCheckCmd> ParseColor();
  std::optional<TCheckCmd> ParseMissingValueCmd();
  std::optional<TCheckCmd> ParseCopyToClipboard();
  void UnknownCommand(const std::string& message);
  std::string BooleanRewrite(const std::string& condition) const;

  // Helpers.
  int FieldNumber(const std::string& name) const;  // in the upper-case name list, or -1
  bool IsFieldOrVariable(const std::string& name) const;
  std::string DataFileFolder() const;

  core::Interaction* ui_;
  std::unique_ptr<TParser> parser_;
  std::vector<std::string> report_;
  std::vector<LineOrigin> lineOrigin_;     // of each expanded line
  std::vector<std::string> includeNames_;  // as written in the INCLUDE lines
  std::vector<int> unconvertible_;         // lines of a UTF-8 check file Windows-1252 cannot hold
  int mainLineCount_ = 0;
  std::vector<std::string> fieldNames_;  // trimmed, upper case, in field order
  bool result_ = true;
  int errorCount_ = 0;
  int failures_ = 0;
  core::TDatafileInfo* df_ = nullptr;
  CheckFileData* data_ = nullptr;

  bool askedBlock_ = false, keepBlock_ = false;
  bool askedCommand_ = false, keepCommand_ = false;
  bool unknownSeen_ = false;

  int blockField_ = -1;
  core::TeField scratch_;
  BlockKind block_ = BlockKind::None;
  int ifDepth_ = 0;
  bool endSeen_ = false;  // an END met inside an IF also ends the enclosing block
};

}  // namespace quendra::checks
