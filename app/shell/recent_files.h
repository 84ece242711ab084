#pragma once
// The recent-files list (eight full paths, most recent first) and the names
// the open dialogs start with.

#include <array>
#include <string>

namespace quendra::app {

using RecentList = std::array<std::string, 8>;

// Puts `path` first. A path already in the list (letter case ignored) moves
// to the front; otherwise the eighth entry drops out.
void AddRecentFile(RecentList& list, const std::string& path);

// The folder of the most recent file ("" when the list is empty).
std::string RecentFolder(const RecentList& list);

// Where the Open command starts: the file name to pre-fill and the filter
// (1 questionnaire, 2 data file, 3 check, 4 notes, 5 log, 6 all).
struct OpenStart {
  std::string folder;
  std::string fileName;
  int filterIndex = 2;
};
OpenStart OpenCommandStart(const RecentList& list, bool fromDefineDataPopup);

// The name the Enter Data dialog pre-fills: the first .REC file of the list
// that lies in the folder of the most recent file, else the most recent file
// when it is a .REC file, else "".
std::string EnterDataStart(const RecentList& list);

// True when `path` ends in ".rec" in any letter case.
bool IsRecFile(const std::string& path);

}  // namespace quendra::app
