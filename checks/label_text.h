#pragma once
// The value label editor's text: one label set written as "LABEL name",
// value/label lines and "END" (or "COMMENT LEGAL" ... "END" for the inline
// set of a field), checked when the user accepts it, and the outcome applied
// to the data file's label sets.

#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

enum class LabelOutcome { NewSet, ReplaceOwn, ReplaceLibrary, ReplaceInline, Unchanged, Refused };

struct LabelEdit {
  LabelOutcome outcome = LabelOutcome::Unchanged;
  std::string keptName;  // at most 20 characters; "name\xA4" for a library set
  std::vector<core::ValueLabelItem> entries;
};

// What the editor opens with for the value label list entry `entry` (as listed,
// with its marker), or for a new set of `field` when `entry` is empty.
struct LabelEditorStart {
  std::string name;         // the set's name without marker
  bool fieldBlock = false;  // an inline COMMENT LEGAL set
  std::string text;         // lines joined by CR LF (no final line break)
  bool caretAtEnd = false;  // at the end of the second line rather than at the start
};
LabelEditorStart StartLabelEdit(const core::TDatafileInfo& df, const std::string& entry,
                                const core::TeField& field);

// Checks an accepted label text. Errors are shown as error boxes (22500 to
// 22508, 22874) and give Refused; replacing an existing set (22510) or a
// library set (22512) is asked first, and Cancel also gives Refused.
LabelEdit CheckLabelText(core::Interaction& ui, const core::TDatafileInfo& df, const std::string& text,
                         bool fieldBlock);

// Puts an accepted edit into df and, for a new or replaced named set, makes it
// `field`'s value labels when its values fit the field (else 22852/22710 is
// shown and the field keeps its labels). `inlineName` is the set name the
// editor was opened on (for ReplaceInline). Returns the name to select in the
// value label list.
std::string ApplyLabelEdit(core::Interaction& ui, core::TDatafileInfo& df, core::TeField& field, LabelEdit edit,
                           const std::string& inlineName);

// True when every non-comment value of `set` fits `field` (width and type).
// Otherwise the reason as a numbered text (22852 or 22710) in `error`.
bool LabelSetFitsField(const core::ValueLabelSet& set, const core::TeField& field, std::string& error);

}  // namespace quendra::checks
