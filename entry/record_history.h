#pragma once
// The rows of the data form's Record History window: the changes the audit
// trail logged for one record.

#include <cstdint>
#include <string>
#include <vector>

namespace quendra::entry {

struct HistoryRow {
  long long seq = 0;  // the trail's line
  std::string time;   // local time of the change, "YYYY-MM-DD HH:MM:SS +01:00"
  std::string user;
  std::string action;              // the numbered text of the action
  std::string field;               // "" for an entry that changed no field value
  std::string oldValue, newValue;  // "(encrypted)" for encrypted fields
  std::string reason;
};

struct RecordHistory {
  bool hasTrail = false;
  std::string trailPath;
  std::string error;  // the trail could not be read
  std::vector<HistoryRow> rows;
};

// The changes of record `record` of `recPath`, oldest first: one row per
// changed field, one row for an entry without field changes (a deletion mark).
// Only entries since the last run that renumbered records (pack, repair)
// count, and entries whose record write failed (not-saved) are left out.
RecordHistory ReadRecordHistory(const std::string& recPath, std::int32_t record);

}  // namespace quendra::entry
