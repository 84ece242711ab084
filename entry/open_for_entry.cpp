#include "entry/open_for_entry.h"

#include <unistd.h>

#include "checks/apply_checks.h"
#include "core/files/file_lock.h"
#include "core/index/key_index.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/tools/cut_short_end.h"

namespace quendra::entry {

namespace {
constexpr const char* kOpenReadOnlyQuestion = "Open it read-only instead?";
}  // namespace

OpenForEntryResult OpenForEntry(core::Interaction& ui, const std::string& path) {
  OpenForEntryResult result;
  auto df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui, core::TooManyDataFilesMessage());
    return result;
  }
  df->RecFileName = path;
  // A data file that may not be written (read-only on disk or on a read-only
  // volume) is still opened, read-only, for viewing and searching.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) df->IsReadOnly = true;
  std::shared_ptr<core::FileLock> probe;  // kept until the open below holds it too
  if (!df->IsReadOnly) {
    // Another program has the file (entering data, revising, exporting):
    // offer to look at it read-only, without a lock, so it can go on writing.
    core::LockStatus status = core::LockStatus::Locked;
    probe = core::TryLockFile(path, core::LockMode::Exclusive, &status);
    if (status == core::LockStatus::Busy) {
      core::MessageRequest ask;
      ask.text = core::DataFileInUseMessage(path) + "\r\r" + kOpenReadOnlyQuestion;
      ask.kind = core::MsgKind::Confirmation;
      ask.buttons = core::mbYes | core::mbNo;
      ask.focus = core::mbNo;
      if (ui.showMessage(ask) != core::mbYes) return result;
      df->IsReadOnly = true;
      df->Unlocked = true;
    }
  }
  // A record cut short at the end (a save that did not finish) is the one
  // damage the user may clear here; any other is refused naming the place.
  if (!df->IsReadOnly)
    if (auto cut = core::FindCutShortEnd(path)) core::OfferToSetAsideCutShortEnd(ui, path, *cut);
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
