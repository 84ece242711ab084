#pragma once
// The window side of Import > Text: the import dialog with the text file
// options, the error log of a refused questionnaire and the recent-file
// list; the import itself is exchange::ImportTextFile.

namespace quendra::app {

struct DocFlowContext;

// Asks for the text file, the new data file and the questionnaire and
// imports. Returns true when a data file was made; every failure has been
// shown to the user.
bool ImportTextCommand(DocFlowContext& context);

}  // namespace quendra::app
