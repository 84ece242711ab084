#pragma once
// "Validate Duplicate Files": the file pair, the validate dialog, then the
// comparison (reports::ValidateDuplicateFiles) and its report in an editor window.

#include "app/common/doc_flow_context.h"

namespace quendra::app {

// The whole command. True when a report was shown; every failure was shown.
bool ValidateCommand(DocFlowContext& context);

}  // namespace quendra::app
