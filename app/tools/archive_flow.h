#pragma once
// The window side of "Create Archive" and "Restore Archive": the archive
// window, then the work of the archive library with its progress window,
// while the main window refuses to close; after a restore, the list of files
// that were kept.

#include <QString>
#include <functional>

namespace quendra::app {

struct FlowContext;
class ArchiveForm;

// What tests replace: how the archive window is shown (true after OK) and how
// the list of kept files is shown. Unset: modal windows.
struct ArchiveHooks {
  std::function<bool(ArchiveForm&)> runForm;
  std::function<void(const QString&)> showKeptFiles;
};

// Returns true when the archive was written; every failure has been shown.
bool CreateArchiveCommand(FlowContext& context, const ArchiveHooks& hooks = {});
// Returns true when the restore ran to its end.
bool RestoreArchiveCommand(FlowContext& context, const ArchiveHooks& hooks = {});

// True while an archive is packed, encrypted, decrypted or unpacked.
bool ArchiveOperationRunning();

}  // namespace quendra::app
