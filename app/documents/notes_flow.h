#pragma once
// Document > "Data entry notes": the notes file of a chosen data file (its
// name with ".not"), made with its heading when there is none yet, opened in
// an editor window.

#include "app/common/doc_flow_context.h"

namespace quendra::app {

// False when cancelled or the notes file could not be made (shown).
bool DataEntryNotesCommand(DocFlowContext& context);

}  // namespace quendra::app
