/*
 * Creates the audit trail of one data file in a fixed order: stop if there is one already, ask if
 * wanted, open the file as a check, lock it, then make the trail.
 */
#include "core/audit/audit_enable.h"

#include "core/audit/audit_trail.h"
#include "core/files/file_lock.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::core::audit {

EnableStatus EnableAuditTrail(Interaction& ui, const std::string& recPath, bool confirm) {
  const std::string path = AuditPathFor(recPath);
  if (HasAuditTrail(recPath)) {
    InfoMsg(ui, Format(GetText(24006), {recPath, path}));
    return EnableStatus::AlreadyOn;
  }
  if (confirm && WarningDlg(ui, Format(GetText(24002), {recPath, path})) != mbOK)
    return EnableStatus::Cancelled;
  {
    // Only a data file gets a trail; opening it also shows why one cannot be read.
    auto df = NewDataFileInfo();
    if (!df) return EnableStatus::Failed;
    df->RecFileName = recPath;
    // The file is opened read-only and just as a test; df goes out of scope before the exclusive
    // lock is asked for.
    df->IsReadOnly = true;
    df->SkipPassword = true;
    if (!OpenDataFile(ui, *df)) return EnableStatus::Failed;
  }
  LockStatus status = LockStatus::Locked;
  // The lock is not used by name again but must live until the function returns, so that
  // EnableAudit runs under it.
  auto lock = TryLockFile(recPath, LockMode::Exclusive, &status);
  if (status == LockStatus::Busy) {
    ErrorMsg(ui, DataFileInUseMessage(recPath));
    return EnableStatus::Failed;
  }
  std::string error;
  std::optional<std::string> made = EnableAudit(recPath, &error);
  if (!made) {
    ErrorMsg(ui, Format(GetText(24044), {path, error}));
    return EnableStatus::Failed;
  }
  InfoMsg(ui, Format(GetText(24004), {recPath, *made}));
  return EnableStatus::Enabled;
}

}  // namespace quendra::core::audit
