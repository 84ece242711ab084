#pragma once
// The data entry notes file: the data file name with ".not", a heading, then
// dated entries. Written by WRITENOTE, the maintenance tools and the imports.

#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::core {

// The notes file of df: an existing file of that name in any letter case,
// else the data file name with ".not".
std::string NotesFileName(const TDatafileInfo& df);

// Appends an empty line, the current date and time ("15 Dec 2026 10:56") and
// `text` to the notes file of df, first creating it with its heading lines
// when it does not exist. When the file cannot be created or written, shows
// error 22002 (with 20206) through `ui`, writes nothing and returns false.
bool AddToNotes(Interaction& ui, const TDatafileInfo& df, const std::string& text);

}  // namespace quendra::core
