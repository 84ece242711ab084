#pragma once
// "Codebook": choose and open a data file, the export dialog in its codebook mode, then
// reports::MakeCodebook and the report in an editor window.

#include "app/common/doc_flow_context.h"

namespace quendra::app {

// The whole command. True when a codebook was shown; every failure was shown.
bool CodebookCommand(DocFlowContext& context);

}  // namespace quendra::app
