#pragma once
// The window side of Import > Stata: the import dialog (Stata file, new data
// file); the import itself is exchange::ImportStataFile.

namespace quendra::app {

struct DocFlowContext;

// Asks for the .dta file and the new data file (proposing the pair used last
// in this run) and imports. Returns true when a data file was made; every
// failure has been shown to the user.
bool ImportStataCommand(DocFlowContext& context);

}  // namespace quendra::app
