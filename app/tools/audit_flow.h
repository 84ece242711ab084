#pragma once
// Tools > Audit Trail: switch on the audit trail of a data file.

#include "app/common/doc_flow_context.h"

namespace quendra::app {

// Asks for the data file, then whether to switch its trail on
// (core::audit::EnableAuditTrail). True when the trail was made.
bool AuditTrailCommand(DocFlowContext& context);

}  // namespace quendra::app
