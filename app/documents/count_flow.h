#pragma once
// "Count Records": the count dialog, then reports::CountRecordsByField and its
// table in an editor window captioned "Count values".

#include "app/common/doc_flow_context.h"

namespace quendra::app {

// The whole command. True when a report was shown; every failure was shown.
bool CountCommand(DocFlowContext& context);

}  // namespace quendra::app
