#pragma once
// Checking an audit trail and reading it back: the hash chain, a trail cut
// short, and a replay of the logged values against the data file.

#include <optional>
#include <string>
#include <vector>

#include "core/audit/audit_trail.h"
#include "core/interaction.h"

namespace quendra::core::audit {

enum class ChainFault {
  None,
  Unreadable,  // a line that is not an entry (changed beyond reading)
  Changed,     // the line before does not hash to this line's "prev"
  Removed,     // seq jumps: lines are missing before this one
  Inserted,    // seq does not go up by one: a line was put in
};
const char* ChainFaultName(ChainFault fault);

struct ChainReport {
  long long lines = 0;
  ChainFault fault = ChainFault::None;
  long long faultLine = 0;  // 1-based line where the chain first fails
  std::string detail;
  bool cutShort = false;  // the last line has no line end
  bool startsWithEnable = true;
};

// Checks the chain of `trail` line by line; the first fault is reported.
// A changed line L shows as a fault at L+1 (whose "prev" no longer matches),
// reported as "Changed" at line L.
ChainReport CheckChain(const TrailContents& trail);

struct ReplayReport {
  bool checked = false;  // the data file could be read
  std::string error;     // why not
  bool matches = true;
  long long record = 0;  // first record where the data differs (0: the file as a whole)
  std::string field;     // the field that differs ("" for the deletion mark or the whole file)
  std::string expected, found;
  long long recordsCompared = 0;
};

// Replays the record entries after the last enable or tool entry (those fix
// the file's SHA-256; later record entries give the last new value of each
// logged field and the deletion mark) and compares them with the data file.
// Entries a "not-saved" entry refers to are left out. Encrypted fields are
// not compared. When no record entry follows the last enable or tool entry,
// the data file's SHA-256 must equal the one logged there.
ReplayReport ReplayAgainstDataFile(const TrailContents& trail, const std::string& recPath);

struct ListFilter {
  long long record = 0;  // 0: all
  std::string field;     // any letter case; "": all
  std::string since;     // "YYYY-MM-DD" or an ISO time, compared with the UTC time; "": all
  std::string user;      // "": all
};

// The entries that pass `filter`: record entries for the record and with the
// field; enable and tool entries only when no record or field is asked for.
std::vector<Entry> FilterEntries(const TrailContents& trail, const ListFilter& filter);

// One line per entry for a terminal or a window: time, user, action, record
// and keys, then one indented line per field ("NAME: old -> new").
std::string DescribeEntry(const Entry& e);

}  // namespace quendra::core::audit
