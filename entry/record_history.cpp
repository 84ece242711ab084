/*
 * Reads the whole trail and turns the entries of one record into display rows. A first pass
 * collects the sequence numbers of entries marked as not saved; a second builds the rows in trail
 * order and drops the rows gathered so far when a pack or repair entry turns up. Times are shown
 * by the offset stored in each entry, not by the zone of this machine.
 */
#include "entry/record_history.h"

#include <cstdio>
#include <ctime>
#include <set>

#include "core/audit/audit_trail.h"
#include "core/text/texts.h"

namespace quendra::entry {

namespace audit = core::audit;

namespace {

// "2026-12-18T07:44:10Z" and "+01:00" as the local time then.
std::string LocalTime(const std::string& utc, const std::string& offset) {
  std::tm t{};
  int sign = 1, oh = 0, om = 0;
  if (std::sscanf(utc.c_str(), "%d-%d-%dT%d:%d:%dZ", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                  &t.tm_min, &t.tm_sec) != 6 ||
      offset.size() != 6 || std::sscanf(offset.c_str() + 1, "%d:%d", &oh, &om) != 2)
    return utc;
  if (offset[0] == '-') sign = -1;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  // timegm reads the fields as UTC, whatever the machine's zone. 07:44:10 with +01:00 adds 3600
  // seconds and gives 08:44:10; -05:30 takes 19800 away.
  std::time_t at = timegm(&t) + sign * (oh * 3600 + om * 60);
  std::tm local{};
  gmtime_r(&at, &local);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buf) + " " + offset;
}

int ActionText(const std::string& action) {
  if (action == audit::action::kNew) return 24046;
  if (action == audit::action::kDeleted) return 24050;
  if (action == audit::action::kUndeleted) return 24052;
  return 24048;
}

}  // namespace

RecordHistory ReadRecordHistory(const std::string& recPath, std::int32_t record) {
  RecordHistory h;
  h.hasTrail = audit::HasAuditTrail(recPath);
  if (!h.hasTrail) return h;
  h.trailPath = audit::AuditPathFor(recPath);
  std::optional<audit::TrailContents> trail = audit::ReadTrail(h.trailPath, &h.error);
  if (!trail) return h;
  // A not-saved entry stands after the one it refers to, so these numbers must be known before any
  // row is built.
  std::set<long long> notSaved;
  for (const auto& line : trail->lines)
    if (line.entry && line.entry->action == audit::action::kNotSaved)
      notSaved.insert(line.entry->refers);
  for (const auto& line : trail->lines) {
    if (!line.entry) continue;
    const audit::Entry& e = *line.entry;
    if (e.action == audit::action::kTool && (e.command == "pack" || e.command == "repair")) {
      h.rows.clear();  // record numbers before it meant other records
      continue;
    }
    if (e.record != record || notSaved.count(e.seq) ||
        (e.action != audit::action::kNew && e.action != audit::action::kChange &&
         e.action != audit::action::kDeleted && e.action != audit::action::kUndeleted))
      continue;
    HistoryRow base;
    base.seq = e.seq;
    base.time = LocalTime(e.time, e.offset);
    base.user = e.user;
    base.action = core::GetText(ActionText(e.action));
    base.reason = e.reason;
    // An entry without fields still gets its row; otherwise each changed field copies the base
    // row, so user, time and reason repeat.
    if (e.fields.empty()) h.rows.push_back(base);
    for (const audit::FieldChange& f : e.fields) {
      HistoryRow row = base;
      row.field = f.name;
      row.oldValue = f.encrypted ? core::GetText(24054) : f.oldValue;
      row.newValue = f.encrypted ? core::GetText(24054) : f.newValue;
      h.rows.push_back(std::move(row));
    }
  }
  return h;
}

}  // namespace quendra::entry
