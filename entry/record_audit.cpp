/*
 * Keeps the audit trail in step with the data file around each save. open decides whether there is
 * a trail and whether it can be used; beforeWrite logs the change and keeps its sequence number in
 * pendingSeq_; the caller then writes the record and calls writeFailed only if that write fails. A
 * non-empty openError_ blocks later saves until open is called again.
 */
#include "entry/record_audit.h"

#include "core/audit/audit_record.h"
#include "core/error.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::entry {

namespace audit = core::audit;

RecordAudit::RecordAudit() = default;
RecordAudit::~RecordAudit() = default;

void RecordAudit::open(core::Interaction& ui, const core::TDatafileInfo& df) {
  enabled_ = audit::HasAuditTrail(df.RecFileName);
  trail_.reset();
  openError_.clear();
  if (!enabled_) return;
  path_ = audit::AuditPathFor(df.RecFileName);
  std::string error;
  trail_ = audit::AuditTrail::Open(path_, &error);
  if (!trail_) {
    openError_ = error;
    core::ErrorMsg(ui, core::Format(core::GetText(24012), {path_, error}));
  } else if (trail_->cutShort()) {
    openError_ = "its last line has no line end (cut short)";
    core::ErrorMsg(ui, core::Format(core::GetText(24010), {path_, df.RecFileName}));
  }
}

bool RecordAudit::beforeWrite(core::Interaction& ui, core::TDatafileInfo& df, std::int32_t n) {
  pendingSeq_ = 0;
  if (!enabled_) return true;
  // A trail that was cut short still opens, so a non-null trail_ is not enough: openError_ must be
  // empty too.
  if (!trail_ || !openError_.empty()) {
    core::ErrorMsg(ui, core::Format(core::GetText(24008), {path_, openError_}));
    return false;
  }
  std::optional<audit::Entry> entry;
  try {
    entry = audit::RecordSaveEntry(df, n);
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, core::Format(core::GetText(24008), {path_, e.what()}));
    return false;
  }
  if (!entry) return true;
  if (reasonRequired_ && n != core::NewRecord) {
    core::TextRequest request{core::GetText(24014),
                              core::Format(core::GetText(24016), {std::to_string(n)}), ""};
    std::optional<std::string> reason = ui.askText(request);
    // A cancelled prompt and a blank reason both stop the save, before anything has been appended
    // to the trail.
    if (!reason || core::Trim(*reason).empty()) {
      core::ErrorMsg(ui, core::GetText(24018));
      return false;
    }
    entry->reason = core::Trim(*reason);
  }
  std::string error;
  pendingSeq_ = trail_->append(std::move(*entry), &error);
  if (pendingSeq_ == 0) {
    core::ErrorMsg(ui, core::Format(core::GetText(24008), {path_, error}));
    return false;
  }
  return true;
}

void RecordAudit::writeFailed(core::Interaction& ui) {
  if (!trail_ || pendingSeq_ == 0) return;
  audit::Entry e;
  e.action = audit::action::kNotSaved;
  e.refers = pendingSeq_;
  // Cleared before the append, so a second call cannot mark the same entry again.
  pendingSeq_ = 0;
  std::string error;
  if (trail_->append(std::move(e), &error) == 0) {
    // The trail now logs a change the file does not hold; verify will name it.
    openError_ = error;
    core::ErrorMsg(ui, core::Format(core::GetText(24008), {path_, error}));
  }
}

}  // namespace quendra::entry
