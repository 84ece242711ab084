#include "entry/open_for_entry.h"

#include <unistd.h>

#include "checks/apply_checks.h"
#include "core/key_index.h"
#include "core/rec_file.h"
#include "core/texts.h"

namespace quendra::entry {

OpenForEntryResult OpenForEntry(core::Interaction& ui, const std::string& path) {
  OpenForEntryResult result;
  auto df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return result;
  }
  df->RecFileName = path;
  // A data file that may not be written (read-only on disk or on a read-only
  // volume) is still opened, read-only, for viewing and searching.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) return result;
  checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, *df);
  if (!checks.ok) {
    result.checkErrors = !checks.errorText.empty();
    result.checkErrorText = checks.errorText;
    result.checkFileName = df->ChkFileName;
    return result;
  }
  if (df->IndexCount > 0 && !core::OpenIndex(ui, *df)) return result;
  // Leaving a unique key field searches its key: build that search now, while
  // the file opens, so the first check is as quick as the later ones.
  for (int k = 1; k <= df->IndexCount; ++k)
    if (df->IndexIsUnique[static_cast<std::size_t>(k)]) df->Index->PrepareLookup(k);
  result.df = std::move(df);
  return result;
}

}  // namespace quendra::entry
