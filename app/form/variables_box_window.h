#pragma once
// The variables box of the data form (F2 pressed twice): the global and
// local defined variables with their current values, the key fields and
// the relations of the data file, in the plain text window of the label
// editor. It shows a snapshot: nothing typed into it goes anywhere.

#include "app/common/value_label_editor.h"
#include "core/rec/datafile.h"

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

// Opens the variables box of `df` over `parent`, the caret at the start. The
// window blocks the rest of the program but not the caller, and deletes
// itself when closed.
TLabelEditForm* ShowVariablesBox(core::Interaction& ui, const core::TDatafileInfo& df, QWidget* parent);

}  // namespace quendra::app
