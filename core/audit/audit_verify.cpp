/*
 * Checks a parsed audit trail in two separate ways, and filters its entries or turns them into
 * text. CheckChain looks only at the trail, following sequence numbers and hashes from line to
 * line, while ReplayAgainstDataFile folds the entries into an expected state and then reads the
 * data file to compare. Both stop at the first problem and return it in their report. Replay and
 * filtering skip lines without a parsed entry, whereas the chain check treats such a line as a
 * fault.
 */
#include "core/audit/audit_verify.h"

#include <map>
#include <set>

#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/values/values.h"

namespace quendra::core::audit {

namespace {

// Enable, tool and not-saved entries fall outside this set, so replay never takes field values
// from them and a record or field filter drops them.
bool IsRecordAction(const std::string& a) {
  return a == action::kNew || a == action::kChange || a == action::kDeleted ||
         a == action::kUndeleted;
}

}  // namespace

const char* ChainFaultName(ChainFault fault) {
  switch (fault) {
    case ChainFault::None:
      return "none";
    case ChainFault::Unreadable:
      return "unreadable";
    case ChainFault::Changed:
      return "changed";
    case ChainFault::Removed:
      return "removed";
    case ChainFault::Inserted:
      return "inserted";
  }
  // Reached only for a value outside the enumerators, since the switch has no default.
  return "?";
}

ChainReport CheckChain(const TrailContents& trail) {
  ChainReport r;
  r.lines = static_cast<long long>(trail.lines.size());
  r.cutShort = trail.cutShort;
  // A cut-short last line is reported as such, not as a chain fault.
  std::size_t whole = trail.lines.size() - (trail.cutShort && !trail.lines.empty() ? 1 : 0);
  // Fills the shared report and returns a copy of it, so each check below can end the function in
  // one statement.
  auto fault = [&](ChainFault f, long long line, std::string detail) {
    r.fault = f;
    r.faultLine = line;
    r.detail = std::move(detail);
    return r;
  };
  for (std::size_t i = 0; i < whole; ++i) {
    const TrailLine& line = trail.lines[i];
    if (!line.entry) return fault(ChainFault::Unreadable, line.lineNumber, line.parseError);
    const Entry& e = *line.entry;
    // The first line has no predecessor to hash, so it must carry the fixed start value and seq 1.
    // A first seq of 4 means that earlier lines are gone.
    if (i == 0) {
      r.startsWithEnable = e.action == action::kEnable;
      if (e.prev != kNoPreviousHash || e.seq != 1)
        return fault(e.seq > 1 ? ChainFault::Removed : ChainFault::Changed, 1,
                     "the first line does not start the chain (seq " + std::to_string(e.seq) + ")");
      continue;
    }
    const TrailLine& before = trail.lines[i - 1];
    // The entry is present here: an unreadable line would have ended the loop one round earlier.
    const long long lastSeq = before.entry->seq;
    // With seq 5 followed by 9, 9 - 5 - 1 gives 3 missing lines.
    if (e.seq > lastSeq + 1)
      return fault(ChainFault::Removed, line.lineNumber,
                   std::to_string(e.seq - lastSeq - 1) + " line(s) missing before this one (seq " +
                       std::to_string(lastSeq) + " then " + std::to_string(e.seq) + ")");
    // For lines A (seq 1), X (seq 2) and B (seq 2), where B holds the hash of A, X is blamed. If X
    // and B are byte for byte the same, both would chain to A, so the later copy is reported
    // instead.
    if (e.seq <= lastSeq) {
      // Either this line or the one before was put in. When this line chains
      // to the line two back, the one before is the stranger.
      const bool beforeIsStranger =
          i >= 2 && before.bytes != line.bytes && e.prev == Sha256Hex(trail.lines[i - 2].bytes);
      return fault(ChainFault::Inserted, beforeIsStranger ? before.lineNumber : line.lineNumber,
                   "seq " + std::to_string(lastSeq) + " followed by " + std::to_string(e.seq));
    }
    // Tested last, when seq is known to rise by exactly one, so a gap or an inserted line is not
    // mistaken for changed content.
    if (e.prev != Sha256Hex(before.bytes))
      return fault(ChainFault::Changed, before.lineNumber,
                   "its hash differs from the one line " + std::to_string(line.lineNumber) +
                       " gives for it");
  }
  return r;
}

ReplayReport ReplayAgainstDataFile(const TrailContents& trail, const std::string& recPath) {
  ReplayReport r;
  // Gathered in a pass of its own, so an entry is left out even when the not-saved entry naming it
  // comes later in the trail.
  std::set<long long> notSaved;
  for (const TrailLine& line : trail.lines)
    if (line.entry && line.entry->action == action::kNotSaved) notSaved.insert(line.entry->refers);

  // State after the last enable / tool entry.
  std::string baseline;
  std::map<long long, std::map<std::string, std::string>> values;  // record -> upper name -> value
  std::map<long long, bool> deleted;
  std::size_t recordEntries = 0;
  for (const TrailLine& line : trail.lines) {
    if (!line.entry) continue;
    const Entry& e = *line.entry;
    // Everything gathered so far is dropped, because the hash logged here already covers the
    // file's state at this point. A tool entry supplies its hash after the run.
    if (e.action == action::kEnable || e.action == action::kTool) {
      baseline = e.action == action::kEnable ? e.sha256 : e.after;
      values.clear();
      deleted.clear();
      recordEntries = 0;
      continue;
    }
    if (!IsRecordAction(e.action) || notSaved.count(e.seq)) continue;
    ++recordEntries;
    // Indexing creates the record even when no field follows, so an entry that only sets the
    // deletion mark still gets its record compared.
    auto& rec = values[e.record];
    // Later entries overwrite earlier ones: "A" to "B", then "B" to "C", leaves "C" expected.
    // Trimming and upper case give all spellings of a name one slot.
    for (const FieldChange& f : e.fields)
      if (!f.encrypted) rec[UpperCase(Trim(f.name))] = f.newValue;
    if (e.action == action::kDeleted)
      deleted[e.record] = true;
    else if (e.action == action::kUndeleted || e.action == action::kNew)
      deleted[e.record] = false;
  }

  // The whole-file hash is usable only while no saved record entry follows it; after that, single
  // values are compared.
  if (recordEntries == 0) {
    std::string error;
    std::optional<std::string> sha = FileSha256(recPath, &error);
    if (!sha) {
      r.error = error;
      return r;
    }
    r.checked = true;
    // Without a logged hash there is nothing to compare, and matches keeps its initial true.
    if (!baseline.empty() && *sha != baseline) {
      r.matches = false;
      r.expected = baseline;
      r.found = *sha;
    }
    return r;
  }

  QuietInteraction quiet;
  auto df = NewDataFileInfo();
  if (!df) {
    r.error = "too many data files open";
    return r;
  }
  // Set before OpenDataFile, which receives its settings through df. No password is needed because
  // encrypted fields are passed over below.
  df->RecFileName = recPath;
  df->IsReadOnly = true;
  df->SkipPassword = true;
  if (!OpenDataFile(quiet, *df)) {
    r.error = "the data file cannot be opened";
    return r;
  }
  std::unique_ptr<RecReader> in = RecReader::Open(*df);
  if (!in) {
    r.error = "the data file cannot be read";
    return r;
  }
  // From here on a record that cannot be read counts as a mismatch, not as an error.
  r.checked = true;
  // The map is ordered by record number, so the mismatch reported is the one with the lowest
  // number, not the earliest in the trail.
  for (const auto& [record, fields] : values) {
    ++r.recordsCompared;
    auto differ = [&](std::string field, std::string expected, std::string found) {
      r.matches = false;
      r.record = record;
      r.field = std::move(field);
      r.expected = std::move(expected);
      r.found = std::move(found);
      return r;
    };
    // Checked before the read, where the number is narrowed to 32 bits.
    if (record < 1 || record > df->NumRecords)
      return differ("", "record " + std::to_string(record),
                    std::to_string(df->NumRecords) + " records");
    try {
      if (!ReadRecordAt(*df, *in, static_cast<std::int32_t>(record)))
        return differ("", "record " + std::to_string(record), "unreadable");
    } catch (const CoreError& e) {
      return differ("", "record " + std::to_string(record), e.what());
    }
    for (const auto& [name, expected] : fields) {
      const TeField* f = df->GetField(name);
      if (!f) return differ(name, expected, "(no such field)");
      // The field's type in the data file decides here, even if the logged change was not marked
      // as encrypted.
      if (f->Felttype == ftCrypt) continue;
      if (f->FFieldText != expected) return differ(f->FName, expected, f->FFieldText);
    }
    // A record with only change entries has no expected mark, so its mark is not compared.
    if (auto d = deleted.find(record); d != deleted.end() && d->second != df->CurRecDeleted)
      return differ("", d->second ? "deleted" : "not deleted",
                    df->CurRecDeleted ? "deleted" : "not deleted");
  }
  return r;
}

std::vector<Entry> FilterEntries(const TrailContents& trail, const ListFilter& filter) {
  std::vector<Entry> out;
  // A field name made only of blanks becomes empty here and then filters nothing.
  const std::string field = UpperCase(Trim(filter.field));
  for (const TrailLine& line : trail.lines) {
    if (!line.entry) continue;
    const Entry& e = *line.entry;
    const bool recordEntry = IsRecordAction(e.action);
    if ((filter.record > 0 || !field.empty()) && !recordEntry) continue;
    if (filter.record > 0 && e.record != filter.record) continue;
    if (!field.empty()) {
      bool has = false;
      for (const FieldChange& f : e.fields) has = has || UpperCase(Trim(f.name)) == field;
      if (!has) continue;
    }
    // ISO times compare as text: "2026-12-18" sorts before every time of that day.
    if (!filter.since.empty() && e.time < filter.since) continue;
    // The user must match exactly, letter case included, unlike the field name.
    if (!filter.user.empty() && e.user != filter.user) continue;
    out.push_back(e);
  }
  return out;
}

// Every branch ends its text with a newline, so descriptions can be joined directly. An action
// without a branch of its own is printed in the record form.
std::string DescribeEntry(const Entry& e) {
  std::string s = "#" + std::to_string(e.seq) + " " + e.time + " (" + e.offset + ") " + e.user +
                  " " + e.program + " " + e.version + ": " + e.action;
  if (e.action == action::kEnable) {
    s += " " + e.file + " sha256 " + e.sha256 + "\n";
  } else if (e.action == action::kTool) {
    s += " " + e.command;
    if (!e.options.empty()) s += " " + e.options;
    s += ", " + std::to_string(e.records) + " record(s) changed\n  before " + e.before +
         "\n  after  " + e.after + "\n";
  } else if (e.action == action::kNotSaved) {
    s += " (entry #" + std::to_string(e.refers) + " was not saved)\n";
  } else {
    s += " record " + std::to_string(e.record);
    for (const auto& [k, v] : e.keys) s += " " + k + "=" + v;
    if (!e.reason.empty()) s += " reason: " + e.reason;
    s += "\n";
    for (const FieldChange& f : e.fields) {
      // Only the name is shown for an encrypted field; its logged values stay out of the text.
      if (f.encrypted)
        s += "  " + f.name + ": (encrypted)\n";
      else
        s += "  " + f.name + ": \"" + f.oldValue + "\" -> \"" + f.newValue + "\"\n";
    }
  }
  return s;
}

}  // namespace quendra::core::audit
