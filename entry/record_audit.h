#pragma once
// The audit trail behind data entry: one entry per saved record, written
// before the record, so that a save the trail cannot take is not made.

#include <cstdint>
#include <memory>

#include "core/audit/audit_trail.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::entry {

class RecordAudit {
 public:
  RecordAudit();
  ~RecordAudit();

  // Opens the trail of `df` when the data file has one. A trail that cannot
  // be read, or whose last line was cut short, is reported (24012, 24010);
  // saving is then refused until it has been looked at. Nothing is repaired.
  void open(core::Interaction& ui, const core::TDatafileInfo& df);
  bool active() const { return enabled_; }
  // Changes to saved records must give a reason (AUDITREASON in the check file).
  void setReasonRequired(bool required) { reasonRequired_ = required; }

  // Before writing the form's record as record `n` (NewRecord for a new one):
  // logs the change. False after a message (24008, 24018) when the record must
  // not be saved. True without an entry when nothing changed or there is no trail.
  bool beforeWrite(core::Interaction& ui, core::TDatafileInfo& df, std::int32_t n);
  // The record write after beforeWrite failed: the entry is marked as not
  // carried out ("not-saved"), so the trail and the data file still agree.
  void writeFailed(core::Interaction& ui);

 private:
  bool enabled_ = false;
  bool reasonRequired_ = false;
  std::string path_;
  std::string openError_;  // non-empty: saving is refused
  std::unique_ptr<core::audit::AuditTrail> trail_;
  long long pendingSeq_ = 0;  // the entry of the write in progress
};

}  // namespace quendra::entry
