#pragma once
// The audit entry for saving one record of an open data file.

#include <cstdint>
#include <optional>

#include "core/audit/audit_trail.h"
#include "core/rec/datafile.h"

namespace quendra::core::audit {

// The entry for writing the current field values of `df` as record `n`
// (NewRecord: a new record, numbered NumRecords + 1) with the deletion mark
// df.CurRecDeleted: the fields whose stored value changes, compared with the
// record's bytes in the file, and the key fields' new values. Sets "today"
// fields to today first, as WriteRecord does. Encrypted fields are marked
// changed without values. nullopt when an existing record would not change.
// Throws CoreError when the stored record cannot be read.
std::optional<Entry> RecordSaveEntry(TDatafileInfo& df, std::int32_t n);

}  // namespace quendra::core::audit
