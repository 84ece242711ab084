#pragma once
// The window side of Import > Stata: the two-file dialog (Stata file, new
// data file); the import itself is exchange::ImportStataFile.

namespace quendra::app {

struct FlowContext;

// Asks for the .dta file and the new data file (proposing the pair used last
// in this run) and imports. Returns true when a data file was made; every
// failure has been shown to the user.
bool ImportStataCommand(FlowContext& context);

}  // namespace quendra::app
