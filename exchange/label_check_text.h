#pragma once
// The check file of a data file whose only checks are value labels (what an
// export to a new data file carries over): a LABELBLOCK with the named sets
// the fields use, then one field block per field with labels. The text reads
// back with the check file reader into the same labels.

#include <string>

#include "core/rec/datafile.h"

namespace quendra::exchange {

// The whole check file text, lines ended by CR LF; empty when no field has
// value labels. Named sets are written once each in the LABELBLOCK and used
// with COMMENT LEGAL USE; sets defined in a field's own block ("...$") and
// sets taken from another data file ("labels from ...") are written inline,
// so the new file does not depend on the source's folder.
std::string ValueLabelCheckText(const core::TDatafileInfo& df);

}  // namespace quendra::exchange
