/*
 * Passes the file that AskDataFile returns to EnableAuditTrail; an empty name or any status but
 * Enabled gives false.
 */
#include "app/tools/audit_flow.h"

#include "core/audit/audit_enable.h"

namespace quendra::app {

bool AuditTrailCommand(DocFlowContext& context) {
  std::string rec = AskDataFile(context, 24000);
  return !rec.empty() && core::audit::EnableAuditTrail(*context.ui, rec, true) ==
                             core::audit::EnableStatus::Enabled;
}

}  // namespace quendra::app
