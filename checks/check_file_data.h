#pragma once
// What a check file adds to an open data file beyond the settings of its
// fields: file and record command lists, defined variables, the consistency
// block, top comments, status bar, colours, relations, backup and library.
// TDatafileInfo::CheckData holds it; EnsureCheckData creates it on first use.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_cmd.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

// One RELATE of this data file, in reading order.
struct RelationLink {
  std::int32_t RegistryIndex = -1;  // index in the process-wide relation registry
  std::int32_t KeyField = -1;       // field number of the key field
  std::int32_t FromField = -1;      // field whose block holds the RELATE
  bool OneToOne = false;
};

// Where BACKUP copies the data file to.
struct BackupTarget {
  std::string Dir;
  std::string DataFile;
  // The related data files entered with it, added when they are opened.
  std::vector<std::string> RelatedFiles;
};

// A colour set while the file is read (COLOR in BEFORE FILE, TYPE STATUSBAR ...).
struct FormColour {
  std::uint32_t Rgb = 0;
};

struct CheckFileData {
  CheckFileData();
  ~CheckFileData();
  CheckFileData(const CheckFileData&) = delete;
  CheckFileData& operator=(const CheckFileData&) = delete;

  // The data file this belongs to (relation registry entries point at it).
  const core::TDatafileInfo* Owner = nullptr;

  std::shared_ptr<CommandList> BeforeFileCmds, AfterFileCmds;
  std::shared_ptr<CommandList> BeforeRecordCmds, AfterRecordCmds;
  std::shared_ptr<CommandList> RecodeCmds;

  // Local defined variables of this data file, in definition order.
  std::vector<std::shared_ptr<TDefVar>> DefinedVars;

  // Raw CHECK and REPORT lines of the consistency block (created by the block).
  std::optional<std::vector<std::string>> ConsistencyList;
  // Top-level comment lines, kept in revise mode when the caller has created the list.
  std::optional<std::vector<std::string>> TopComments;

  // TYPE STATUSBAR.
  std::string StatusBarText;  // at most 255 characters
  std::int32_t StatusBarColour = 2;
  std::int32_t StatusBarField = -1;

  // TYPE COMMENT ALLFIELDS.
  bool TypeCommentAllFields = false;
  std::int32_t TypeCommentAllFieldsColour = 2;

  bool HasIncludeCmd = false;
  // AUDITREASON: the data form asks why a saved record is changed (logged in the audit trail).
  bool AuditReason = false;
  bool HasRepeatField = false;

  // Colours from COLOR in BEFORE FILE; empty: the program default.
  std::optional<FormColour> QuestionText, QuestionBack, FieldText, FieldBack, FormBack;
  std::optional<FormColour> FieldHighlight;  // highlight of the active field

  std::vector<RelationLink> Relations;
  bool HasRelations = false;

  std::optional<BackupTarget> BackupList;

  // LOAD: full path of the external function library (one per data file;
  // the expression engine loads it).
  std::string LoadLibraryPath;
};

// The check data of df, created (owned by df) when absent.
CheckFileData& EnsureCheckData(core::TDatafileInfo& df);

// The defined variable `name` (trimmed, any letter case): first among the
// data file's variables, then among the global ones; null when none.
TDefVar* GetDefVar(const core::TDatafileInfo& df, const std::string& name);

}  // namespace quendra::checks
