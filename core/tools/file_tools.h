#pragma once
// The small data file tools: copy a structure, write a questionnaire from a
// data file, edit the data file label, clear the checks.

#include <string>

#include "core/interaction.h"
#include "core/tools/tool_result.h"

namespace quendra::core {

struct CopyStructureRequest {
  std::string oldFileName;
  std::string newFileName;  // ".rec" is added when it has no extension
  std::string newLabel;     // at most 50 characters; blank: no label
  bool copyTextFields = true;
  bool copyCheckFile = true;  // ignored when the old file has no check file
  // The user already agreed to replace an existing new file (dialog, --yes):
  // otherwise 21500 is asked.
  bool overwriteConfirmed = false;
};

// Writes a new data file with the old header settings (naming, password
// check value), the new label and the old field lines (without text fields
// when asked), and no records; copies the check file when asked. Shows 21004
// on success, 21006 or the opening errors (20108, 20112) on failure.
ToolStatus CopyDataFileStructure(Interaction& ui, const CopyStructureRequest& request);

// Writes the questionnaire of a data file (names inserted) to `qesFileName`
// without asking for the data file's password. An existing questionnaire is
// replaced only when `overwriteConfirmed` or after 21500. Shows 22350, or
// 20112 / 22352 + 20206.
ToolStatus MakeQesFromDataFile(Interaction& ui, const std::string& recFileName, const std::string& qesFileName,
                               bool overwriteConfirmed);

// The label of the header line after "FILELABEL: " (any letter case), or "".
std::string HeaderLabel(const std::string& headerLine);
// The header line with `label` (trimmed, cut to 50) in place of its label;
// an empty label removes it.
std::string HeaderWithLabel(const std::string& headerLine, const std::string& label);

// Replaces the label in the header line of a data file, all other bytes
// unchanged; the previous file is not kept. Shows 20760, or 20108 / a disk error.
ToolStatus SetDataFileLabel(Interaction& ui, const std::string& recFileName, const std::string& label);

// Asks twice (20508, 20512), then renames the check file of the data file to
// ".bak" (replacing an older ".bak"). The data file is not changed.
ToolStatus ClearAllChecks(Interaction& ui, const std::string& recFileName);

}  // namespace quendra::core
