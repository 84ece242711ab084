/*
 * Refuses an opening that would take the open data files past kMaxOpenDataFiles, and tells the
 * user; it counts but reserves nothing.
 */
#include "core/rec/data_file_limit.h"

#include "core/rec/datafile.h"
#include "core/text/texts.h"

namespace quendra::core {

std::string TooManyDataFilesMessage() {
  return Format(GetText(20102), {std::to_string(kMaxOpenDataFiles)});
}

bool DataFileLimitReached(Interaction& ui, int needed) {
  if (OpenDataFileCount() + needed <= kMaxOpenDataFiles) return false;
  ErrorMsg(ui, TooManyDataFilesMessage());
  return true;
}

}  // namespace quendra::core
