#pragma once
// One audit entry for a run of a tool that changes the records of a data
// file (revise, recode, pack, compress, rename fields, import into it,
// repair): command, options, records changed and the SHA-256 of the data
// file before and after. Data files without a trail are left alone.
//
//   audit::AuditToolRun audit(ui, rec, "pack", "");
//   if (!audit.ready()) return failed;     // 24044 was shown; nothing changed
//   ... change the data file ...
//   audit.finish(ui, recordsChanged);      // 24042 on failure
//
// finish() must come after the data file holds its new content. A run that
// does not finish (cancelled, failed) writes nothing.

#include <memory>
#include <string>

#include "core/audit/audit_trail.h"
#include "core/interaction.h"

namespace quendra::core::audit {

class AuditToolRun {
 public:
  // When `recPath` has a trail: opens it and notes the data file's SHA-256.
  // A trail that cannot take an entry (cut short, unreadable, not writable)
  // is shown with 24044 and makes ready() false.
  AuditToolRun(Interaction& ui, std::string recPath, std::string command, std::string options);
  // For a tool whose result is a new data file carrying on the history of
  // `recPath` (repair): finish() copies the trail to the new file's trail
  // name and writes the entry there; `recPath`'s own trail stays as it was.
  static AuditToolRun ForNewFile(Interaction& ui, std::string recPath, std::string newRecPath,
                                 std::string command, std::string options);
  AuditToolRun(AuditToolRun&&) = default;
  ~AuditToolRun();

  bool active() const { return trail_ != nullptr; }
  bool ready() const { return ready_; }

  // Appends the entry, with the SHA-256 of the data file now. False after
  // showing 24042 when it cannot be written; true when there is no trail.
  bool finish(Interaction& ui, long long recordsChanged);

 private:
  AuditToolRun() = default;
  std::string recPath_, targetPath_, command_, options_, before_;
  std::unique_ptr<AuditTrail> trail_;
  bool ready_ = true;
  bool copyTrail_ = false;
};

}  // namespace quendra::core::audit
