#pragma once
// The window side of Import > dBase: the import dialog with the date style
// of date columns; the import itself is exchange::ImportDBaseFile.

namespace quendra::app {

struct DocFlowContext;

// Asks for the .dbf table and the new data file and imports. Returns true
// when a data file was made; every failure has been shown to the user.
bool ImportDBaseCommand(DocFlowContext& context);

}  // namespace quendra::app
