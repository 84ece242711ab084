/*
 * Keeps the most recent paths at the front of a fixed-size list and derives from its first entry
 * what the open dialogs propose. Paths are compared as text with letter case ignored, without
 * asking the disk. Unused slots are empty strings, so lookups skip them or treat an empty front as
 * no recent file.
 */
#include "app/shell/recent_files.h"

#include <algorithm>
#include <cctype>

namespace quendra::app {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Index of the first character after the last slash or backslash: 8 for "C:\data\x.rec", and 0
// when there is no separator.
std::size_t NameStart(const std::string& path) {
  const std::size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? 0 : sep + 1;
}

std::string Folder(const std::string& path) {
  const std::size_t start = NameStart(path);
  return start == 0 ? std::string() : path.substr(0, start - 1);
}

std::string ExtensionLower(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  // A dot before the name belongs to a folder: "a.b/file" has its dot at 1 and its name at 4, so
  // there is no extension.
  if (dot == std::string::npos || dot < NameStart(path)) return {};
  return Lower(path.substr(dot));
}

}  // namespace

bool IsRecFile(const std::string& path) { return ExtensionLower(path) == ".rec"; }

void AddRecentFile(RecentList& list, const std::string& path) {
  if (path.empty()) return;
  const std::string key = Lower(path);
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const std::string& p) { return !p.empty() && Lower(p) == key; });
  // Without a match the last slot is overwritten. A match at index 2 shifts entries 0 and 1 to 1
  // and 2; entries after it stay put.
  auto last = found != list.end() ? found : list.end() - 1;
  std::move_backward(list.begin(), last, last + 1);
  list.front() = path;
}

std::string RecentFolder(const RecentList& list) { return Folder(list.front()); }

OpenStart OpenCommandStart(const RecentList& list, bool fromDefineDataPopup) {
  OpenStart start;
  start.folder = RecentFolder(list);
  const std::string& recent = list.front();
  if (recent.empty() || IsRecFile(recent)) {
    start.filterIndex = fromDefineDataPopup ? 1 : 2;
    return start;
  }
  start.fileName = recent.substr(NameStart(recent));
  const std::string ext = ExtensionLower(recent);
  if (ext == ".qes")
    start.filterIndex = 1;
  else if (ext == ".chk")
    start.filterIndex = 3;
  else if (ext == ".not")
    start.filterIndex = 4;
  else if (ext == ".log")
    start.filterIndex = 5;
  else
    start.filterIndex = 6;
  return start;
}

std::string EnterDataStart(const RecentList& list) {
  const std::string folder = Lower(RecentFolder(list));
  for (const std::string& p : list)
    if (!p.empty() && IsRecFile(p) && Lower(Folder(p)) == folder) return p;
  if (IsRecFile(list.front())) return list.front();
  return {};
}

}  // namespace quendra::app
