#pragma once
// The window side of "Append / Merge": the two-file dialog for A and B, the
// append / merge dialog and the recent-file list; the work itself, with its
// progress window and summary, is exchange::AppendMergeFiles.

namespace quendra::app {

struct DocFlowContext;

// Asks for data files A and B (proposing the pair used last in this run),
// then for C and the options, and appends or merges. Returns true when C was
// made; every failure has been shown to the user.
bool AppendMergeCommand(DocFlowContext& context);

}  // namespace quendra::app
