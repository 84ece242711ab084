#pragma once
// The window side of Import > Stata: the import dialog (Stata file, new data
// file); the import itself is exchange::ImportStataFile for formats 105 to
// 113 and exchange::ImportNativeFile for 114 to 118, chosen by the file's
// first bytes, so every .dta this program writes can be read back.

namespace quendra::app {

struct DocFlowContext;

// Asks for the .dta file and the new data file (proposing the pair used last
// in this run) and imports. Returns true when a data file was made; every
// failure has been shown to the user.
bool ImportStataCommand(DocFlowContext& context);

}  // namespace quendra::app
