#pragma once
// Switching on the audit trail of a data file, for the window and the command line.

#include <string>

#include "core/interaction.h"

namespace quendra::core::audit {

enum class EnableStatus { Enabled, AlreadyOn, Cancelled, Failed };

// Makes the trail of `recPath` (EnableAudit) while holding the data file
// exclusively, so nobody is entering data meanwhile. With `confirm` asks first
// (24002; Cancel keeps everything as it is). Shows the outcome: 24004 when
// switched on, 24006 when it was on already, 24044 or the lock message on failure.
EnableStatus EnableAuditTrail(Interaction& ui, const std::string& recPath, bool confirm);

}  // namespace quendra::core::audit
