#pragma once
// Where the program's own files are: the help pages, the welcome and
// introduction pages and the language files.

#include <QString>

namespace quendra::app {

// The folder holding the program's own files. A build tree or a
// self-contained copy has them beside the program (`programDir`, holding
// help/index.html); an installed program has them in the data folder
// `programDir`/../share/quendra. Returns `programDir` unless it lacks the help
// and that data folder has it.
QString DataFolder(const QString& programDir);

// `file` when it exists; else, when `file` lies inside `programDir`, the same
// file in the installed data folder if that exists there; else `file`.
QString InstalledFile(const QString& file, const QString& programDir);

}  // namespace quendra::app
