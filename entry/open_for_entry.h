#pragma once
// Opening a data file for entry, up to the point where the form is built:
// the data file itself, its check file and its key index.

#include <memory>
#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::entry {

struct OpenForEntryResult {
  std::unique_ptr<core::TDatafileInfo> df;  // null when the file was not opened
  // The check file had errors: the report for the check-error dialog (df is null).
  bool checkErrors = false;
  std::string checkErrorText;
  std::string checkFileName;
};

// Opens `path` for entry: a new data file record (text 20102 when 30 are open),
// the header and fields (OpenDataFile reports its own failures), the check file
// beside it, and the index when there are keys. Every failure leaves nothing open.
// A data file the user may not write is opened read-only (df->IsReadOnly).
// A data file another program holds (file_lock.h) is opened read-only and
// unlocked when the user accepts that, else not at all.
OpenForEntryResult OpenForEntry(core::Interaction& ui, const std::string& path);

}  // namespace quendra::entry
