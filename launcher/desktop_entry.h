#pragma once
// Desktop entry files (".desktop") stand in for shell shortcuts: a shortcut
// names a program with its arguments and working folder, or an address. The
// launcher's own start at log-on is an entry in the XDG autostart folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kaskader {

struct DesktopShortcut {
  std::string type;               // "Application" or "Link"
  std::vector<std::string> argv;  // Exec split into program and arguments
  std::string working_dir;        // Path, may be empty
  std::string url;                // URL of a "Link" entry
};

// Reads the [Desktop Entry] group of a desktop entry text (UTF-8). Field
// codes such as %f and %U are dropped (no file is passed), "%%" gives "%".
// Returns nothing when the group is missing, or it has neither Exec nor URL.
std::optional<DesktopShortcut> ParseDesktopEntry(std::string_view text,
                                                 const std::string& file_path = {});

// Splits an Exec value (after string unescaping) into arguments by the
// desktop entry rules: blanks separate, double quotes group, and inside them
// a backslash escapes '"', '`', '$' and '\'.
std::vector<std::string> SplitExec(std::string_view exec);

// The text of an autostart entry that starts `program` (absolute path).
std::string AutostartEntryText(const std::string& program);

// The autostart entry's path: $XDG_CONFIG_HOME/autostart (or ~/.config/autostart).
std::string AutostartEntryPath();

}  // namespace kaskader
