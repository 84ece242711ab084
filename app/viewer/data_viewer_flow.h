#pragma once
// "View data": choose a data file and show it in the viewer grid.

#include "app/common/doc_flow_context.h"

namespace quendra::app {

// Opens the chosen data file read-only (check file and key index included)
// in a new viewer child window. False when cancelled or not opened.
bool ViewDataCommand(DocFlowContext& context);

}  // namespace quendra::app
