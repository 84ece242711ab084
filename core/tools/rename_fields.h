#pragma once
// Rename fields: new names written into the field lines of a data file (and,
// when asked, into its check file), the previous files kept.

#include <map>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/tools/tool_result.h"

namespace quendra::core {

// The message for a new field name typed into row `row` of the rename grid
// (23810 too long, 23812 not starting with a letter, 23814 illegal character,
// 23816 given twice, 23818 already a field of the data file), or "" when it
// is acceptable. `newNames` holds one entry per entry of df.FieldList ("" for
// no new name); blanks around a name do not count.
std::string NewFieldNameError(const TDatafileInfo& df, const std::vector<std::string>& newNames, std::size_t row);

struct RenameRequest {
  std::string recFileName;
  // Old field name (any letter case) -> new name (letter case as typed).
  std::map<std::string, std::string> renames;
  // The check file to adapt ("" to leave the check file alone).
  std::string chkFileName;
};

struct RenameResult {
  ToolStatus status = ToolStatus::Failed;
  std::string oldFileName;  // Done: the previous data file
  std::string checkBackup;  // Done with a check file: the previous check file
};

// Checks every new name (first error shown, nothing changed), copies the data
// file line by line into a work file with the new names in columns 2 to 11 of
// the field lines, and swaps it in keeping the previous file as ".old.rec".
// With a check file, every word of it that is an old field name (outside
// quoted texts, where only "@name" counts) gets the new name; the previous
// check file is kept as ".bak". Shows 23806 (and 23808).
RenameResult RenameFields(Interaction& ui, const RenameRequest& request);

// The check file text with the renamed field names (exposed for tests).
std::string RenameInCheckText(const std::string& text, const std::map<std::string, std::string>& upperRenames);

}  // namespace quendra::core
